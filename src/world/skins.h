#pragma once
// The player skins: the first entries belong one-to-one to the player
// classes (their own look, named "Base"), the skins read from S_SKIN lumps
// follow. A skin names the sprites that stand in for a player body's own,
// its scale, face graphic, gender and translatable colour range.

#include <cstdint>

#include "utility/fstring.h"
#include "utility/tarray.h"
#include "utility/vectors.h"

struct FPlayerSkin
{
	FString SkinName;
	// The status bar face prefix; at most 3 characters, empty for the
	// class's own.
	FString Face;
	uint8_t gender = 0;
	// The colour range player translations recolour.
	uint8_t range0start = 0;
	uint8_t range0end = 0;
	// Made for another game than the one being played: its pictures use the
	// other game's palette.
	uint8_t othergame = 0;
	TVector2<double> Scale = { 1, 1 };
	int sprite = 0;
	// The sprite a crouching body of this skin shows; -1 for none.
	int crouchsprite = 0;
	// The lump namespace the skin's pictures and sounds live in.
	int namespc = 0;
};

extern TArray<FPlayerSkin> PlayerSkins;
