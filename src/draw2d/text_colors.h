#pragma once
// Text colour ranges from the TEXTCOLO lumps and the luminosity ramps that
// recolour fonts into them.

#include <cstdint>

#include "utility/palette_entry.h"

// One step of a colour range: luminosity positions 0..256 and the colours at
// both ends.
struct TextColorRangeStep
{
	int16_t rangeStart;
	int16_t rangeEnd;
	uint8_t startColor[3];
	uint8_t endColor[3];
};

// A luminosity translation id unpacked: ramp index (2 x range + console
// flag) and the luminosity bounds of the font's glyphs.
struct LuminosityTranslationDesc
{
	int colorRange;
	int lumMin;
	int lumMax;

	static LuminosityTranslationDesc From(int translation)
	{
		return {(translation >> 16) & 0x3FFF, (translation >> 8) & 0xFF, translation & 0xFF};
	}
};

// Reads every TEXTCOLO lump into the colour tables; numTextColors becomes the
// number of distinct colours. Errors are script errors of the lump.
void V_InitFontColors();
// Builds a normal and a console ramp of 256 colours for every colour range.
void V_BuildLuminosityRamps();
// Drops every ramp; until they are built again, luminosity translations
// leave colours as they are.
void V_ClearLuminosityRamps();
// The ramp of a ramp index; null before the ramps are built or out of range.
const PalEntry* V_GetLuminosityRamp(int rampIndex);
// Replaces one ramp (256 colours); an index without ramp is ignored.
void V_SetLuminosityRamp(int rampIndex, const PalEntry* colors);
// Recolours colours in place through the ramp a translation describes.
void V_ApplyLuminosityTranslation(const LuminosityTranslationDesc& translation, PalEntry* colors, int count);
// Cuts a trailing escape that lacks its colour: a 0x1C at the end, or one
// followed by '[' without a closing ']'.
void CleanseString(char* text);
