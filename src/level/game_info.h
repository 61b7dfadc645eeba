#pragma once
// The loaded game's description record (GAMEINFO and the base game's
// definition). Only what the console and the configuration read so far.

#include "utility/fstring.h"
#include "utility/tarray.h"

struct gameinfo_t
{
	// Prefix of the per-game sections of the configuration file ("Doom").
	FString ConfigName;
	// Class names of the event handlers GAMEINFO adds, in file order.
	TArray<FString> EventHandlers;
	// The sound played for a chat message.
	FString chatSound;
};

extern gameinfo_t gameinfo;
