#pragma once
// The loaded game's description record (GAMEINFO and the base game's
// definition). Only what the console and the configuration read so far.

#include "fstring.h"

struct gameinfo_t
{
	// Prefix of the per-game sections of the configuration file ("Doom").
	FString ConfigName;
};

extern gameinfo_t gameinfo;
