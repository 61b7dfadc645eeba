#pragma once
// Reverb environments: named parameter sets that sound zones use. Each has a
// 16-bit id, written as two numbers (high byte, low byte).

#include <cstdint>

struct ReverbContainer
{
	ReverbContainer* Next;
	const char* Name;
	uint16_t ID;
	bool Builtin;
};

// The list of known environments, built-in ones first; its head is the
// engine's first built-in environment, the default.
extern ReverbContainer* Environments;
extern ReverbContainer* DefaultEnvironments[];

ReverbContainer* S_FindEnvironment(int id);
ReverbContainer* S_FindEnvironment(const char* name);
