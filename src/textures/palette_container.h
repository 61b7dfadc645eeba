#pragma once
// The game palette and what the map loader asks of it: the alpha that a
// Boom-style translucency table stands for, and colour-map numbers by name.

#include <cstdint>

#include "filesystem/files.h"
#include "textures/textures.h"

class PaletteContainer
{
public:
	PaletteContainer();
	// 256 RGB triples, as PLAYPAL stores them.
	void SetPalette(const uint8_t* rgb);
	// The alpha (0 to 255) a 65536-byte translucency table corresponds to,
	// negative when the table adds the colours instead of blending them.
	int DetermineTranslucency(FileSys::FileReader& reader) const;

	uint8_t BaseColors[256][3];
};

extern PaletteContainer GPalette;

// The ceiling texture that counts as open sky.
extern FTextureID skyflatnum;

// The number of a colour map lump (between C_START and C_END) by its
// 8-character name, counting from 1 in load order; 0 when there is none.
int R_ColormapNumForName(const char* name);
