#pragma once
// What the new-game menus chose: the menus fill it, the game flow starts
// the game from it.

#include "utility/fstring.h"

struct FNewGameStartup
{
	bool setsPlayerClass = false;
	FString playerClassName;
	int episodeIndex = 0;
	int skillIndex = 0;
};
