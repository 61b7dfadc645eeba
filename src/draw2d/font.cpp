#include "draw2d/font.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <map>
#include <memory>
#include <vector>

#include "console/cvars.h"
#include "console/terminal.h"
#include "filesystem/filesystem.h"
#include "utility/string_table.h"
#include "textures/textures.h"
#include "textures/bitmap.h"
#include "textures/image.h"
#include "textures/palette.h"
#include "utility/scanner.h"
#include "utility/printf.h"
#include "utility/utf8.h"
#include "utility/engine_errors.h"
#include "draw2d/hex_font.h"
#include "draw2d/text_colors.h"

namespace
{
TArray<FFont*> AllFonts;
}

TArray<FFont*>& FontList()
{
	return AllFonts;
}

FFont::FFont(const char* name, int height, int charWidth, int displacement)
	: name(name), fontHeight(height), charWidth(charWidth), displacement(displacement), spaceWidth(charWidth)
{
	AllFonts.Insert(0, this);
}

FFont::FFont(int lump, const char* name)
	: name(name != nullptr ? name : ""), fontHeight(0), charWidth(0), displacement(0), sourceLump(lump)
{
	AllFonts.Insert(0, this);
}

FFont::~FFont()
{
	const unsigned index = AllFonts.Find(this);
	if (index < AllFonts.Size())
		AllFonts.Delete(index);
}

namespace
{
// A texture flag that keeps a picture's offsets out of the font glyphs made
// from it.
constexpr uint32_t GlyphDropsOffsets = 0x200;

// The images sheet fonts are cut from; they live until the fonts are rebuilt
// or cleared.
std::vector<std::unique_ptr<FBitmap>> SheetBitmaps;

// One cell of a sheet font: a rectangle of one of the sheet images.
class FSheetTexture : public FImageSource
{
public:
	FSheetTexture(unsigned sheet, int left, int top, int width, int height)
		: FImageSource(-1), sheet(sheet), left(left), top(top)
	{
		Width = width;
		Height = height;
	}

	int CopyPixels(FBitmap* bitmap, int, int) override
	{
		const FBitmap& source = *SheetBitmaps[sheet];
		const uint8_t* from = source.GetPixels() + size_t(top) * size_t(source.GetPitch()) + size_t(left) * 4;
		bitmap->CopyPixelDataRGB(0, 0, from, Width, Height, 4, source.GetPitch(), 0, cBGRA);
		return 0;
	}

private:
	unsigned sheet;
	int left;
	int top;
};

// A folder entry's code point: its base name read as hexadecimal. Taken when
// the whole base name is hexadecimal, or when the number is followed by '.'
// and passes `accepts`.
template<class Accepts>
bool FolderEntryCode(const char* path, int& code, Accepts accepts)
{
	const char* base = strrchr(path, '/');
	base = base != nullptr ? base + 1 : path;
	FString stem(base);
	const long dot = stem.LastIndexOf('.');
	if (dot >= 0) stem.Truncate(size_t(dot));
	if (stem.Len() == 0) return false;
	char* end = nullptr;
	const long value = strtol(stem.GetChars(), &end, 16);
	if (end == stem.GetChars()) return false;
	code = int(value);
	if (*end == 0) return true;
	return *end == '.' && accepts(code);
}
}

bool IsFontNameTemplate(const char* nameTemplate)
{
	if (nameTemplate == nullptr) return false;
	int conversions = 0;
	for (const char* cursor = nameTemplate; *cursor != 0; cursor++)
	{
		if (*cursor != '%') continue;
		cursor++;
		if (*cursor == '%') continue;
		while (*cursor != 0 && strchr("-+ #0", *cursor) != nullptr) cursor++;
		while (*cursor >= '0' && *cursor <= '9') cursor++;
		if (*cursor == '.')
		{
			cursor++;
			while (*cursor >= '0' && *cursor <= '9') cursor++;
		}
		if (*cursor == 0 || strchr("diuxXo", *cursor) == nullptr) return false;
		conversions++;
	}
	return conversions == 1;
}

void ClearSheetBitmaps()
{
	SheetBitmaps.clear();
}

FGameTexture* FFont::MakeGlyphTexture(FGameTexture* picture)
{
	auto glyph = std::make_unique<FGameTexture>(picture->GetTexture(), "", TexUse_FontChar);
	const float width = picture->GetDisplayWidth();
	const float height = picture->GetDisplayHeight();
	float scaleX = width > 0 ? float(picture->GetTexelWidth()) / width : 1.f;
	float scaleY = height > 0 ? float(picture->GetTexelHeight()) / height : 1.f;
	// A scale that does not give the texel size back exactly would lose a
	// column or row to rounding.
	if (int(width * scaleX) != picture->GetTexelWidth()) scaleX += 1.f / 65536;
	if (int(height * scaleY) != picture->GetTexelHeight()) scaleY += 1.f / 65536;
	glyph->SetScale(scaleX, scaleY);
	glyph->SetDisplaySize(width, height);
	if ((picture->GetFlags() & GlyphDropsOffsets) == 0)
	{
		for (int which = 0; which < 2; which++)
		{
			glyph->SetOffsets(which, int16_t(picture->GetTexelLeftOffset(which)),
				int16_t(picture->GetTexelTopOffset(which)));
		}
	}
	else
	{
		glyph->SetOffsets(0, 0, 0);
		glyph->SetOffsets(1, 0, 0);
	}
	FGameTexture* made = glyph.get();
	TexMan.AddGameTexture(std::move(glyph), false);
	return made;
}

FFont::FFont(const char* fontName, const char* nameTemplate, const char* folder, int firstTemplateCode,
	int templateCount, int firstTemplateNumber, int definingLump, int spaceWidthArgument, bool dontTranslateFont,
	bool baseDataOnly, bool doomTemplate, const FontGlyphMap* baseGlyphs)
	: FFont(definingLump, fontName)
{
	dontTranslate = dontTranslateFont;
	lumpPattern = nameTemplate != nullptr ? nameTemplate : "";
	fallback = folder != nullptr ? folder : "";
	double scaleX = 1, scaleY = 1;
	int cellWidth = 0;
	std::map<int, FGameTexture*> found;

	std::vector<FileSys::FolderEntry> entries;
	if (folder != nullptr)
	{
		const FString path = FStringf("fonts/%s/", folder);
		fileSystem.GetFilesInFolder(path.GetChars(), entries, nameTemplate == nullptr);
		const FString infoName = path + "font.inf";
		for (const FileSys::FolderEntry& entry : entries)
		{
			if (strcasecmp(entry.name, infoName.GetChars()) != 0) continue;
			FScanner sc;
			sc.OpenLumpNum(int(entry.lumpnum));
			while (sc.GetToken())
			{
				if (sc.TokenKind != TK_Identifier) continue;
				if (sc.Compare("Kerning"))
				{
					sc.MustGetValue(false);
					defaultKerning = sc.Number;
				}
				else if (sc.Compare("Altfont"))
				{
					sc.MustGetString();
					altFont = FName(sc.TokenText);
				}
				else if (sc.Compare("Scale"))
				{
					sc.MustGetValue(true);
					scaleX = scaleY = sc.Float;
					if (sc.CheckToken(','))
					{
						sc.MustGetValue(true);
						scaleY = sc.Float;
					}
				}
				else if (sc.Compare("SpaceWidth"))
				{
					sc.MustGetValue(false);
					spaceWidth = sc.Number;
				}
				else if (sc.Compare("FontHeight"))
				{
					sc.MustGetValue(false);
					fontHeight = sc.Number;
				}
				else if (sc.Compare("CellSize"))
				{
					sc.MustGetValue(false);
					cellWidth = sc.Number;
					sc.MustGetToken(',');
					sc.MustGetValue(false);
					fontHeight = sc.Number;
				}
				else if (sc.Compare("minluminosity"))
				{
					sc.MustGetValue(false);
					minLuminosity = int16_t(std::clamp(sc.Number, 0, 255));
				}
				else if (sc.Compare("maxluminosity"))
				{
					sc.MustGetValue(false);
					maxLuminosity = int16_t(std::clamp(sc.Number, 0, 255));
				}
				else if (sc.Compare("Translationtype"))
				{
					sc.MustGetToken(TK_Identifier);
					if (sc.Compare("console")) translationType = 1;
					else if (sc.Compare("standard")) translationType = 0;
					else sc.ScriptError("Unknown translation type %s", sc.TokenText);
				}
				else if (sc.Compare("lowercaselatinonly"))
				{
					lowercaseLatinOnly = true;
				}
			}
		}
	}

	// Scales of 0 or below would divide the display size by nothing.
	if (scaleX <= 0) scaleX = 1;
	if (scaleY <= 0) scaleY = 1;
	if (cellWidth > 0)
	{
		ReadSheetFont(entries, cellWidth, fontHeight, scaleX, scaleY);
		kind = FontKind_Folder;
		return;
	}

	if (baseGlyphs != nullptr)
	{
		for (const auto& [code, picture] : *baseGlyphs)
		{
			if (picture != nullptr && picture->GetTexelWidth() > 0 && picture->GetTexelHeight() > 0)
				found[code] = picture;
		}
	}

	if (nameTemplate != nullptr && !IsFontNameTemplate(nameTemplate))
	{
		Printf("Font %s: glyph name template \"%s\" must format one integer\n", fontName,
			nameTemplate);
		nameTemplate = nullptr;
	}
	if (nameTemplate != nullptr)
	{
		const auto templateName = [&](int number) {
			char buffer[12];
			snprintf(buffer, sizeof(buffer), nameTemplate, number);
			return FString(buffer);
		};
		if (baseDataOnly)
		{
			std::map<int, FGameTexture*> positions;
			for (int position = 0; position < templateCount && position < 256 - firstTemplateNumber; position++)
			{
				TArray<FTextureID> listed;
				TexMan.ListTextures(templateName(firstTemplateNumber + position).GetChars(), listed, true);
				for (FTextureID id : listed)
				{
					FGameTexture* picture = TexMan.GetGameTexture(id);
					if (picture != nullptr && !picture->isUserContent() && picture->GetUseType() == TexUse_Graphic)
						positions[position] = picture;
				}
			}
			// The classic small font drew its '|' as the 'y' slot.
			if (doomTemplate && positions.count(88) != 0 && positions.count(87) == 0 && positions.count(89) == 0 &&
				positions.count(91) == 0)
			{
				positions[91] = positions[88];
				positions.erase(88);
			}
			for (const auto& [position, picture] : positions)
			{
				found[firstTemplateCode + position] = picture;
				kind = FontKind_Template;
			}
		}
		else
		{
			for (int position = 0; position < templateCount; position++)
			{
				const int number = firstTemplateNumber + position;
				FGameTexture* picture =
					TexMan.GetGameTexture(TexMan.CheckForTexture(templateName(number).GetChars(), TexUse_Graphic));
				if (picture == nullptr) continue;
				int code = firstTemplateCode + position;
				if (doomTemplate && number == 121 &&
					(!TexMan.CheckForTexture(templateName(120).GetChars(), TexUse_Graphic).Exists() ||
						!TexMan.CheckForTexture(templateName(122).GetChars(), TexUse_Graphic).Exists()))
				{
					code = '|';
				}
				found[code] = picture;
				kind = FontKind_Template;
			}
		}
	}

	for (const FileSys::FolderEntry& entry : entries)
	{
		int code = 0;
		if (!FolderEntryCode(entry.name, code, [](int value) { return value >= 33 && value <= 0xFFFE; })) continue;
		FGameTexture* picture = TexMan.GetGameTexture(TexMan.CheckForTexture(entry.name, TexUse_Graphic));
		if (picture == nullptr) continue;
		picture->SetScale(float(scaleX), float(scaleY));
		picture->SetDisplaySize(float(picture->GetTexelWidth() / scaleX), float(picture->GetTexelHeight() / scaleY));
		found[code] = picture;
		kind = FontKind_Folder;
	}

	int tallest = 0;
	if (!found.empty())
	{
		firstCode = found.begin()->first;
		lastCode = found.rbegin()->first;
		Chars.Resize(unsigned(lastCode - firstCode + 1));
		for (FontGlyph& glyph : Chars) glyph = FontGlyph{};
		for (const auto& [code, picture] : found)
		{
			FGameTexture* glyph = MakeGlyphTexture(picture);
			Chars[unsigned(code - firstCode)] = FontGlyph{glyph, int(glyph->GetDisplayWidth())};
			tallest = std::max(tallest,
				int(glyph->GetDisplayHeight() + std::abs(glyph->GetTexelTopOffset() / glyph->GetScaleY()) + 0.5));
		}
	}
	if (spaceWidth == 0)
	{
		if (spaceWidthArgument != -1) spaceWidth = spaceWidthArgument;
		else if (HasGlyph('N')) spaceWidth = (Chars[unsigned('N' - firstCode)].advance + 1) / 2;
		else spaceWidth = 4;
	}
	if (fontHeight == 0) fontHeight = tallest;
	FixXMoves();
}

void FFont::ReadSheetFont(const std::vector<FileSys::FolderEntry>& entries, int cellWidth, int cellHeight, double scaleX,
	double scaleY)
{
	std::map<int, FGameTexture*> cells;
	int minimum = INT_MAX;
	int maximum = INT_MIN;
	for (const FileSys::FolderEntry& entry : entries)
	{
		int first = 0;
		if (!FolderEntryCode(entry.name, first, [](int value) { return value < 0xFFFF; })) continue;
		FGameTexture* sheet = TexMan.GetGameTexture(TexMan.CheckForTexture(entry.name, TexUse_Graphic));
		if (sheet == nullptr || sheet->GetTexture() == nullptr) continue;
		const int across = cellWidth > 0 ? sheet->GetTexelWidth() / cellWidth : 0;
		const int down = cellHeight > 0 ? sheet->GetTexelHeight() / cellHeight : 0;
		if (across * down == 0) continue;
		maximum = std::max(maximum, first + across * down - 1);
		minimum = std::min(minimum, first);

		auto bitmap = std::make_unique<FBitmap>(sheet->GetTexture()->GetBgraBitmap(nullptr));
		const unsigned sheetIndex = unsigned(SheetBitmaps.size());
		SheetBitmaps.push_back(std::move(bitmap));
		for (int y = 0; y < down; y++)
		{
			for (int x = 0; x < across; x++)
			{
				auto* image = new FSheetTexture(sheetIndex, x * cellWidth, y * cellHeight, cellWidth, cellHeight);
				auto glyph = std::make_unique<FGameTexture>(CreateImageTexture(image), "", TexUse_FontChar);
				glyph->SetOffsets(0, 0, 0);
				glyph->SetOffsets(1, 0, 0);
				glyph->SetFlags(GTex_WorldPanning);
				glyph->SetScale(float(scaleX), float(scaleY));
				glyph->SetDisplaySize(float(cellWidth / scaleX), float(cellHeight / scaleY));
				cells[first + x + y * across] = glyph.get();
				TexMan.AddGameTexture(std::move(glyph), false);
			}
		}
	}
	if (cells.empty())
	{
		spaceWidth = cellWidth;
		return;
	}
	firstCode = minimum;
	// Sheets that start in ASCII and reach into Latin-1 keep room for the
	// code-page glyphs moved to their Unicode places below.
	lastCode = minimum < 128 && maximum >= 160 && maximum <= 0x2122 ? 0x2122 : maximum;
	Chars.Resize(unsigned(lastCode - firstCode + 1));
	for (int code = firstCode; code <= lastCode; code++)
	{
		FontGlyph& glyph = Chars[unsigned(code - firstCode)];
		glyph = FontGlyph{};
		auto cell = cells.find(code);
		if (cell != cells.end())
			glyph.texture = cell->second->GetUseType() == TexUse_FontChar ? cell->second : MakeGlyphTexture(cell->second);
		glyph.advance = int(cellWidth / scaleX);
	}
	if (minimum < 128 && maximum > 159)
	{
		// Windows-1252 positions 0x80..0x9F; 0 marks the undefined ones.
		static constexpr uint16_t codePage[32] = {0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6,
			0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0, 0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
			0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};
		for (int index = 0; index < 32; index++)
		{
			const int from = 0x80 + index;
			const int to = codePage[index];
			if (to == 0 || from < firstCode || from > lastCode || to < firstCode || to > lastCode) continue;
			if (Chars[unsigned(to - firstCode)].texture == nullptr)
				std::swap(Chars[unsigned(from - firstCode)], Chars[unsigned(to - firstCode)]);
		}
	}
	spaceWidth = cellWidth;
}

void FFont::ClearOffsets()
{
	for (FontGlyph& glyph : Chars)
	{
		if (glyph.texture == nullptr) continue;
		glyph.texture->SetOffsets(0, 0, 0);
		glyph.texture->SetOffsets(1, 0, 0);
	}
}

void FFont::SetLuminosityTranslations(int minimum, int maximum)
{
	colorTranslations.Resize(unsigned(numTextColors));
	for (int range = 0; range < numTextColors; range++)
	{
		colorTranslations[unsigned(range)] = range == CR_UNTRANSLATED
			? 0
			: 0x40000000 | (((2 * range + translationType) << 16) & 0x3FFFFFFF) | ((minimum & 0xFF) << 8) |
				(maximum & 0xFF);
	}
}

void FFont::LoadTranslations()
{
	const unsigned count = std::min(Chars.Size(), unsigned(std::max(0, lastCode - firstCode + 1)));
	if (count == 0) return;
	int minimum = 255;
	int maximum = 0;
	for (unsigned index = 0; index < count; index++)
	{
		FGameTexture* glyph = Chars[index].texture;
		if (glyph == nullptr || glyph->GetTexture() == nullptr) continue;
		FImageSource* image = glyph->GetTexture()->GetSourceImage();
		if (image == nullptr) continue;
		FBitmap pixels = image->GetCachedBitmap(nullptr, Conv_Normal);
		const uint8_t* bytes = pixels.GetPixels();
		if (bytes == nullptr) continue;
		for (int y = 0; y < pixels.GetHeight(); y++)
		{
			const uint8_t* row = bytes + size_t(y) * size_t(pixels.GetPitch());
			for (int x = 0; x < pixels.GetWidth(); x++)
			{
				const uint8_t* pixel = row + x * 4;
				if (pixel[3] == 0) continue;
				const int luminosity = (pixel[2] * 77 + pixel[1] * 143 + pixel[0] * 37) >> 8;
				minimum = std::min(minimum, luminosity);
				maximum = std::max(maximum, luminosity);
			}
		}
	}
	if (minLuminosity >= 0 && minLuminosity < minimum) minimum = minLuminosity;
	if (maxLuminosity >= 0 && maxLuminosity > maximum) maximum = maxLuminosity;
	SetLuminosityTranslations(minimum, maximum);
}

void FFont::RecordAllTextureColors(uint32_t* usedColors)
{
	for (const FontGlyph& glyph : Chars)
	{
		if (glyph.texture == nullptr || glyph.texture->GetTexture() == nullptr) continue;
		FImageSource* image = glyph.texture->GetTexture()->GetSourceImage();
		if (image == nullptr) continue;
		const TArray<uint8_t> pixels = image->GetPalettedPixels(Conv_Normal);
		for (uint8_t index : pixels) usedColors[index]++;
	}
}

void FFont::GetLuminosity(const uint32_t* usedColors, TArray<double>& luminosity, int* minimum, int* maximum)
{
	luminosity.Resize(256);
	double low = 1e8;
	double high = 0;
	luminosity[0] = 0;
	for (int index = 1; index < 256; index++)
	{
		if (usedColors[index] == 0)
		{
			luminosity[unsigned(index)] = -1;
			continue;
		}
		const PalEntry color = GPalette.GameColors[index];
		const double value = color.r * 0.299 + color.g * 0.587 + color.b * 0.114;
		luminosity[unsigned(index)] = value;
		low = std::min(low, value);
		high = std::max(high, value);
	}
	const double span = high - low;
	for (int index = 1; index < 256; index++)
	{
		double& value = luminosity[unsigned(index)];
		if (value < 0) continue;
		value = span > 0 ? (value - low) / span : 0;
	}
	if (minimum != nullptr) *minimum = int(low);
	if (maximum != nullptr) *maximum = int(high);
}

void FFont::SetColorTranslation(int range, int translation)
{
	if (range >= 0 && unsigned(range) < colorTranslations.Size()) colorTranslations[unsigned(range)] = translation;
}

FFont* FFont::FindFont(FName name)
{
	if (name == NAME_None)
		return nullptr;
	for (FFont* font : AllFonts)
	{
		if (font->GetName().CompareNoCase(name.GetChars()) == 0) return font;
	}
	return nullptr;
}

int FFont::GetCharWidth(int code) const
{
	const int found = GetCharCode(code, true);
	if (found < 0)
		return spaceWidth;
	const int advance = Chars[unsigned(found - firstCode)].advance;
	return advance == INT_MIN ? spaceWidth : advance;
}

FGameTexture* FFont::GetChar(int code, int, int* width) const
{
	const int found = GetCharCode(code, true);
	if (width != nullptr)
	{
		const int advance = found >= 0 ? Chars[unsigned(found - firstCode)].advance : INT_MIN;
		*width = advance == INT_MIN ? GetCharWidth(code) : advance;
	}
	return found >= 0 ? GlyphTexture(found) : nullptr;
}

FGameTexture* FFont::GlyphTexture(int code) const
{
	if (code < firstCode || code > lastCode) return nullptr;
	FontGlyph& glyph = Chars[unsigned(code - firstCode)];
	if (glyph.texture == nullptr && glyph.deferred)
	{
		glyph.texture = const_cast<FFont*>(this)->MakeDeferredGlyph(code);
		glyph.deferred = false;
	}
	return glyph.texture;
}

FGameTexture* FFont::MakeDeferredGlyph(int)
{
	return nullptr;
}

void FFont::SetGlyph(int code, FGameTexture* glyph)
{
	if (code < 0)
		return;
	if (glyph == nullptr)
	{
		if (code >= firstCode && code <= lastCode)
			Chars[unsigned(code - firstCode)].texture = nullptr;
		return;
	}
	if (firstCode > lastCode)
	{
		firstCode = lastCode = code;
		Chars.Resize(1);
		Chars[0] = FontGlyph{};
	}
	else if (code < firstCode)
	{
		TArray<FontGlyph> widened;
		widened.Resize(unsigned(lastCode - code + 1));
		for (unsigned index = 0; index < widened.Size(); index++)
			widened[index] = FontGlyph{};
		for (unsigned index = 0; index < Chars.Size(); index++)
			widened[unsigned(firstCode - code) + index] = Chars[index];
		Chars = std::move(widened);
		firstCode = code;
	}
	else if (code > lastCode)
	{
		Chars.Resize(unsigned(code - firstCode + 1));
		for (unsigned index = unsigned(lastCode - firstCode + 1); index < Chars.Size(); index++)
			Chars[index] = FontGlyph{};
		lastCode = code;
	}
	Chars[unsigned(code - firstCode)] = FontGlyph{glyph, charWidth};
	hasLowercase = firstCode <= 'a' - 1 && lastCode >= 'z';
	for (int letter = 'a'; hasLowercase && letter <= 'z'; letter++)
		hasLowercase = HasGlyph(letter);
}


int FFont::GetCharCode(int code, bool forPicture) const
{
	if (code < 0 && code >= -128)
		code &= 255;
	if (turkishCaseRules && forPicture)
	{
		if (code == 'I' && !hasLowercase && lastCode >= 0x131 && !HasGlyph('i') && HasGlyph(0x131))
			return 0x131;
		if (code == 'i' && lastCode >= 0x80 && HasGlyph(0x80))
			return 0x80;
	}
	if (HasGlyph(code))
		return code;
	const auto upper = [](int letter) { return letter >= 0 && letter < 65536 ? int(ToUpperTable[letter]) : letter; };
	const auto stripChain = [this](int from) {
		for (int stripped = stripaccent(from); stripped != from; stripped = stripaccent(from))
		{
			from = stripped;
			if (HasGlyph(from))
				return from;
		}
		return -1;
	};
	if (!hasLowercase || (lowercaseLatinOnly && code >= 0x380 && code <= 0x4FF))
	{
		if (myislower(code))
		{
			code = upper(code);
			if (HasGlyph(code))
				return code;
		}
		return stripChain(code);
	}
	const int stripped = stripChain(code);
	if (stripped >= 0)
		return stripped;
	if (myislower(code) && upper(code) != code)
		return GetCharCode(upper(code), true);
	return -1;
}

void FFont::FixXMoves()
{
	hasLowercase = firstCode <= 'a' - 1 && lastCode >= 'z';
	for (int letter = 'a'; hasLowercase && letter <= 'z'; letter++)
		hasLowercase = HasGlyph(letter);
	for (int code = firstCode; code <= lastCode; code++)
	{
		FontGlyph& glyph = Chars[unsigned(code - firstCode)];
		if (glyph.advance == INT_MIN)
		{
			const int upperCode = code < 65536 ? int(ToUpperTable[code]) : code;
			const int stripped = stripaccent(code);
			if (myislower(code) && upperCode >= firstCode && upperCode <= lastCode &&
				Chars[unsigned(upperCode - firstCode)].advance != INT_MIN)
				glyph.advance = Chars[unsigned(upperCode - firstCode)].advance;
			else if (stripped != code && stripped >= firstCode && stripped <= lastCode &&
				Chars[unsigned(stripped - firstCode)].advance != INT_MIN)
				glyph.advance = Chars[unsigned(stripped - firstCode)].advance;
			else
				glyph.advance = spaceWidth;
		}
		if (glyph.texture != nullptr)
			displacement = std::max(displacement, int(glyph.texture->GetTexelTopOffset() / glyph.texture->GetScaleY()));
	}
}

int FFont::GetColorTranslation(int range, PalEntry* color) const
{
	if (color != nullptr) *color = PalEntry(255, 255, 255, 255);
	if (colorTranslations.Size() == 0) return 0;
	if (dontTranslate && color != nullptr && range >= 0 && range < numTextColors && range != CR_UNTRANSLATED)
		*color = PalEntry(V_LogColorFromColorRange(EColorRange(range)) | 0xFF000000u);
	if (range == CR_UNDEFINED) return -1;
	if (range < 0 || unsigned(range) >= colorTranslations.Size()) range = CR_UNTRANSLATED;
	return colorTranslations[unsigned(range)];
}

double GetBottomAlignOffset(FFont* font, int code)
{
	if (font == nullptr)
	{
		return 0;
	}
	const FGameTexture* zero = font->GetChar('0', CR_UNDEFINED, nullptr);
	const FGameTexture* glyph = font->GetChar(code, CR_UNDEFINED, nullptr);
	if (zero == nullptr || glyph == nullptr)
	{
		return 0;
	}
	// A glyph's bottom lies (display height - top offset) below the drawing
	// position; the top offset is in texels and so divided by the scale.
	auto bottom = [](const FGameTexture* texture) {
		return double(texture->GetDisplayHeight()) - texture->GetTexelTopOffset() / double(texture->GetScaleY());
	};
	return bottom(zero) - bottom(glyph);
}

namespace
{
struct FontColorName
{
	const char* name;
	EColorRange range;
};

// The text colour names, in the order of the ranges; two spellings of grey.
constexpr FontColorName FontColorNames[] = {
	{"Brick", CR_BRICK}, {"Tan", CR_TAN}, {"Gray", CR_GRAY}, {"Grey", CR_GRAY}, {"Green", CR_GREEN},
	{"Brown", CR_BROWN}, {"Gold", CR_GOLD}, {"Red", CR_RED}, {"Blue", CR_BLUE}, {"Orange", CR_ORANGE},
	{"White", CR_WHITE}, {"Yellow", CR_YELLOW}, {"Untranslated", CR_UNTRANSLATED}, {"Black", CR_BLACK},
	{"LightBlue", CR_LIGHTBLUE}, {"Cream", CR_CREAM}, {"Olive", CR_OLIVE}, {"DarkGreen", CR_DARKGREEN},
	{"DarkRed", CR_DARKRED}, {"DarkBrown", CR_DARKBROWN}, {"Purple", CR_PURPLE}, {"DarkGray", CR_DARKGRAY},
	{"DarkGrey", CR_DARKGRAY}, {"Cyan", CR_CYAN}, {"Ice", CR_ICE}, {"Fire", CR_FIRE}, {"Sapphire", CR_SAPPHIRE},
	{"Teal", CR_TEAL},
};
}

EColorRange V_FindFontColor(FName name)
{
	return name == NAME_None ? CR_UNTRANSLATED : V_FindFontColor(name.GetChars());
}

bool V_LookupLoadedFontColor(FName name, int& range);
bool V_LoadedLogColor(int range, uint32_t& color);

EColorRange V_FindFontColor(const char* text)
{
	if (text == nullptr)
	{
		return CR_UNTRANSLATED;
	}
	// Once TEXTCOLO is read its names decide, with their own numbering.
	if (int range; V_LookupLoadedFontColor(FName(text), range))
	{
		return EColorRange(range);
	}
	for (const FontColorName& entry : FontColorNames)
	{
		if (strcasecmp(entry.name, text) == 0)
		{
			return entry.range;
		}
	}
	return CR_UNTRANSLATED;
}

int V_ParseFontColor(const uint8_t*& cursor, int normalColor, int boldColor)
{
	if (*cursor != '[')
	{
		return C_ParseRangeLetter(cursor, normalColor, boldColor);
	}
	const uint8_t* nameStart = ++cursor;
	while (*cursor != 0 && *cursor != ']')
	{
		++cursor;
	}
	const FString name(reinterpret_cast<const char*>(nameStart), size_t(cursor - nameStart));
	if (*cursor == 0)
	{
		// An escape cut off inside its name selects nothing.
		return -1;
	}
	++cursor;
	return V_FindFontColor(name.GetChars());
}

uint32_t V_LogColorFromColorRange(EColorRange range)
{
	if (uint32_t color; V_LoadedLogColor(range, color))
	{
		return color;
	}
	return C_RangeLogColor(range);
}

namespace
{

// Steps over a colour escape whose 0x1C byte `text` points at: either
// "[name]" or one character. Returns the position after it; a text that ends
// inside the escape ends there.
const uint8_t* SkipColorEscape(const uint8_t* text)
{
	const uint8_t* cursor = text + 1;
	if (*cursor == '[')
	{
		while (*cursor != 0 && *cursor != ']')
		{
			cursor++;
		}
		return *cursor == ']' ? cursor + 1 : cursor;
	}
	if (*cursor != 0)
	{
		GetCharFromString(cursor);
	}
	return cursor;
}
}

int FFont::StringWidth(const uint8_t* text, int spacing) const
{
	if (text == nullptr)
	{
		return 0;
	}
	int widest = 0;
	int width = 0;
	while (*text != 0)
	{
		if (*text == uint8_t(TEXTCOLOR_ESCAPE))
		{
			text = SkipColorEscape(text);
			continue;
		}
		const int code = GetCharFromString(text);
		if (code == '\n')
		{
			widest = std::max(widest, width);
			width = 0;
			continue;
		}
		width += spacing < 0 ? -spacing : GetCharWidth(code) + spacing + defaultKerning;
	}
	return std::max(widest, width);
}

int FFont::GetMaxAscender(const uint8_t* text) const
{
	if (text == nullptr)
	{
		return 0;
	}
	int ascender = 0;
	while (*text != 0)
	{
		if (*text == uint8_t(TEXTCOLOR_ESCAPE))
		{
			text = SkipColorEscape(text);
			continue;
		}
		const int code = GetCharFromString(text);
		// Only the first line's glyphs rise above the text's top.
		if (code == '\n') break;
		if (const FGameTexture* glyph = GetChar(code, CR_UNTRANSLATED, nullptr))
		{
			ascender = std::max(ascender, int(glyph->GetTexelTopOffset() / glyph->GetScaleY()));
		}
	}
	return ascender;
}

bool FFont::CanPrint(const uint8_t* text) const
{
	if (text == nullptr)
	{
		return true;
	}
	while (*text != 0)
	{
		if (*text == uint8_t(TEXTCOLOR_ESCAPE))
		{
			text = SkipColorEscape(text);
			continue;
		}
		int code = GetCharFromString(text);
		if (!hasLowercase && code >= 0 && code < 65536)
		{
			code = ToUpperTable[code];
		}
		if (code == '\n')
		{
			continue;
		}
		// Only letters matter: a letter drawn as another one, unless as its
		// look-alike, would change the word.
		const bool letter = myislower(code) || myisupper(code);
		const int found = GetCharCode(code, false);
		if (found != code && letter && found != getAlternative(code))
		{
			return false;
		}
	}
	return true;
}

namespace
{
bool IsBreakSpace(int code)
{
	return code == ' ' || code == '\t' || code == '\n' || code == '\r';
}

// The argument of the last colour escape between two positions, or the
// given colour when there is none.
FString LastColorBetween(const uint8_t* from, const uint8_t* to, const FString& current)
{
	FString color = current;
	while (from < to)
	{
		if (*from != uint8_t(TEXTCOLOR_ESCAPE))
		{
			from++;
			continue;
		}
		const uint8_t* end = SkipColorEscape(from);
		color = FString(reinterpret_cast<const char*>(from + 1), size_t(end - from - 1));
		from = end;
	}
	return color;
}
}

TArray<FBrokenLines> V_BreakLines(FFont* font, int maxWidth, const uint8_t* text, bool preserveColor)
{
	TArray<FBrokenLines> lines;
	if (font == nullptr || text == nullptr)
	{
		return lines;
	}
	lines.Grow(128);
	const int kerning = font->GetDefaultKerning();
	const uint8_t* lineStart = text;
	const uint8_t* breakAt = nullptr;
	bool lastWasSpace = false;
	int width = 0;
	FString openingColor;
	FString colorInEffect;

	const auto addLine = [&](const uint8_t* end) {
		FString line;
		if (openingColor.Len() > 0)
		{
			line += TEXTCOLOR_ESCAPE;
			line += openingColor;
		}
		// Older 8-bit text is stored as it came; each line leaves as clean
		// UTF-8 so that drawing and measuring read it the same way.
		for (const uint8_t* from = lineStart; from < end;)
		{
			line.AppendCharacter(GetCharFromString(from));
		}
		FBrokenLines& brokenLine = lines[lines.Reserve(1)];
		brokenLine.Text = line;
		brokenLine.Width = unsigned(std::max(font->StringWidth(line.GetChars(), 0), 0));
	};

	const uint8_t* cursor = text;
	while (*cursor != 0)
	{
		const uint8_t* characterStart = cursor;
		if (*cursor == uint8_t(TEXTCOLOR_ESCAPE))
		{
			cursor = SkipColorEscape(cursor);
			continue;
		}
		const int code = GetCharFromString(cursor);
		if (IsBreakSpace(code))
		{
			if (!lastWasSpace)
			{
				breakAt = characterStart;
				lastWasSpace = true;
			}
		}
		else
		{
			lastWasSpace = false;
		}
		const int advance = font->GetCharWidth(code);
		if (code != '\n' && (width <= 0 || width + advance <= maxWidth))
		{
			width += advance + kerning;
			continue;
		}
		// A word too long for a line is cut at the current character, which
		// always starts a UTF-8 sequence.
		if (breakAt == nullptr)
		{
			breakAt = characterStart;
		}
		colorInEffect = LastColorBetween(lineStart, breakAt, colorInEffect);
		addLine(breakAt);
		if (code == '\n' && !preserveColor)
		{
			colorInEffect = "";
		}
		openingColor = colorInEffect;
		width = 0;
		lastWasSpace = false;
		cursor = breakAt;
		breakAt = nullptr;
		while (*cursor == ' ' || *cursor == '\t' || *cursor == '\r')
		{
			cursor++;
		}
		if (*cursor == '\n')
		{
			cursor++;
		}
		lineStart = cursor;
	}
	for (const uint8_t* rest = lineStart; *rest != 0; rest++)
	{
		if (!IsBreakSpace(*rest))
		{
			addLine(cursor);
			break;
		}
	}
	return lines;
}
