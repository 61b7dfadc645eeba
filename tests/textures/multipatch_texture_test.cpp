// Composite pictures: parts drawn in 8 bits where every part is a plain copy
// in the game palette, in true colour otherwise, clipped, layered with index 0
// transparent, and recoloured through translations, colormaps and blends.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "image_test_support.h"
#include "textures/bitmap.h"
#include "textures/color_tables.h"
#include "textures/multipatch_build.h"
#include "textures/multipatch_texture.h"
#include "textures/special_colormaps.h"

namespace
{

// A picture of at most 16 x 16 given palette indices (column-major), which
// counts how often it is asked for true colour.
class CountingImage : public FImageSource
{
public:
	CountingImage(int width, int height, const std::vector<uint8_t>& columnMajor) : FImageSource(-1)
	{
		Width = width;
		Height = height;
		UsesGamePalette = true;
		memcpy(Pixels, columnMajor.data(), std::min(columnMajor.size(), sizeof(Pixels)));
	}
	PalettedPixelBuffer CreatePalettedPixels(int, int) override
	{
		PalettedPixelBuffer result(size_t(Width) * size_t(Height));
		memcpy(result.Data(), Pixels, result.Count);
		return result;
	}
	int CopyPixels(FBitmap* bmp, int conversion, int frame) override
	{
		TrueColorRequests++;
		return FImageSource::CopyPixels(bmp, conversion, frame);
	}

	static inline int TrueColorRequests = 0;

private:
	uint8_t Pixels[256] = {};
};

// A solid picture of one index.
std::vector<uint8_t> Fill(int width, int height, uint8_t index)
{
	return std::vector<uint8_t>(size_t(width) * height, index);
}

class CompositeTest : public imagetest::ImageFixture
{
protected:
	void SetUp() override
	{
		ImageFixture::SetUp();
		CountingImage::TrueColorRequests = 0;
		InitSpecialColormaps(GPalette.GameColors);
	}
	void TearDown() override
	{
		textures.clear();
		R_DeinitColormaps();
		ImageFixture::TearDown();
	}

	// A part over a new picture; the textures live as long as the test.
	TexPartBuild Part(int width, int height, const std::vector<uint8_t>& pixels, int x = 0, int y = 0)
	{
		textures.push_back(std::make_unique<FImageTexture>(new CountingImage(width, height, pixels)));
		TexPartBuild part;
		part.TexImage = textures.back().get();
		part.OriginX = int16_t(x);
		part.OriginY = int16_t(y);
		return part;
	}

	static FMultiPatchTexture* Compose(int width, int height, std::initializer_list<TexPartBuild> list, bool complex = false)
	{
		TArray<TexPartBuild> parts;
		for (const TexPartBuild& part : list) parts.Push(part);
		return new FMultiPatchTexture(width, height, parts, complex, true);
	}

	static uint8_t At(const TArray<uint8_t>& pixels, int height, int x, int y) { return pixels[unsigned(x * height + y)]; }

	std::vector<std::unique_ptr<FImageTexture>> textures;
};

TEST_F(CompositeTest, PlainCopiesComposeInEightBitsAndIndexZeroIsTransparent)
{
	// The second part has a hole (index 0) in its top-left texel.
	std::vector<uint8_t> second = Fill(2, 2, 9);
	second[0] = 0;
	FMultiPatchTexture* image = Compose(4, 4, { Part(4, 4, Fill(4, 4, 5)), Part(2, 2, second, 1, 1) });
	EXPECT_TRUE(image->UsesGamePalette);
	const TArray<uint8_t> pixels = image->GetPalettedPixels(Conv_Normal);
	ASSERT_EQ(pixels.Size(), 16u);
	EXPECT_EQ(At(pixels, 4, 0, 0), 5);
	EXPECT_EQ(At(pixels, 4, 1, 1), 5) << "index 0 of the later part leaves the earlier texel";
	EXPECT_EQ(At(pixels, 4, 2, 1), 9);
	EXPECT_EQ(At(pixels, 4, 2, 2), 9);
	EXPECT_EQ(At(pixels, 4, 3, 3), 5);
	EXPECT_EQ(CountingImage::TrueColorRequests, 0) << "no true-colour bitmap for plain copies";

	TexPartBuild translucent = Part(2, 2, Fill(2, 2, 9));
	translucent.op = bBlend;
	translucent.Alpha = 32768;
	FMultiPatchTexture* blended = Compose(4, 4, { Part(4, 4, Fill(4, 4, 5)), translucent });
	blended->GetPalettedPixels(Conv_Normal);
	EXPECT_GT(CountingImage::TrueColorRequests, 0) << "style translucent composes in true colour";
}

TEST_F(CompositeTest, PartsAreClippedAndTurned)
{
	// Column x of the 8 x 8 patch holds index 10 + x.
	std::vector<uint8_t> columns;
	for (int x = 0; x < 8; x++)
	{
		for (int y = 0; y < 8; y++) columns.push_back(uint8_t(10 + x));
	}
	FMultiPatchTexture* clipped = Compose(8, 8, { Part(8, 8, columns, -4, -4) });
	const TArray<uint8_t> pixels = clipped->GetPalettedPixels(Conv_Normal);
	EXPECT_EQ(At(pixels, 8, 0, 0), 14) << "the patch's column 4 lands on column 0";
	EXPECT_EQ(At(pixels, 8, 3, 3), 17);
	EXPECT_EQ(At(pixels, 8, 4, 4), 0) << "nothing below and right of the clipped patch";

	// Mirrored: the patch's last column comes first.
	TexPartBuild mirrored = Part(8, 8, columns);
	mirrored.Rotate = 4;
	const TArray<uint8_t> flipped = Compose(8, 8, { mirrored })->GetPalettedPixels(Conv_Normal);
	EXPECT_EQ(At(flipped, 8, 0, 0), 17);
	EXPECT_EQ(At(flipped, 8, 7, 0), 10);
}

TEST_F(CompositeTest, PalettedRemapsOfParts)
{
	struct Case
	{
		const char* what;
		uint32_t blend;
		const uint8_t* map;
	};
	const Case cases[] = {
		{ "ice", 1, GPalette.IceTable.IndexMap },
		{ "desaturation level 1", 2, DesaturationMap(0) },
		{ "desaturation level 31", 32, DesaturationMap(30) },
		{ "special colormap 1", 34, SpecialColormaps[1].Colormap },
	};
	for (const Case& c : cases)
	{
		TexPartBuild part = Part(2, 2, Fill(2, 2, 77));
		part.Blend = c.blend;
		const TArray<uint8_t> pixels = Compose(2, 2, { part })->GetPalettedPixels(Conv_Normal);
		EXPECT_EQ(pixels[0], c.map[77]) << c.what;
	}
	EXPECT_EQ(CountingImage::TrueColorRequests, 0) << "blends that are maps stay in 8 bits";

	// A colour blend at alpha 255 multiplies each palette colour by it.
	TexPartBuild modulated = Part(1, 1, Fill(1, 1, 200));
	modulated.Blend = PalEntry(255, 255, 0, 0);
	const TArray<uint8_t> red = Compose(1, 1, { modulated })->GetPalettedPixels(Conv_Normal);
	const PalEntry source = GPalette.GameColors[200];
	EXPECT_EQ(red[0], paletteMatcher.PickColor(source.r, 0, 0));

	// A translation table applies its index map.
	FRemapTable table;
	table.MakeIdentity();
	table.IndexMap[77] = 3;
	TexPartBuild translated = Part(1, 1, Fill(1, 1, 77));
	translated.Translation = &table;
	EXPECT_EQ(Compose(1, 1, { translated })->GetPalettedPixels(Conv_Normal)[0], 3);
}

TEST_F(CompositeTest, TrueColourPathMatchesTheBitmapCopy)
{
	TexPartBuild iced = Part(2, 2, Fill(2, 2, 120));
	iced.Blend = uint32_t(PBM_IceRamp);
	FMultiPatchTexture* image = Compose(2, 2, { iced }, true);
	FBitmap composed(2, 2);
	EXPECT_EQ(image->CopyPixels(&composed, Conv_Normal), -1) << "translucency is never known";

	// The same part drawn straight through the ice blend.
	FBitmap expected(2, 2);
	FCopyInfo info;
	info.BlendMode = PBM_IceRamp;
	const uint8_t patch[4] = { 120, 120, 120, 120 };
	PalEntry palette[256];
	for (int i = 0; i < 256; i++)
	{
		palette[i] = GPalette.GameColors[i];
		palette[i].a = i == 0 ? 0 : 255;
	}
	expected.CopyPixelData(0, 0, patch, 2, 2, 2, 1, 0, palette, &info);
	EXPECT_EQ(memcmp(composed.GetPixels(), expected.GetPixels(), 16), 0);

	// The paletted form of a complex composite comes from those colours.
	BuildTransTable(GPalette.GameColors);
	const TArray<uint8_t> pixels = image->GetPalettedPixels(Conv_Normal);
	const uint8_t* bgra = expected.GetPixels();
	EXPECT_EQ(pixels[0], RGB256k[(bgra[2] >> 2) * 4096 + (bgra[1] >> 2) * 64 + (bgra[0] >> 2)]);
}

TEST_F(CompositeTest, RawUseAndPaletteFlags)
{
	TArray<TexPartBuild> one;
	one.Push(Part(4, 4, Fill(4, 4, 1), 0, 2));
	EXPECT_FALSE((new FMultiPatchTexture(4, 4, one, false, false))->AllowsRawUse())
		<< "a lone patch moved down in a directory";
	EXPECT_TRUE((new FMultiPatchTexture(4, 4, one, false, true))->AllowsRawUse()) << "but not in a TEXTURES lump";
	EXPECT_FALSE((new FMultiPatchTexture(4, 4, one, true, false))->UsesGamePalette) << "complex";
	EXPECT_TRUE((new FMultiPatchTexture(4, 4, TArray<TexPartBuild>(), false, false))->UsesGamePalette);
}

} // namespace
