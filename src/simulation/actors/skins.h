#pragma once
// The player skins loaded from the game data. Only what entering a state
// needs: the sprite that stands in for a player body's spawn sprite.

#include "utility/tarray.h"

struct FPlayerSkin
{
	int sprite = 0;
};

extern TArray<FPlayerSkin> PlayerSkins;
