#pragma once
// The player skins loaded from the game data: the sprites that stand in for
// a player body's own, their scale, and the name players choose them by.

#include <cstdint>

#include "utility/fstring.h"
#include "utility/tarray.h"

struct FPlayerSkin
{
	int sprite = 0;
	int crouchsprite = 0;
	double ScaleX = 1.0;
	double ScaleY = 1.0;
	// Made for another game than the one being played.
	uint8_t othergame = 0;
	FString SkinName;
};

extern TArray<FPlayerSkin> PlayerSkins;
