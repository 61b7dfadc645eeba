#include "draw2d/font.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "console/cvars.h"
#include "draw2d/hex_font.h"
#include "draw2d/text_colors.h"
#include "filesystem/filesystem.h"
#include "textures/palette.h"
#include "textures/textures.h"
#include "utility/engine_errors.h"
#include "utility/string_table.h"
#include "utility/utf8.h"

TArray<FFont*>& FontList();

FFont* CurrentConsoleFont = nullptr;
FFont* NewConsoleFont = nullptr;
FFont* NewSmallFont = nullptr;
FFont* AlternativeSmallFont = nullptr;
FFont* SmallFont = nullptr;
FFont* SmallFont2 = nullptr;
FFont* BigFont = nullptr;
FFont* BigUpper = nullptr;
FFont* ConFont = nullptr;
FFont* IntermissionFont = nullptr;
FFont* OriginalSmallFont = nullptr;
FFont* OriginalBigFont = nullptr;
FFont* AlternativeBigFont = nullptr;
bool generic_ui = false;
bool turkishCaseRules = false;
int numTextColors = NUM_TEXT_COLORS;

CUSTOM_CVAR(Bool, ui_generic, false, NoInitialCallback)
{
	UpdateGenericUI(*self);
}

bool CheckFontComplete(FFont* font)
{
	const char* required = LocalStrings.CheckString("REQUIRED_CHARACTERS");
	return required == nullptr || font->CanPrint(required);
}

void UpdateGenericUI(bool force)
{
	const char* wanted = LocalStrings.CheckString("USE_GENERIC_FONT");
	const bool fromLanguage = wanted != nullptr && strtol(wanted, nullptr, 0) != 0;
	generic_ui = force || fromLanguage;
	if (!generic_ui)
	{
		const auto complete = [](FFont* font) { return font != nullptr && CheckFontComplete(font); };
		AlternativeSmallFont = complete(SmallFont) ? SmallFont
			: complete(OriginalSmallFont)          ? OriginalSmallFont
												   : NewSmallFont;
		AlternativeBigFont = complete(BigFont) ? BigFont : complete(OriginalBigFont) ? OriginalBigFont : NewSmallFont;
	}
	const char* required = LocalStrings.CheckString("REQUIRED_CHARACTERS");
	turkishCaseRules = required != nullptr && strstr(required, "\xC4\xB0") != nullptr;
	// The case tables follow: İ and ı pair with i and I only under the
	// Turkish rules.
	ToUpperTable['i'] = turkishCaseRules ? 0x130 : 'I';
	ToLowerTable['I'] = turkishCaseRules ? 0x131 : 'i';
}


namespace
{
bool fontTranslationsLoaded = false;

// The first font of the list with that name (case-blind), newest first.
FFont* FindNamedFont(const char* name)
{
	for (FFont* font : FontList())
	{
		if (font->GetName().CompareNoCase(name) == 0) return font;
	}
	return nullptr;
}

// A font made after the translations were loaded gets its own at once.
FFont* WithTranslations(FFont* font)
{
	if (font != nullptr && fontTranslationsLoaded && !font->DontTranslate()) font->LoadTranslations();
	return font;
}

// Rebuilds one ramp from the colours a font's glyphs use, darkest to
// brightest, so that the untranslated colour of the engine's fonts looks
// like the game's own font.
void BuildDefaultRamp(FFont* font, int rampIndex)
{
	uint32_t usedColors[256] = {};
	font->RecordAllTextureColors(usedColors);
	TArray<double> luminosity;
	FFont::GetLuminosity(usedColors, luminosity);
	PalEntry ramp[256];
	bool filled[256] = {};
	for (PalEntry& entry : ramp) entry = 0;
	for (int index = 0; index < 256; index++)
	{
		const double value = luminosity[unsigned(index)];
		if (value < 0 || value > 1) continue;
		const int slot = int(value * 255);
		ramp[slot] = PalEntry(255, GPalette.GameColors[index].r, GPalette.GameColors[index].g,
			GPalette.GameColors[index].b);
		filled[slot] = true;
	}
	int first = 0;
	while (first < 256 && !filled[first]) first++;
	if (first < 255)
	{
		// The first gap starts one slot above the darkest colour.
		int lower = first + 1;
		int last = filled[lower] ? lower : first;
		for (int slot = lower + 1; slot < 256; slot++)
		{
			if (!filled[slot]) continue;
			for (int between = lower + 1; between < slot; between++)
			{
				const double t = double(between - lower) / double(slot - lower);
				const auto channel = [&](uint8_t low, uint8_t high) {
					return uint8_t(std::clamp(int(low + t * (high - low)), 0, 255));
				};
				ramp[between] = PalEntry(255, channel(ramp[lower].r, ramp[slot].r), channel(ramp[lower].g, ramp[slot].g),
					channel(ramp[lower].b, ramp[slot].b));
			}
			lower = slot;
			last = slot;
		}
		// Nothing lies above the brightest colour to blend towards: the ramp
		// keeps that colour to its end instead of reaching past it.
		for (int slot = last + 1; slot < 256; slot++) ramp[slot] = ramp[last];
	}
	V_SetLuminosityRamp(rampIndex, ramp);
}

// A font's translation for range 0 with the ramp of the untranslated range
// in its place, for range 11.
void RecolorUntranslated(FFont* font, int rampIndex)
{
	const int base = font->GetColorTranslation(0);
	if ((base & 0x40000000) == 0) return;
	font->SetColorTranslation(CR_UNTRANSLATED, (base & ~0x3FFF0000) | (rampIndex << 16));
	font->SetRecolorUntranslated(true);
}
}

FFont* V_GetFont(const char* name, const char* fontLumpName)
{
	if (name == nullptr) return nullptr;
	if (strcasecmp(name, "DBIGFONT") == 0) name = "BigFont";
	else if (strcasecmp(name, "CONFONT") == 0) name = "ConsoleFont";
	else if (strcasecmp(name, "INDEXFON") == 0) name = "IndexFont";
	if (FFont* font = FindNamedFont(name)) return font;
	if (strcasecmp(name, "BIGUPPER") == 0)
	{
		if (FFont* font = FindNamedFont("BIGFONT")) return font;
	}

	std::vector<FileSys::FolderEntry> entries;
	fileSystem.GetFilesInFolder(FStringf("fonts/%s/", name).GetChars(), entries, true);
	const int folderFile = entries.empty() ? -1 : fileSystem.GetFileContainer(int(entries[0].lumpnum));

	const int lump = fileSystem.CheckNumForFullName(fontLumpName != nullptr ? fontLumpName : name, true);
	if (lump >= 0 && fileSystem.GetFileContainer(lump) >= folderFile)
	{
		uint8_t magic[4] = {};
		if (fileSystem.FileLength(lump) >= 4)
		{
			const auto data = fileSystem.ReadFile(lump);
			memcpy(magic, data.bytes(), 4);
		}
		const bool bmf = magic[0] == 0xE1 && magic[1] == 0xE6 && magic[2] == 0xD5 && magic[3] == 0x1A;
		if (bmf || memcmp(magic, "FON", 3) == 0) return WithTranslations(CreateSingleLumpFont(name, lump));
	}
	const FTextureID picture = TexMan.CheckForTexture(name, TexUse_Any);
	if (picture.isValid())
	{
		FGameTexture* texture = TexMan.GetGameTexture(picture);
		const int pictureLump = texture != nullptr && texture->GetTexture() != nullptr
			? texture->GetTexture()->GetSourceLump()
			: -1;
		const int pictureFile = pictureLump >= 0 ? fileSystem.GetFileContainer(pictureLump) : INT_MAX;
		if (pictureFile >= folderFile) return WithTranslations(CreateSinglePicFont(name));
	}
	if (!entries.empty())
		return WithTranslations(new FFont(name, nullptr, name, 0, 0, 1, -1));
	return nullptr;
}

FFont* V_MakePatternFont(const char* name, const char* lumpPattern, const char* fallbackFolder, int firstCode,
	int count, int startCode, int cursor)
{
	// The classic Doom small font names its characters by code; its '|'
	// sits in the 'y' slot.
	const bool doomTemplate = lumpPattern != nullptr && strncasecmp(lumpPattern, "STCFN", 5) == 0;
	FFont* font = new FFont(name, lumpPattern, fallbackFolder, firstCode, count, startCode, -1, -1, false, false,
		doomTemplate);
	if (cursor >= 0) font->SetCursor(static_cast<signed char>(cursor));
	return WithTranslations(font);
}

void V_InitFonts()
{
	ClearSheetBitmaps();
	V_BuildLuminosityRamps();
	V_InitCustomFonts();
	const int lump = fileSystem.CheckNumForFullName("newconsolefont.hex");
	if (lump < 0) I_FatalError("newconsolefont.hex not found");
	// The engine's main function fills the store from its own archive; a
	// start without that step still gets the fonts from the lump.
	if (!HexFontLoaded())
	{
		const auto data = fileSystem.ReadFile(lump);
		ParseHexFont("newconsolefont.hex", static_cast<const char*>(data.data()), size_t(data.size()));
	}
	NewConsoleFont = CreateHexLumpFont("NewConsoleFont", lump);
	NewSmallFont = CreateHexLumpFont2("NewSmallFont", lump);
	CurrentConsoleFont = NewConsoleFont;
	ConFont = V_GetFont("ConsoleFont", "CONFONT");
	V_GetFont("IndexFont", "INDEXFON");
}

void V_ClearFonts()
{
	TArray<FFont*>& fonts = FontList();
	while (fonts.Size() > 0) delete fonts[0];
	for (FFont** font : {&CurrentConsoleFont, &NewConsoleFont, &NewSmallFont, &AlternativeSmallFont, &SmallFont,
			 &SmallFont2, &BigFont, &BigUpper, &ConFont, &IntermissionFont, &OriginalSmallFont, &OriginalBigFont,
			 &AlternativeBigFont})
		*font = nullptr;
	ClearSheetBitmaps();
	fontTranslationsLoaded = false;
}

void V_LoadTranslations()
{
	for (FFont* font : FontList())
	{
		if (!font->DontTranslate()) font->LoadTranslations();
	}
	constexpr int untranslatedConsoleRamp = 2 * CR_UNTRANSLATED + 1;
	constexpr int untranslatedNormalRamp = 2 * CR_UNTRANSLATED;
	if (BigFont != nullptr)
	{
		BuildDefaultRamp(BigFont, untranslatedConsoleRamp);
		if (OriginalBigFont != nullptr && OriginalBigFont != BigFont)
			RecolorUntranslated(OriginalBigFont, untranslatedConsoleRamp);
	}
	if (SmallFont != nullptr)
	{
		BuildDefaultRamp(SmallFont, untranslatedNormalRamp);
		if (OriginalSmallFont != nullptr && OriginalSmallFont != SmallFont)
			RecolorUntranslated(OriginalSmallFont, untranslatedNormalRamp);
		if (NewSmallFont != nullptr) RecolorUntranslated(NewSmallFont, untranslatedNormalRamp);
	}
	fontTranslationsLoaded = true;
}
