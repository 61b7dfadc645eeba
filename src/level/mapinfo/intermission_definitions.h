#pragma once
// The intermission definitions of MAPINFO as the MAPINFO reader reaches
// them: the "intermission" and "endgame" blocks and the end sequences named
// by map destinations. Their reader and table belong to the intermission
// code (ui/intermission), which fills the hooks at start-up; a program
// without it reads past the blocks and knows the end pictures by name only.

#include "utility/name.h"

class FMapInfoParser;

// Filled by ui/intermission/intermission_parser.cpp.
struct FIntermissionDefinitionHooks
{
	// After the keyword "intermission": the name and the braced block.
	void (*ParseIntermission)(FMapInfoParser& parse) = nullptr;
	// After "endgame" "{": the block; returns the generated sequence name.
	FName (*ParseEndGame)(FMapInfoParser& parse) = nullptr;
	FName (*MakeEndPic)(const char* picture) = nullptr;
	void (*DeinitIntermissions)() = nullptr;
};
extern FIntermissionDefinitionHooks IntermissionDefinitionHooks;

// Registers the end sequence that shows one picture ("@EndPic_" and the
// picture's name) and returns its name.
FName MakeEndPic(const char* endpic);
// Forgets every registered intermission definition.
void DeinitIntermissions();
