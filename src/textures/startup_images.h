#pragma once
// The pictures of the graphical start-up screens: the 16-colour planar
// STARTUP page with its progress notches, the STARTUP0 background and the
// sprite pieces of the other start-up screen, and the image that shows a
// start screen's ready-made bitmap.

#include <cstdint>

#include "textures/image.h"
#include "utility/palette_entry.h"

// The 16 colours of the last STARTUP page read, shared by the page and its
// notches: as opaque BGRA colours and as game-palette indices. All zero until
// a page is read.
struct FStartupPalette
{
	PalEntry Colors[16] = {};
	uint8_t Indices[16] = {};
};
extern FStartupPalette StartupPalette;

// An image of the bitmap's size showing its pixels; the bitmap is not
// copied and must outlive the image.
FImageSource* CreateStartScreenTexture(FBitmap& bitmap);
