#include "game/display/standard_fonts.h"

#include "draw2d/font.h"
#include "filesystem/filesystem.h"
#include "utility/engine_errors.h"

namespace
{

bool LumpExists(const char* name)
{
	return fileSystem.CheckNumForName(name) >= 0 || fileSystem.CheckNumForName(name, FileSys::ns_graphics) >= 0;
}

// The engine's stand-in characters fill only a base game's font: an add-on
// that brings its own first characters gets no glyphs it did not draw.
const char* FallbackFor(const char* firstCharacterLump, const char* fallback)
{
	int lump = fileSystem.CheckNumForName(firstCharacterLump);
	if (lump < 0) lump = fileSystem.CheckNumForName(firstCharacterLump, FileSys::ns_graphics);
	if (lump < 0) return nullptr;
	return fileSystem.GetFileContainer(lump) <= fileSystem.lastIwadFile ? fallback : nullptr;
}

}

void InitDoomFonts()
{
	SmallFont = V_GetFont("SmallFont", "SMALLFNT");
	if (SmallFont == nullptr)
	{
		if (LumpExists("FONTA_S"))
		{
			SmallFont = V_MakePatternFont("SmallFont", "FONTA%02u", FallbackFor("FONTA33", "defsmallfont"), 33, 223,
				1, '[');
		}
		else if (LumpExists("STCFN033"))
		{
			SmallFont = V_MakePatternFont("SmallFont", "STCFN%.3d", FallbackFor("STCFN065", "defsmallfont"), 33, 223,
				33);
		}
	}

	if (LumpExists("FONTA_S"))
		OriginalSmallFont = V_MakePatternFont("OriginalSmallFont", "FONTA%02u", "defsmallfont", 33, 223, 1, '[');
	else if (LumpExists("STCFN033"))
		OriginalSmallFont = V_MakePatternFont("OriginalSmallFont", "STCFN%.3d", "defsmallfont", 33, 223, 33);

	SmallFont2 = V_GetFont("SmallFont2");
	if (SmallFont2 == nullptr && LumpExists("STBFN033"))
	{
		SmallFont2 = V_MakePatternFont("SmallFont2", "STBFN%.3d", "defsmallfont2", 33, 223, 33);
	}

	BigUpper = V_GetFont("BigUpper");
	BigFont = V_GetFont("BigFont");
	if (BigFont == nullptr && LumpExists("FONTB_S"))
	{
		BigFont = V_MakePatternFont("BigFont", "FONTB%02u", "defbigfont", 33, 223, 1);
	}
	if (BigFont == nullptr) BigFont = V_GetFont("BigFont", "OBIGFONT");

	if (LumpExists("FONTB_S"))
		OriginalBigFont = V_MakePatternFont("OriginalBigFont", "FONTB%02u", "defbigfont", 33, 223, 1);
	else
		OriginalBigFont = V_MakePatternFont("OriginalBigFont", nullptr, "bigfont", 33, 223, 1);

	// A single-lump upper-case font looks wrong beside a big font drawn
	// character by character; the big font serves for both then.
	if (BigUpper != nullptr && BigFont != nullptr && !BigFont->IsSingleLump() &&
		BigUpper->IsSingleLump())
	{
		delete BigUpper;
		BigUpper = BigFont;
	}
	if (BigUpper == nullptr) BigUpper = BigFont;

	if (ConFont == nullptr) ConFont = SmallFont;

	IntermissionFont = V_GetFont("IntermissionFont");
	if (IntermissionFont == nullptr && LumpExists("WINUM0")) IntermissionFont = V_GetFont("IntermissionFont_Doom");
	if (IntermissionFont == nullptr) IntermissionFont = BigFont;

	if (ConFont == nullptr) I_FatalError("Console font not found.");

	if (OriginalSmallFont == nullptr) OriginalSmallFont = ConFont;
	if (SmallFont == nullptr) SmallFont = OriginalSmallFont;
	if (SmallFont2 == nullptr) SmallFont2 = SmallFont;
	if (BigFont == nullptr) BigFont = OriginalBigFont;
	AlternativeSmallFont = OriginalSmallFont;
	AlternativeBigFont = OriginalBigFont;
}
