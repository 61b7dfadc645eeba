#pragma once
// The engine's own Unicode fonts: glyph bitmaps from a text file of
// hexadecimal rows ("code:data", 16 rows of 1 or 2 bytes), kept in one
// process-wide store, and the console and small fonts drawn from it.

#include <cstddef>
#include <cstdint>

#include "draw2d/font.h"
#include "utility/palette_entry.h"

// Opens the resource archive at the path and reads its "newconsolefont.hex"
// into the glyph store; a missing archive or entry is fatal.
void LoadHexFont(const char* archivePath);
// Replaces the glyph store with the glyphs of a hex file's text. Only codes
// up to 0xFFFF with 32 or 64 digits of data are kept; a blank narrow glyph is
// not stored, so its code falls back on the space advance.
void ParseHexFont(const char* sourceName, const char* text, size_t length);
// True once the store holds a parsed file.
bool HexFontLoaded();
// The glyph's byte count followed by its bytes, or null when the code has none.
const uint8_t* GetHexChar(int code);
int HexFontFirstCode();
int HexFontLastCode();

// The console font (9 pixels per byte of a row, a grey gradient with a drop
// shadow) and the small font (outlined, 18 rows, one pixel of negative
// kerning), both over every glyph of the store. The lump is only recorded.
FFont* CreateHexLumpFont(const char* name, int lump);
FFont* CreateHexLumpFont2(const char* name, int lump);
