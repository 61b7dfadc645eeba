// Fonts that come from one lump (FON1, FON2, BMF), from one picture, and from
// a FONTDEFS list of glyph pictures.

#include <algorithm>
#include <cstring>
#include <memory>

#include "draw2d/font.h"
#include "draw2d/text_colors.h"
#include "filesystem/filesystem.h"
#include "textures/doom_images.h"
#include "textures/palette.h"
#include "textures/textures.h"
#include "utility/engine_errors.h"

namespace
{

// Reads a font lump front to back. Every read is checked against the lump:
// a header, table or glyph that promises more bytes than the lump holds
// makes the font unrecognizable instead of reading past its end.
class FontLumpReader
{
public:
	FontLumpReader(const uint8_t* data, size_t size, const char* fontName)
		: data(data), size(size), fontName(fontName)
	{
	}

	void Need(size_t count) const
	{
		if (count > size - position) I_Error("%s is not a recognizable font", fontName);
	}
	uint8_t Byte()
	{
		Need(1);
		return data[position++];
	}
	uint16_t Word()
	{
		Need(2);
		const uint16_t value = uint16_t(data[position] | (data[position + 1] << 8));
		position += 2;
		return value;
	}
	void Skip(size_t count)
	{
		Need(count);
		position += count;
	}
	size_t Position() const { return position; }
	void Seek(size_t at) { position = std::min(at, size); }

	// Steps over one run-length coded glyph of `pixels` bytes. A run that
	// would write past the glyph is the overflow error; one that leaves the
	// lump makes the font unrecognizable.
	void SkipEncodedGlyph(size_t pixels, int code)
	{
		size_t written = 0;
		while (written < pixels)
		{
			const int run = int8_t(Byte());
			size_t produced = 0;
			if (run >= 0)
			{
				produced = size_t(run) + 1;
				Skip(produced);
			}
			else if (run != -128)
			{
				produced = size_t(1 - run);
				Skip(1);
			}
			written += produced;
			if (written > pixels)
				I_Error("Overflow decompressing char %d (%c) of %s", code, char(code), fontName);
		}
	}

private:
	const uint8_t* data;
	size_t size;
	size_t position = 0;
	const char* fontName;
};

class FSingleLumpFont : public FFont
{
public:
	FSingleLumpFont(const char* fontName, int lump) : FFont(lump, fontName)
	{
		const auto lumpData = fileSystem.ReadFile(lump);
		const uint8_t* data = lumpData.bytes();
		FontLumpReader reader(data, size_t(lumpData.size()), fontName);
		reader.Need(4);
		fontPalette[0] = 0;
		if (memcmp(data, "FON1", 4) == 0) LoadFON1(reader);
		else if (memcmp(data, "FON2", 4) == 0) LoadFON2(reader, lump);
		else if (data[0] == 0xE1 && data[1] == 0xE6 && data[2] == 0xD5 && data[3] == 0x1A) LoadBMF(reader, lump);
		else I_Error("%s is not a recognizable font", fontName);
	}

	void LoadTranslations() override
	{
		int minimum = 0;
		int maximum = 0;
		switch (lumpFormat)
		{
		case 0:
			MakeFON1Glyphs();
			activeColors = 256;
			minimum = 1;
			maximum = 255;
			break;
		case 1:
		case 2:
			if (activeColors > 1)
			{
				minimum = 255;
				maximum = 0;
				for (int index = 1; index < activeColors; index++)
				{
					const PalEntry color = fontPalette[index];
					const int value = int(color.r * 0.299 + color.g * 0.587 + color.b * 0.114);
					minimum = std::min(minimum, value);
					maximum = std::max(maximum, value);
				}
			}
			break;
		default:
			I_Error("Unknown font type in FSingleLumpFont::LoadTranslation.");
		}
		for (FFontChar2* glyph : glyphImages) glyph->SetSourcePalette(fontPalette);
		translationType = lumpFormat == 0 ? 1 : 0;
		SetLuminosityTranslations(minimum, maximum);
	}

	void RecordAllTextureColors(uint32_t* usedColors) override
	{
		if (lumpFormat == 0) return;
		for (int index = 1; index < activeColors; index++)
		{
			const PalEntry color = fontPalette[index];
			const int nearest = BestColor(GPalette.GameColors, color.r, color.g, color.b);
			if (nearest != 0) usedColors[nearest]++;
		}
	}

private:
	FGameTexture* MakeGlyph(int lump, size_t offset, int width, int height, int left, int top)
	{
		auto* image = new FFontChar2(lump, int(offset), width, height, left, top);
		image->SetSourcePalette(fontPalette);
		glyphImages.Push(image);
		auto glyph = std::make_unique<FGameTexture>(CreateImageTexture(image), "", TexUse_FontChar);
		glyph->SetOffsets(0, int16_t(left), int16_t(top));
		glyph->SetOffsets(1, int16_t(left), int16_t(top));
		FGameTexture* made = glyph.get();
		TexMan.AddGameTexture(std::move(glyph), false);
		return made;
	}

	void ResizeTable(int first, int last)
	{
		firstCode = first;
		lastCode = last;
		Chars.Resize(unsigned(last - first + 1));
		for (FontGlyph& glyph : Chars) glyph = FontGlyph{};
	}

	void LoadFON1(FontLumpReader& reader)
	{
		lumpFormat = 0;
		kind = FontKind_FON1;
		reader.Skip(4);
		const int width = reader.Word();
		const int height = reader.Word();
		spaceWidth = width;
		fontHeight = height;
		defaultKerning = 0;
		// Room for the code-page glyphs at their Unicode places.
		ResizeTable(0, 0x2122);
		for (int index = 1; index < 256; index++) fontPalette[index] = PalEntry(255, index, index, index);
		// The glyphs are made with the translations; their data is checked
		// now, so that a broken lump fails while the font is made.
		for (int code = 0; code < 256; code++)
		{
			glyphOffsets[code] = reader.Position();
			reader.SkipEncodedGlyph(size_t(width) * size_t(height), code);
		}
	}

	void MakeFON1Glyphs()
	{
		for (int code = 0; code < 256; code++)
		{
			FontGlyph& glyph = Chars[unsigned(code)];
			if (glyph.texture != nullptr) continue;
			if (spaceWidth > 0 && fontHeight > 0)
				glyph.texture = MakeGlyph(sourceLump, glyphOffsets[code], spaceWidth, fontHeight, 0, 0);
			glyph.advance = spaceWidth;
		}
	}

	void LoadFON2(FontLumpReader& reader, int lump)
	{
		lumpFormat = 1;
		kind = FontKind_FON2;
		reader.Skip(4);
		fontHeight = reader.Word();
		const int first = reader.Byte();
		const int last = reader.Byte();
		const bool constantWidth = reader.Byte() != 0;
		rescalePalette = reader.Byte() == 0;
		activeColors = reader.Byte() + 1;
		const int flags = reader.Byte();
		// A range that ends before it starts holds no characters and would
		// divide by a count of zero below.
		if (last < first) I_Error("%s is not a recognizable font", GetName().GetChars());
		const int count = last - first + 1;
		defaultKerning = (flags & 1) != 0 ? int16_t(reader.Word()) : 0;
		TArray<int> widths;
		widths.Resize(unsigned(count));
		if (constantWidth)
		{
			const int width = reader.Word();
			for (int& entry : widths) entry = width;
		}
		else
		{
			for (int& entry : widths) entry = reader.Word();
		}
		ResizeTable(first, last);
		if (first <= ' ' && last >= ' ')
		{
			spaceWidth = widths[unsigned(' ' - first)];
		}
		else
		{
			long total = 0;
			for (int width : widths) total += width;
			spaceWidth = int(2 * total / (3 * count));
			if (first <= 'N' && last >= 'N') spaceWidth = (widths[unsigned('N' - first)] + 1) / 2;
		}
		reader.Need(size_t(activeColors) * 3);
		reader.Skip(3);
		for (int index = 1; index < activeColors; index++)
		{
			const uint8_t red = reader.Byte();
			const uint8_t green = reader.Byte();
			const uint8_t blue = reader.Byte();
			fontPalette[index] = PalEntry(255, red, green, blue);
		}
		for (int index = 0; index < count; index++)
		{
			const int code = first + index;
			const int width = widths[unsigned(index)];
			FontGlyph& glyph = Chars[unsigned(index)];
			glyph.advance = width;
			if (width <= 0 || fontHeight <= 0) continue;
			const size_t offset = reader.Position();
			reader.SkipEncodedGlyph(size_t(width) * size_t(fontHeight), code);
			glyph.texture = MakeGlyph(lump, offset, width, fontHeight, 0, 0);
		}
	}

	void LoadBMF(FontLumpReader& reader, int lump)
	{
		lumpFormat = 2;
		kind = FontKind_BMF;
		reader.Skip(5);
		fontHeight = reader.Byte();
		reader.Skip(2);
		defaultKerning = int8_t(reader.Byte());
		rescalePalette = true;
		spaceWidth = -1;
		reader.Skip(7);
		const int paletteSize = reader.Byte();
		reader.Need(size_t(paletteSize) * 3);
		for (int index = 0; index < paletteSize && index < 255; index++)
		{
			const auto widen = [](uint8_t c) { return uint8_t((c << 2) | (c >> 4)); };
			const uint8_t red = widen(reader.Byte() & 63);
			const uint8_t green = widen(reader.Byte() & 63);
			const uint8_t blue = widen(reader.Byte() & 63);
			fontPalette[index + 1] = PalEntry(255, red, green, blue);
		}
		if (paletteSize > 255) reader.Skip(size_t(paletteSize - 255) * 3);
		activeColors = std::min(paletteSize + 1, 256);
		reader.Skip(reader.Byte());
		const int records = reader.Word();
		const size_t recordsStart = reader.Position();

		int first = 256;
		int last = 0;
		long totalWidth = 0;
		for (int record = 0; record < records; record++)
		{
			const int code = reader.Byte();
			const int width = reader.Byte();
			const int height = reader.Byte();
			reader.Skip(2);
			const int advance = reader.Byte();
			reader.Skip(size_t(width) * size_t(height));
			if ((width != 0 && height != 0) || advance != 0)
			{
				first = std::min(first, code);
				last = std::max(last, code);
				totalWidth += width;
			}
		}
		if (first > last) I_Error("BMF font defines no characters");
		ResizeTable(first, last);

		reader.Seek(recordsStart);
		int advanceOfN = -1;
		for (int record = 0; record < records; record++)
		{
			const int code = reader.Byte();
			const int width = reader.Byte();
			const int height = reader.Byte();
			const int offsetX = int8_t(reader.Byte());
			const int offsetY = int8_t(reader.Byte());
			const int advance = reader.Byte();
			const size_t pixels = reader.Position();
			reader.Skip(size_t(width) * size_t(height));
			if (code < first || code > last) continue;
			FontGlyph& glyph = Chars[unsigned(code - first)];
			glyph.advance = advance;
			if (code == ' ') spaceWidth = advance;
			if (code == 'N') advanceOfN = advance;
			if (width != 0 && height != 0) glyph.texture = MakeGlyph(lump, pixels, width, height, -offsetX, -offsetY);
		}
		if (spaceWidth < 0)
			spaceWidth = advanceOfN >= 0 ? advanceOfN : int(2 * totalWidth / (3 * (last - first + 1)));
		FixXMoves();
	}

	int lumpFormat = 0;
	PalEntry fontPalette[256] = {};
	// Recorded from the header; the font keeps it for what reads it later.
	bool rescalePalette = false;
	int activeColors = -1;
	size_t glyphOffsets[256] = {};
	TArray<FFontChar2*> glyphImages;
};

class FSinglePicFont : public FFont
{
public:
	explicit FSinglePicFont(const char* fontName) : FFont(-1, fontName)
	{
		picture = TexMan.CheckForTexture(fontName, TexUse_Any);
		FGameTexture* texture = TexMan.GetGameTexture(picture);
		if (!picture.isValid() || texture == nullptr) I_FatalError("%s is not a font or texture", fontName);
		spaceWidth = int(texture->GetDisplayWidth());
		fontHeight = int(texture->GetDisplayHeight());
		defaultKerning = 0;
		firstCode = lastCode = 'A';
		Chars.Resize(1);
		Chars[0] = FontGlyph{nullptr, spaceWidth};
	}

	FGameTexture* GetChar(int code, int, int* width) const override
	{
		if (width != nullptr) *width = spaceWidth;
		if (code != 'A' && code != 'a') return nullptr;
		return TexMan.GetTranslatedGameTexture(picture);
	}

	int GetCharWidth(int) const override { return spaceWidth; }

private:
	FTextureID picture;
};

class FSpecialFont : public FFont
{
public:
	FSpecialFont(const char* fontName, int first, int count, FGameTexture** pictures, const bool* untranslated,
		int lump, bool dontTranslateFont)
		: FFont(lump, nullptr)
	{
		dontTranslate = dontTranslateFont;
		name = fontName;
		for (int index = 0; index < 256; index++) untranslatedIndices[index] = untranslated != nullptr && untranslated[index];
		firstCode = first;
		lastCode = first + count - 1;
		Chars.Resize(unsigned(count));
		for (int index = 0; index < count; index++)
		{
			FontGlyph& glyph = Chars[unsigned(index)];
			glyph = FontGlyph{};
			FGameTexture* picture = pictures[index];
			if (picture == nullptr) continue;
			fontHeight = std::max(fontHeight,
				int(picture->GetDisplayHeight()) + std::abs(int(picture->GetTexelTopOffset() / picture->GetScaleY())));
			glyph.texture = MakeGlyphTexture(picture);
			glyph.advance = int(glyph.texture->GetDisplayWidth());
		}
		spaceWidth = HasGlyph('N') ? (Chars[unsigned('N' - firstCode)].advance + 1) / 2 : 4;
		FixXMoves();
	}

	void LoadTranslations() override
	{
		FFont::LoadTranslations();
		bool anyGlyph = false;
		for (const FontGlyph& glyph : Chars) anyGlyph |= glyph.texture != nullptr;
		if (!anyGlyph) return;
		if (std::none_of(std::begin(untranslatedIndices), std::end(untranslatedIndices), [](bool on) { return on; }))
			return;
		for (int& translation : colorTranslations)
		{
			if ((translation & 0xC0000000) != 0x40000000) continue;
			PalEntry colors[256];
			std::copy(std::begin(GPalette.GameColors), std::end(GPalette.GameColors), colors);
			V_ApplyLuminosityTranslation(LuminosityTranslationDesc::From(translation), colors, 256);
			FRemapTable remap;
			for (int index = 0; index < 256; index++)
			{
				if (untranslatedIndices[index])
				{
					remap.IndexMap[index] = uint8_t(index);
					remap.TargetColors[index] = GPalette.GameColors[index];
				}
				else
				{
					remap.IndexMap[index] = uint8_t(BestColor(GPalette.GameColors, colors[index].r, colors[index].g,
						colors[index].b));
					remap.TargetColors[index] = PalEntry(255, colors[index].r, colors[index].g, colors[index].b);
				}
			}
			translation = GPalette.StoreTranslation(TTABLE_Fonts, &remap).index();
		}
	}

private:
	bool untranslatedIndices[256] = {};
};

} // namespace

FFont* CreateSingleLumpFont(const char* name, int lump)
{
	// A font that fails part-way leaves the font list again through its base
	// destructor before the error goes on.
	return new FSingleLumpFont(name, lump);
}

FFont* CreateSinglePicFont(const char* name)
{
	return new FSinglePicFont(name);
}

FFont* CreateSpecialFont(const char* name, int first, int count, FGameTexture** pictures, const bool* untranslated,
	int lump, bool dontTranslate)
{
	return new FSpecialFont(name, first, count, pictures, untranslated, lump, dontTranslate);
}
