#pragma once
// The player skins loaded from the game data. Only what entering a state
// and a state's sprite lookup need: the sprite that stands in for a player
// body's spawn sprite, and its scale.

#include <cstdint>

#include "utility/tarray.h"

struct FPlayerSkin
{
	int sprite = 0;
	int crouchsprite = 0;
	double ScaleX = 1.0;
	double ScaleY = 1.0;
	// Made for another game than the one being played.
	uint8_t othergame = 0;
};

extern TArray<FPlayerSkin> PlayerSkins;
