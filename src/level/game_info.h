#pragma once
// The loaded game's description record (GAMEINFO and the base game's
// definition). Only what the console and the configuration read so far.

#include "utility/fstring.h"
#include "utility/tarray.h"

// Game family bits of gameinfo_t::gametype.
enum : int
{
	GAME_Doom = 1,
	GAME_Heretic = 2,
	GAME_Hexen = 4,
	GAME_Strife = 8,
	GAME_Chex = 16,
};

struct gameinfo_t
{
	// The game family (GAME_Doom ...), set when the base game is identified.
	int gametype = 0;
	// Prefix of the per-game sections of the configuration file ("Doom").
	FString ConfigName;
	// Class names of the event handlers GAMEINFO adds, in file order.
	TArray<FString> EventHandlers;
	// The sound played for a chat message.
	FString chatSound;
	// What inventory items hold at most and how far weapons push their
	// targets, when the item or weapon does not say.
	int definventorymaxamount = 25;
	int defKickback = 100;
};

extern gameinfo_t gameinfo;
