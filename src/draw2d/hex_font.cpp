#include "draw2d/hex_font.h"

#include <array>
#include <climits>
#include <cstring>
#include <memory>

#include "filesystem/resource_file.h"
#include "textures/bitmap.h"
#include "textures/image.h"
#include "textures/textures.h"
#include "utility/engine_errors.h"
#include "utility/printf.h"
#include "utility/tarray.h"

namespace
{

struct HexFontData
{
	int firstCode = INT_MAX;
	int lastCode = INT_MIN;
	// Byte 0 is a dummy so that index 0 can mean "no glyph".
	TArray<uint8_t> glyphBytes;
	std::unique_ptr<uint32_t[]> glyphIndex;
	PalEntry consolePalette[18];
	PalEntry smallPalette[18];
	bool loaded = false;
};

HexFontData HexStore;

// The value of each hexadecimal digit; -1 for every other byte.
constexpr std::array<int8_t, 256> HexDigits = [] {
	std::array<int8_t, 256> table{};
	for (int c = 0; c < 256; c++)
	{
		table[size_t(c)] = int8_t(c >= '0' && c <= '9' ? c - '0'
				: c >= 'a' && c <= 'f'       ? c - 'a' + 10
				: c >= 'A' && c <= 'F'       ? c - 'A' + 10
											 : -1);
	}
	return table;
}();

int HexValue(char c)
{
	return HexDigits[uint8_t(c)];
}

void BuildPalettes()
{
	HexStore.consolePalette[0] = 0;
	HexStore.consolePalette[1] = PalEntry(255, 2, 2, 2);
	for (int step = 0; step < 16; step++)
	{
		const auto level = uint8_t(int((step / 34.0 + 0.5) * 255));
		HexStore.consolePalette[2 + step] = PalEntry(255, level, level, level);
	}
	HexStore.smallPalette[0] = 0;
	for (int entry = 1; entry < 18; entry++)
	{
		const auto level = uint8_t(15 * entry);
		HexStore.smallPalette[entry] = PalEntry(255, level, level, level);
	}
}

// One glyph of the console font: 9 pixels per byte of a row, 16 rows, each
// row's pixels in a grey one step lighter than the row above, with a shadow
// one pixel down and right.
class FHexFontChar : public FImageSource
{
public:
	FHexFontChar(const uint8_t* bytes, int rowBytes, int width, int height)
		: FImageSource(-1), bytes(bytes), rowBytes(rowBytes)
	{
		Width = width;
		Height = height;
	}

	PalettedPixelBuffer CreatePalettedPixels(int, int) override
	{
		PalettedPixelBuffer pixels(size_t(Width) * size_t(Height));
		uint8_t* out = pixels.Data();
		for (int y = 0; y < 16; y++)
		{
			for (int x = 0; x < rowBytes * 8; x++)
			{
				if (!BitSet(x, y)) continue;
				out[x * Height + y] = uint8_t(y + 2);
				if (y < Height - 1 && x + 1 < Width) out[(x + 1) * Height + y + 1] = 1;
			}
		}
		return pixels;
	}

	int CopyPixels(FBitmap* bitmap, int conversion, int frame) override
	{
		return CopyThrough(bitmap, conversion, frame, HexStore.consolePalette);
	}

protected:
	bool BitSet(int x, int y) const { return (bytes[y * rowBytes + x / 8] & (0x80 >> (x & 7))) != 0; }

	int CopyThrough(FBitmap* bitmap, int conversion, int frame, const PalEntry* palette)
	{
		PalettedPixelBuffer pixels = CreatePalettedPixels(conversion, frame);
		PalEntry full[256];
		for (int entry = 0; entry < 256; entry++) full[entry] = entry < 18 ? palette[entry] : PalEntry(0);
		bitmap->CopyPixelData(0, 0, pixels.Pixels, Width, Height, Height, 1, 0, full);
		return 0;
	}

	const uint8_t* bytes;
	int rowBytes;
};

// One glyph of the small font: the glyph one pixel in from an outline that
// surrounds every set pixel, 2 pixels wider and taller than the bitmap.
class FHexFontChar2 : public FHexFontChar
{
public:
	using FHexFontChar::FHexFontChar;

	PalettedPixelBuffer CreatePalettedPixels(int, int) override
	{
		PalettedPixelBuffer pixels(size_t(Width) * size_t(Height));
		uint8_t* out = pixels.Data();
		const int bitWidth = rowBytes * 8;
		for (int dy = 0; dy <= 2; dy++)
		{
			for (int dx = 0; dx <= 2; dx++)
			{
				if (dx == 1 && dy == 1) continue;
				for (int y = 0; y < 16; y++)
					for (int x = 0; x < bitWidth; x++)
						if (BitSet(x, y)) out[(x + dx) * Height + y + dy] = 1;
			}
		}
		for (int y = 0; y < 16; y++)
			for (int x = 0; x < bitWidth; x++)
				if (BitSet(x, y)) out[(x + 1) * Height + y + 1] = 14;
		return pixels;
	}

	int CopyPixels(FBitmap* bitmap, int conversion, int frame) override
	{
		return CopyThrough(bitmap, conversion, frame, HexStore.smallPalette);
	}
};

class FHexFont : public FFont
{
public:
	FHexFont(const char* name, int lump, bool outlined) : FFont(lump, name), outlined(outlined)
	{
		spaceWidth = 9;
		fontHeight = outlined ? 18 : 16;
		defaultKerning = outlined ? -1 : 0;
		translationType = outlined ? 0 : 1;
		if (HexStore.firstCode > HexStore.lastCode) return;
		firstCode = HexStore.firstCode;
		lastCode = HexStore.lastCode;
		Chars.Resize(unsigned(lastCode - firstCode + 1));
		for (int code = firstCode; code <= lastCode; code++)
		{
			FontGlyph& entry = Chars[unsigned(code - firstCode)];
			const uint8_t* glyph = GetHexChar(code);
			entry = FontGlyph{nullptr, glyph != nullptr ? glyph[0] / 16 * 9 : 9, glyph != nullptr};
		}
		FixXMoves();
	}

	FGameTexture* MakeDeferredGlyph(int code) override
	{
		const uint8_t* glyph = GetHexChar(code);
		if (glyph == nullptr) return nullptr;
		const int rowBytes = glyph[0] / 16;
		FImageSource* image = outlined
			? static_cast<FImageSource*>(new FHexFontChar2(glyph + 1, rowBytes, rowBytes * 8 + 2, 18))
			: new FHexFontChar(glyph + 1, rowBytes, rowBytes * 9, 16);
		auto texture = std::make_unique<FGameTexture>(CreateImageTexture(image), "", TexUse_FontChar);
		FGameTexture* made = texture.get();
		TexMan.AddGameTexture(std::move(texture), false);
		return made;
	}

	void LoadTranslations() override
	{
		// The luminosity bounds are the red levels of palette entries 1 and 17.
		const PalEntry* palette = outlined ? HexStore.smallPalette : HexStore.consolePalette;
		const int bounds = (palette[1].r << 8) | palette[17].r;
		colorTranslations.Resize(unsigned(numTextColors));
		for (int range = 0; range < numTextColors; range++)
		{
			colorTranslations[unsigned(range)] =
				range == CR_UNTRANSLATED ? 0 : 0x40000000 | (range << 17) | (translationType << 16) | bounds;
		}
	}

private:
	bool outlined;
};

} // namespace

void ParseHexFont(const char* sourceName, const char* text, size_t length)
{
	HexStore.firstCode = INT_MAX;
	HexStore.lastCode = INT_MIN;
	HexStore.glyphBytes.Clear();
	// Two digits per byte: the text bounds the store, and one allocation
	// spares the start-up some ten thousand regrowths.
	HexStore.glyphBytes.Grow(length / 2 + 1);
	HexStore.glyphBytes.Push(0);
	HexStore.glyphIndex = std::make_unique<uint32_t[]>(65536);
	const char* const end = text + length;
	int lineNumber = 0;
	for (const char* line = text; line < end;)
	{
		const char* newline = static_cast<const char*>(memchr(line, '\n', size_t(end - line)));
		const char* lineEnd = newline != nullptr ? newline : end;
		const char* next = lineEnd < end ? lineEnd + 1 : end;
		lineNumber++;
		while (lineEnd > line && (lineEnd[-1] == '\r' || lineEnd[-1] == ' ' || lineEnd[-1] == '\t')) lineEnd--;
		const char* cursor = line;
		line = next;
		if (cursor == lineEnd) continue;

		long code = 0;
		int codeDigits = 0;
		for (; cursor < lineEnd && HexValue(*cursor) >= 0; cursor++, codeDigits++)
		{
			if (code <= 0x10FFFF) code = code * 16 + HexValue(*cursor);
		}
		if (codeDigits == 0 || cursor == lineEnd || *cursor != ':')
		{
			DPrintf(1, "%s:%d: malformed glyph line skipped\n", sourceName, lineNumber);
			continue;
		}
		const char* data = ++cursor;
		const size_t digits = size_t(lineEnd - data);
		// A glyph is 16 rows of one or two bytes; the count byte could not
		// hold anything longer, and a shorter row set would be read past.
		// The digits are checked and turned into bytes in one pass: the
		// unifont text is a few megabytes, and its parse was a thirtieth of
		// a start-up.
		uint8_t bytes[32];
		int invalid = 0;
		uint8_t any = 0;
		if (digits == 32 || digits == 64)
		{
			for (size_t pair = 0; pair < digits / 2; pair++)
			{
				const int high = HexValue(data[2 * pair]);
				const int low = HexValue(data[2 * pair + 1]);
				invalid |= high | low;
				bytes[pair] = uint8_t(high * 16 + low);
				any |= bytes[pair];
			}
		}
		if ((digits != 32 && digits != 64) || invalid < 0)
		{
			DPrintf(1, "%s:%d: glyph of %zu digits skipped\n", sourceName, lineNumber, digits);
			continue;
		}
		if (code > 0xFFFF || (digits == 32 && any == 0)) continue;
		const unsigned at = HexStore.glyphBytes.Reserve(1 + digits / 2);
		HexStore.glyphIndex[code] = at;
		HexStore.glyphBytes[at] = uint8_t(digits / 2);
		memcpy(&HexStore.glyphBytes[at + 1], bytes, digits / 2);
		HexStore.firstCode = std::min(HexStore.firstCode, int(code));
		HexStore.lastCode = std::max(HexStore.lastCode, int(code));
	}
	BuildPalettes();
	HexStore.loaded = true;
}

void LoadHexFont(const char* archivePath)
{
	std::unique_ptr<FileSys::FResourceFile> archive(FileSys::FResourceFile::OpenResourceFile(archivePath, true));
	if (archive == nullptr) I_FatalError("Unable to open %s", archivePath);
	const int entry = archive->FindEntry("newconsolefont.hex");
	if (entry < 0) I_FatalError("Unable to find newconsolefont.hex in %s", archivePath);
	auto data = archive->Read(uint32_t(entry));
	ParseHexFont("newconsolefont.hex", static_cast<const char*>(data.data()), size_t(data.size()));
}

bool HexFontLoaded()
{
	return HexStore.loaded;
}

const uint8_t* GetHexChar(int code)
{
	if (!HexStore.loaded || code < 0 || code > 0xFFFF || HexStore.glyphIndex[code] == 0) return nullptr;
	return &HexStore.glyphBytes[HexStore.glyphIndex[code]];
}

int HexFontFirstCode()
{
	return HexStore.firstCode;
}

int HexFontLastCode()
{
	return HexStore.lastCode;
}

FFont* CreateHexLumpFont(const char* name, int lump)
{
	return new FHexFont(name, lump, false);
}

FFont* CreateHexLumpFont2(const char* name, int lump)
{
	return new FHexFont(name, lump, true);
}
