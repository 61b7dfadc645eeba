#pragma once
#include <string>
#include <vector>

// A registry filled by static initialisers, shaped like the engine's own.
std::vector<std::string>& BuildCheckRegistry();

struct BuildCheckRecord
{
	explicit BuildCheckRecord(const char* name) { BuildCheckRegistry().push_back(name); }
};
