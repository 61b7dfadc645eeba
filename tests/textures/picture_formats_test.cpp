// The picture formats with readers of their own: DDS, PCX, TGA, QOI and IMGO,
// from tiny files written here.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "image_test_support.h"
#include "support/print_capture.h"
#include "textures/image.h"

using namespace imagetest;
using testsupport::putLE16;
using testsupport::putLE32;

namespace
{

class PictureFormatTest : public ImageFixture
{
protected:
	FImageSource* Load(const std::vector<uint8_t>& data, const char* name = "PIC")
	{
		EXPECT_TRUE(Mount({ { name, data } }));
		return FImageSource::GetImage(Lump(name), false);
	}

	// The BGRA pixel (x, y) of the image's true-colour form.
	static std::vector<int> Pixel(const FBitmap& bitmap, int x, int y)
	{
		const uint8_t* p = bitmap.GetPixels() + y * bitmap.GetPitch() + x * 4;
		return { p[0], p[1], p[2], p[3] };
	}

	// Texel (x, y) of the 8-bit form.
	static int Texel(FImageSource* image, int conversion, int x, int y)
	{
		TArray<uint8_t> pixels = image->GetPalettedPixels(conversion);
		return pixels[unsigned(x * image->GetHeight() + y)];
	}
};

std::vector<int> BGRA(int b, int g, int r, int a)
{
	return { b, g, r, a };
}

// ---------------------------------------------------------------------------
// DDS

constexpr uint32_t DDSCaps = 0x1, DDSHeight = 0x2, DDSWidth = 0x4, DDSPitch = 0x8, DDSFormat = 0x1000,
				   DDSLinear = 0x80000;

struct DDSFile
{
	uint32_t width = 2, height = 2;
	uint32_t flags = DDSCaps | DDSHeight | DDSWidth | DDSFormat;
	uint32_t pitch = 0;
	uint32_t formatFlags = 0x40;
	const char* fourCC = "\0\0\0\0";
	uint32_t bitCount = 32;
	uint32_t masks[4] = { 0xFF0000, 0xFF00, 0xFF, 0 };
	std::vector<uint8_t> data;

	std::vector<uint8_t> Build() const
	{
		std::vector<uint8_t> out = { 'D', 'D', 'S', ' ' };
		putLE32(out, 124);
		putLE32(out, flags);
		putLE32(out, height);
		putLE32(out, width);
		putLE32(out, pitch);
		putLE32(out, 0);
		putLE32(out, 0);
		out.resize(76, 0);
		putLE32(out, 32);
		putLE32(out, formatFlags);
		out.insert(out.end(), fourCC, fourCC + 4);
		putLE32(out, bitCount);
		for (uint32_t mask : masks) putLE32(out, mask);
		out.resize(128, 0);
		out.insert(out.end(), data.begin(), data.end());
		return out;
	}
};

DDSFile Compressed(const char* fourCC, uint32_t width, uint32_t height, std::vector<uint8_t> blocks)
{
	DDSFile file;
	file.width = width;
	file.height = height;
	file.flags |= DDSLinear;
	file.formatFlags = 0x4;
	file.fourCC = fourCC;
	file.bitCount = 0;
	for (uint32_t& mask : file.masks) mask = 0;
	file.data = std::move(blocks);
	return file;
}

// A DXT1 block of two 5:6:5 colours, every pixel using code.
std::vector<uint8_t> DXT1Block(uint16_t c0, uint16_t c1, uint8_t codes)
{
	std::vector<uint8_t> block;
	putLE16(block, c0);
	putLE16(block, c1);
	for (int i = 0; i < 4; i++) block.push_back(codes);
	return block;
}

TEST_F(PictureFormatTest, DDSUncompressedRowsRunBottomUp)
{
	DDSFile file;
	file.formatFlags |= 0x1;
	file.masks[3] = 0xFF000000;
	// Stored first: blue then green; second: red then half-transparent white.
	const uint32_t pixels[4] = { 0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0x40FFFFFF };
	for (uint32_t pixel : pixels) putLE32(file.data, pixel);
	FImageSource* image = Load(file.Build());
	ASSERT_NE(image, nullptr);
	FBitmap bitmap = image->GetCachedBitmap(nullptr, Conv_Normal);
	EXPECT_EQ(Pixel(bitmap, 0, 1), BGRA(255, 0, 0, 255)) << "the first stored row is the bottom row";
	EXPECT_EQ(Pixel(bitmap, 1, 1), BGRA(0, 255, 0, 255));
	EXPECT_EQ(Pixel(bitmap, 0, 0), BGRA(0, 0, 255, 255));
	EXPECT_EQ(Pixel(bitmap, 1, 0), BGRA(255, 255, 255, 0x40));
	EXPECT_EQ(Texel(image, Conv_Normal, 1, 0), 0) << "below the alpha gate";
	EXPECT_EQ(Texel(image, Conv_Normal, 0, 0), RGBToPaletteIndex(255, 0, 0, 255, false));
	EXPECT_TRUE(image->IsMasked());
}

TEST_F(PictureFormatTest, DDS24BitWithoutAlphaMaskIsOpaque)
{
	DDSFile file;
	file.width = 1;
	file.height = 1;
	file.bitCount = 24;
	file.masks[3] = 0xFF000000;  // ignored without the alpha-pixels flag
	file.data = { 0x10, 0x20, 0x30, 0 };
	FImageSource* image = Load(file.Build());
	ASSERT_NE(image, nullptr);
	FBitmap bitmap = image->GetCachedBitmap(nullptr, Conv_Normal);
	EXPECT_EQ(Pixel(bitmap, 0, 0), BGRA(0x10, 0x20, 0x30, 255));
	EXPECT_EQ(Texel(image, Conv_Normal, 0, 0), RGBToPaletteIndex(0x30, 0x20, 0x10, 255, false));
	EXPECT_FALSE(image->IsMasked());
}

TEST_F(PictureFormatTest, DDSDXT1FourthColourIsTransparentWhenColour0IsNotAbove1)
{
	// Codes 3 in every pixel: transparent black, in BGRA mode too.
	FImageSource* image = Load(Compressed("DXT1", 4, 4, DXT1Block(0x001F, 0xF800, 0xFF)).Build());
	ASSERT_NE(image, nullptr);
	EXPECT_FALSE(image->IsMasked());
	FBitmap bitmap = image->GetCachedBitmap(nullptr, Conv_Normal);
	EXPECT_EQ(Pixel(bitmap, 2, 3), BGRA(0, 0, 0, 0));
	EXPECT_TRUE(image->IsMasked()) << "set by the BGRA decode";

	Unmount();
	// Colour 0 above colour 1: code 3 is a third of the way, opaque.
	image = Load(Compressed("DXT1", 4, 4, DXT1Block(0xF800, 0x001F, 0xFF)).Build());
	ASSERT_NE(image, nullptr);
	bitmap = image->GetCachedBitmap(nullptr, Conv_Normal);
	EXPECT_EQ(Pixel(bitmap, 0, 0), BGRA(170, 0, 85, 255));
	EXPECT_FALSE(image->IsMasked());
}

TEST_F(PictureFormatTest, DDSBlocksOverTheEdgeStayInside)
{
	// 6 x 6 needs 2 x 2 blocks; pixels beyond the picture are dropped.
	std::vector<uint8_t> dxt1;
	for (int i = 0; i < 4; i++)
	{
		const std::vector<uint8_t> block = DXT1Block(uint16_t(0xF800 >> i), 0, 0);
		dxt1.insert(dxt1.end(), block.begin(), block.end());
	}
	FImageSource* image = Load(Compressed("DXT1", 6, 6, dxt1).Build());
	ASSERT_NE(image, nullptr);
	FBitmap bitmap = image->GetCachedBitmap(nullptr, Conv_Normal);
	EXPECT_EQ(Pixel(bitmap, 5, 5)[3], 255);
	EXPECT_EQ(Pixel(bitmap, 5, 5), Pixel(bitmap, 4, 4));
	EXPECT_NE(Pixel(bitmap, 5, 5), Pixel(bitmap, 0, 0));
	EXPECT_EQ(image->GetPalettedPixels(Conv_Normal).Size(), 36u);

	Unmount();
	std::vector<uint8_t> dxt5;
	for (int i = 0; i < 4; i++)
	{
		const std::vector<uint8_t> alpha = { 255, 0, 0, 0, 0, 0, 0, 0 };
		dxt5.insert(dxt5.end(), alpha.begin(), alpha.end());
		const std::vector<uint8_t> block = DXT1Block(0x07E0, 0, 0);
		dxt5.insert(dxt5.end(), block.begin(), block.end());
	}
	image = Load(Compressed("DXT5", 6, 6, dxt5).Build());
	ASSERT_NE(image, nullptr);
	bitmap = image->GetCachedBitmap(nullptr, Conv_Normal);
	EXPECT_EQ(Pixel(bitmap, 5, 5), BGRA(0, 255, 0, 255));
	EXPECT_EQ(Texel(image, Conv_Normal, 5, 5), RGBToPaletteIndex(0, 255, 0, 255, false));
}

// A DXT3 or DXT5 block: 8 alpha bytes, then a colour block of one colour.
std::vector<uint8_t> AlphaBlock(std::vector<uint8_t> alpha)
{
	const std::vector<uint8_t> colour = DXT1Block(0xFFFF, 0xFFFF, 0);
	alpha.insert(alpha.end(), colour.begin(), colour.end());
	return alpha;
}

TEST_F(PictureFormatTest, DDSDXT2DecodesLikeDXT3)
{
	// Pixel k of each row has alpha nibble k * 5.
	const std::vector<uint8_t> block = AlphaBlock({ 0x50, 0xFA, 0x50, 0xFA, 0x50, 0xFA, 0x50, 0xFA });
	FImageSource* dxt3 = Load(Compressed("DXT3", 4, 4, block).Build());
	ASSERT_NE(dxt3, nullptr);
	FBitmap three = dxt3->GetCachedBitmap(nullptr, Conv_Normal);
	const TArray<uint8_t> threeTexels = dxt3->GetPalettedPixels(Conv_Luminance);
	EXPECT_EQ(Pixel(three, 3, 0), BGRA(255, 255, 255, 255));
	EXPECT_EQ(Pixel(three, 1, 2), BGRA(255, 255, 255, 85));
	EXPECT_EQ(threeTexels[1 * 4 + 2], 5 * 255 / 15);

	Unmount();
	FImageSource* dxt2 = Load(Compressed("DXT2", 4, 4, block).Build());
	ASSERT_NE(dxt2, nullptr);
	FBitmap two = dxt2->GetCachedBitmap(nullptr, Conv_Normal);
	EXPECT_EQ(memcmp(two.GetPixels(), three.GetPixels(), 64), 0);
	const TArray<uint8_t> twoTexels = dxt2->GetPalettedPixels(Conv_Luminance);
	ASSERT_EQ(twoTexels.Size(), threeTexels.Size());
	EXPECT_EQ(memcmp(twoTexels.Data(), threeTexels.Data(), twoTexels.Size()), 0);
}

TEST_F(PictureFormatTest, DDSDXT5AlphaTables)
{
	// Codes: pixel 0 code 6, pixel 1 code 7, pixel 2 code 2, pixel 3 code 0.
	const uint32_t codes = 6 | (7 << 3) | (2 << 6);
	struct Case
	{
		uint8_t a0, a1;
		std::vector<int> alphas;
	} cases[] = {
		// Equal endpoints: six values with the fixed 0 and 255.
		{ 100, 100, { 0, 255, 100, 100 } },
		{ 40, 200, { 0, 255, (4 * 40 + 200 + 2) / 5, 40 } },
		// Alpha 0 above alpha 1: eight values.
		{ 200, 40, { (2 * 200 + 5 * 40 + 3) / 7, (200 + 6 * 40 + 3) / 7, (6 * 200 + 40 + 3) / 7, 200 } },
	};
	for (const Case& test : cases)
	{
		const std::vector<uint8_t> alpha = { test.a0, test.a1, uint8_t(codes), uint8_t(codes >> 8), uint8_t(codes >> 16),
			0, 0, 0 };
		FImageSource* image = Load(Compressed("DXT5", 4, 4, AlphaBlock(alpha)).Build());
		ASSERT_NE(image, nullptr);
		FBitmap bitmap = image->GetCachedBitmap(nullptr, Conv_Normal);
		for (int x = 0; x < 4; x++)
		{
			EXPECT_EQ(Pixel(bitmap, x, 0)[3], test.alphas[size_t(x)]) << int(test.a0) << " " << int(test.a1) << " " << x;
		}
		Unmount();
	}
}

TEST_F(PictureFormatTest, DDSProbeRefusesBadHeaders)
{
	PrintCapture printed;
	DDSFile narrowPitch;
	narrowPitch.flags |= DDSPitch;
	narrowPitch.pitch = 7;  // 2 pixels of 4 bytes need 8
	narrowPitch.data.resize(32);
	EXPECT_EQ(Load(narrowPitch.Build()), nullptr) << "pitch below width x bytes per pixel";
	Unmount();

	// A pitch of gigabytes: the first row is read, the rest skipped.
	DDSFile widePitch;
	widePitch.flags |= DDSPitch;
	widePitch.pitch = 0xFFFFFFF0u;
	widePitch.data = { 1, 2, 3, 255, 4, 5, 6, 255 };
	FImageSource* pitched = Load(widePitch.Build());
	ASSERT_NE(pitched, nullptr);
	FBitmap pitchedBitmap = pitched->GetCachedBitmap(nullptr, Conv_Normal);
	EXPECT_EQ(Pixel(pitchedBitmap, 1, 1), BGRA(4, 5, 6, 255));
	EXPECT_EQ(Pixel(pitchedBitmap, 1, 0), BGRA(0, 0, 0, 255));
	Unmount();

	DDSFile wide;
	wide.width = 70000;
	EXPECT_EQ(Load(wide.Build()), nullptr) << "width beyond the size rule";
	Unmount();

	DDSFile noLinearSize = Compressed("DXT1", 4, 4, DXT1Block(0, 0, 0));
	noLinearSize.flags &= ~DDSLinear;
	EXPECT_EQ(Load(noLinearSize.Build()), nullptr);
	Unmount();

	DDSFile truncated = Compressed("DXT5", 8, 8, AlphaBlock({ 255, 0, 0, 0, 0, 0, 0, 0 }));
	FImageSource* image = Load(truncated.Build());
	ASSERT_NE(image, nullptr) << "a short pixel part is decoded as far as it goes";
	FBitmap bitmap = image->GetCachedBitmap(nullptr, Conv_Normal);
	EXPECT_EQ(Pixel(bitmap, 0, 0), BGRA(255, 255, 255, 255));
	EXPECT_EQ(Pixel(bitmap, 7, 7)[3], 0);
}

// ---------------------------------------------------------------------------
// PCX

struct PCXFile
{
	int width = 2, height = 2, bits = 8, planes = 1, bytesPerLine = 2;
	uint8_t palette16[48] = {};
	std::vector<uint8_t> data;
	std::vector<uint8_t> palette256;

	std::vector<uint8_t> Build() const
	{
		std::vector<uint8_t> out = { 10, 5, 1, uint8_t(bits) };
		putLE16(out, 0);
		putLE16(out, 0);
		putLE16(out, uint16_t(width - 1));
		putLE16(out, uint16_t(height - 1));
		putLE16(out, 72);
		putLE16(out, 72);
		out.insert(out.end(), palette16, palette16 + 48);
		out.push_back(0);
		out.push_back(uint8_t(planes));
		putLE16(out, uint16_t(bytesPerLine));
		putLE16(out, 1);
		out.resize(128, 0);
		out.insert(out.end(), data.begin(), data.end());
		if (!palette256.empty())
		{
			out.push_back(12);
			out.insert(out.end(), palette256.begin(), palette256.end());
		}
		return out;
	}
};

std::vector<uint8_t> Palette256()
{
	std::vector<uint8_t> colors;
	for (int i = 0; i < 256; i++)
	{
		colors.push_back(uint8_t(i));
		colors.push_back(uint8_t(i * 3));
		colors.push_back(uint8_t(255 - i));
	}
	return colors;
}

TEST_F(PictureFormatTest, PCXPlanarPixelsAddTheirPlaneBits)
{
	PCXFile file;
	file.width = 8;
	file.height = 1;
	file.bits = 1;
	file.planes = 4;
	file.bytesPerLine = 1;
	for (int i = 0; i < 48; i++) file.palette16[i] = uint8_t(i * 5);
	// Pixel 0 is in planes 0, 1 and 3 (11); pixel 1 in plane 2 (4).
	file.data = { 0x80, 0x80, 0x40, 0x80 };
	FImageSource* image = Load(file.Build());
	ASSERT_NE(image, nullptr);
	FBitmap bitmap = image->GetCachedBitmap(nullptr, Conv_Normal);
	EXPECT_EQ(Pixel(bitmap, 0, 0), BGRA(11 * 15 + 10, 11 * 15 + 5, 11 * 15, 255));
	EXPECT_EQ(Pixel(bitmap, 1, 0), BGRA(4 * 15 + 10, 4 * 15 + 5, 4 * 15, 255));
	EXPECT_EQ(Pixel(bitmap, 2, 0), BGRA(10, 5, 0, 255));
	EXPECT_EQ(Texel(image, Conv_Luminance, 0, 0), (165 * 77 + 170 * 143 + 175 * 37) >> 8);
}

TEST_F(PictureFormatTest, PCXOddWidthDropsThePadOfEachRow)
{
	PCXFile file;
	file.width = 3;
	file.bytesPerLine = 4;
	file.data = { 1, 2, 3, 99, 4, 5, 6, 99 };
	file.palette256 = Palette256();
	FImageSource* image = Load(file.Build());
	ASSERT_NE(image, nullptr);
	FBitmap bitmap = image->GetCachedBitmap(nullptr, Conv_Normal);
	EXPECT_EQ(Pixel(bitmap, 2, 0), BGRA(255 - 3, 9, 3, 255));
	EXPECT_EQ(Pixel(bitmap, 0, 1), BGRA(255 - 4, 12, 4, 255)) << "rows stay aligned";
	EXPECT_EQ(Texel(image, Conv_Normal, 2, 1), paletteMatcher.PickColor(6, 18, 249));

	Unmount();
	file.bytesPerLine = 3;
	EXPECT_EQ(Load(file.Build()), nullptr) << "8-bit rows need the even byte count";
}

TEST_F(PictureFormatTest, PCXRunsCarryAcrossRows)
{
	PCXFile file;
	// A run of three 5s covers row 0 and the start of row 1; 0xC1 is a run
	// of one.
	file.data = { 0xC3, 5, 0xC1, 7 };
	file.palette256 = Palette256();
	FImageSource* image = Load(file.Build());
	ASSERT_NE(image, nullptr);
	const TArray<uint8_t> texels = image->GetPalettedPixels(Conv_Luminance);
	const int five = (5 * 77 + 15 * 143 + 250 * 37) >> 8, seven = (7 * 77 + 21 * 143 + 248 * 37) >> 8;
	EXPECT_EQ(texels[0], five);
	EXPECT_EQ(texels[2], five);
	EXPECT_EQ(texels[1], five) << "row 1 starts with the run's last 5";
	EXPECT_EQ(texels[3], seven);
}

TEST_F(PictureFormatTest, PCXCutOffMidRowDecodesItsData)
{
	PCXFile file;
	file.width = 4;
	file.height = 3;
	file.bytesPerLine = 4;
	file.bits = 8;
	file.data = { 1, 2, 3, 4, 5, 0xC9 };  // the last run has no value byte
	FImageSource* image = Load(file.Build());
	ASSERT_NE(image, nullptr);
	const TArray<uint8_t> luminance = image->GetPalettedPixels(Conv_Normal);
	EXPECT_EQ(luminance.Size(), 12u);
	FBitmap bitmap = image->GetCachedBitmap(nullptr, Conv_Normal);
	EXPECT_EQ(bitmap.GetWidth(), 4);

	Unmount();
	PCXFile huge;
	huge.width = 65536;
	huge.bytesPerLine = 65536 & 0xFFFF;
	huge.bits = 1;
	EXPECT_EQ(Load(huge.Build()), nullptr);
}

// ---------------------------------------------------------------------------
// TGA

struct TGAFile
{
	uint8_t idLength = 0, mapType = 0, imageType = 2;
	uint16_t mapStart = 0, mapLength = 0;
	uint8_t mapEntrySize = 0;
	uint16_t width = 1, height = 1;
	uint8_t bits = 24, descriptor = 0;
	std::vector<uint8_t> map, data;

	std::vector<uint8_t> Build() const
	{
		std::vector<uint8_t> out = { idLength, mapType, imageType };
		putLE16(out, mapStart);
		putLE16(out, mapLength);
		out.push_back(mapEntrySize);
		putLE16(out, 0);
		putLE16(out, 0);
		putLE16(out, width);
		putLE16(out, height);
		out.push_back(bits);
		out.push_back(descriptor);
		out.resize(out.size() + idLength, 'i');
		out.insert(out.end(), map.begin(), map.end());
		out.insert(out.end(), data.begin(), data.end());
		return out;
	}
};

TEST_F(PictureFormatTest, TGABottomUpRowsDecodeUpright)
{
	TGAFile file;
	file.height = 2;
	file.data = { 1, 2, 3, 4, 5, 6 };
	FImageSource* image = Load(file.Build());
	ASSERT_NE(image, nullptr);
	FBitmap bitmap = image->GetCachedBitmap(nullptr, Conv_Normal);
	EXPECT_EQ(Pixel(bitmap, 0, 0), BGRA(4, 5, 6, 255)) << "the last stored row is the top one";
	EXPECT_EQ(Pixel(bitmap, 0, 1), BGRA(1, 2, 3, 255));

	Unmount();
	file.descriptor = 0x20;
	image = Load(file.Build());
	ASSERT_NE(image, nullptr);
	bitmap = image->GetCachedBitmap(nullptr, Conv_Normal);
	EXPECT_EQ(Pixel(bitmap, 0, 0), BGRA(1, 2, 3, 255));

	Unmount();
	file.descriptor = 0x10;
	EXPECT_EQ(Load(file.Build()), nullptr) << "right-to-left is refused";
}

TEST_F(PictureFormatTest, TGASixteenBitColours)
{
	// 15-bit pixels take two bytes each: red, then blue.
	TGAFile file;
	file.width = 2;
	file.bits = 15;
	file.data = { 0x00, 0x7C, 0x1F, 0x00 };
	FImageSource* image = Load(file.Build());
	ASSERT_NE(image, nullptr);
	FBitmap bitmap = image->GetCachedBitmap(nullptr, Conv_Normal);
	EXPECT_EQ(Pixel(bitmap, 0, 0), BGRA(0, 0, 248, 255));
	EXPECT_EQ(Pixel(bitmap, 1, 0), BGRA(248, 0, 0, 255));
	EXPECT_EQ(Texel(image, Conv_Normal, 0, 0), RGBToPaletteIndex(248, 0, 0, 255, false));

	// A 16-bit colour-map entry 0x7C00 is pure red, in both forms.
	Unmount();
	TGAFile mapped;
	mapped.mapType = 1;
	mapped.imageType = 1;
	mapped.mapLength = 1;
	mapped.mapEntrySize = 16;
	mapped.bits = 8;
	mapped.map = { 0x00, 0x7C };
	mapped.data = { 0 };
	image = Load(mapped.Build());
	ASSERT_NE(image, nullptr);
	bitmap = image->GetCachedBitmap(nullptr, Conv_Normal);
	EXPECT_EQ(Pixel(bitmap, 0, 0), BGRA(0, 0, 248, 255));
	EXPECT_EQ(Texel(image, Conv_Normal, 0, 0), paletteMatcher.PickColor(248, 0, 0));
}

TEST_F(PictureFormatTest, TGAMaskedOnlyForAlphaPixelsOrAColourMappedAlphaMap)
{
	struct Case
	{
		uint8_t imageType, bits, mapEntrySize, descriptor;
		bool masked;
	} cases[] = {
		{ 1, 8, 32, 8, true },
		{ 9, 8, 32, 8, false },
		{ 2, 32, 0, 8, true },
		{ 2, 32, 0, 0, false },
		{ 2, 24, 0, 8, false },
	};
	for (const Case& test : cases)
	{
		TGAFile file;
		file.imageType = test.imageType;
		file.bits = test.bits;
		file.descriptor = test.descriptor;
		if (test.mapEntrySize != 0)
		{
			file.mapType = 1;
			file.mapLength = 1;
			file.mapEntrySize = test.mapEntrySize;
			file.map = { 1, 2, 3, 128 };
		}
		file.data = { 1, 0, 0, 0 };
		if (test.imageType == 9) file.data = { 0, 0 };
		FImageSource* image = Load(file.Build());
		ASSERT_NE(image, nullptr) << int(test.imageType);
		EXPECT_EQ(image->IsMasked(), test.masked) << int(test.imageType) << " " << int(test.bits);
		Unmount();
	}
}

TEST_F(PictureFormatTest, TGAPixelsFollowTheWholeColourMap)
{
	// A map that starts above index 255 is not used, but its bytes are
	// still skipped; so is a map of an unusual entry size.
	for (uint8_t entrySize : { uint8_t(24), uint8_t(20) })
	{
		TGAFile file;
		file.mapType = 1;
		file.mapStart = 300;
		file.mapLength = 2;
		file.mapEntrySize = entrySize;
		file.map.assign(size_t(2 * ((entrySize + 7) / 8)), 0xEE);
		file.idLength = 3;
		file.data = { 10, 20, 30 };
		FImageSource* image = Load(file.Build());
		ASSERT_NE(image, nullptr);
		FBitmap bitmap = image->GetCachedBitmap(nullptr, Conv_Normal);
		EXPECT_EQ(Pixel(bitmap, 0, 0), BGRA(10, 20, 30, 255)) << int(entrySize);
		Unmount();
	}

	// Entries 250 to 300: those up to 255 are kept.
	TGAFile partial;
	partial.mapType = 1;
	partial.imageType = 1;
	partial.mapStart = 250;
	partial.mapLength = 51;
	partial.mapEntrySize = 24;
	for (int i = 0; i < 51; i++)
	{
		partial.map.push_back(uint8_t(i));
		partial.map.push_back(0);
		partial.map.push_back(0);
	}
	partial.width = 2;
	partial.bits = 8;
	partial.data = { 255, 249 };
	FImageSource* image = Load(partial.Build());
	ASSERT_NE(image, nullptr);
	FBitmap bitmap = image->GetCachedBitmap(nullptr, Conv_Normal);
	EXPECT_EQ(Pixel(bitmap, 0, 0), BGRA(5, 0, 0, 255));
	EXPECT_EQ(Pixel(bitmap, 1, 0), BGRA(0, 0, 0, 0)) << "an entry the map does not hold";
}

TEST_F(PictureFormatTest, TGARunLengthDataCutOffMidRow)
{
	TGAFile file;
	file.imageType = 10;
	file.width = 4;
	file.height = 2;
	file.descriptor = 0x20;
	// A run of 3, a raw packet of 2 whose second pixel is cut off.
	file.data = { 0x82, 1, 2, 3, 0x01, 4, 5, 6, 7 };
	FImageSource* image = Load(file.Build());
	ASSERT_NE(image, nullptr);
	FBitmap bitmap = image->GetCachedBitmap(nullptr, Conv_Normal);
	EXPECT_EQ(Pixel(bitmap, 2, 0), BGRA(1, 2, 3, 255));
	EXPECT_EQ(Pixel(bitmap, 3, 0), BGRA(4, 5, 6, 255));
	EXPECT_EQ(Pixel(bitmap, 0, 1), BGRA(7, 0, 0, 255)) << "the part of a pixel that is there";
	EXPECT_EQ(Pixel(bitmap, 3, 1), BGRA(0, 0, 0, 255));
	EXPECT_EQ(image->GetPalettedPixels(Conv_Normal).Size(), 8u);
}

// ---------------------------------------------------------------------------
// QOI

std::vector<uint8_t> QOI(uint32_t width, uint32_t height, uint8_t channels, std::vector<uint8_t> ops)
{
	std::vector<uint8_t> out = { 'q', 'o', 'i', 'f' };
	for (uint32_t value : { width, height })
	{
		for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(value >> shift));
	}
	out.push_back(channels);
	out.push_back(0);
	out.insert(out.end(), ops.begin(), ops.end());
	const uint8_t end[8] = { 0, 0, 0, 0, 0, 0, 0, 1 };
	out.insert(out.end(), end, end + 8);
	return out;
}

TEST_F(PictureFormatTest, QOIRunsAndWidth)
{
	// The width bytes 00 00 00 40 mean 64; 0xFD repeats the pixel 62 times.
	std::vector<uint8_t> ops = { 0xFE, 10, 20, 30, 0xFD, 0xFE, 40, 50, 60 };
	FImageSource* image = Load(QOI(64, 1, 3, ops));
	ASSERT_NE(image, nullptr);
	EXPECT_EQ(image->GetWidth(), 64);
	FBitmap bitmap = image->GetCachedBitmap(nullptr, Conv_Normal);
	EXPECT_EQ(Pixel(bitmap, 62, 0), BGRA(30, 20, 10, 255));
	EXPECT_EQ(Pixel(bitmap, 63, 0), BGRA(60, 50, 40, 255));

	Unmount();
	// 0xC0 writes the pixel once.
	image = Load(QOI(3, 1, 3, { 0xFE, 10, 20, 30, 0xC0, 0xFE, 40, 50, 60 }));
	ASSERT_NE(image, nullptr);
	bitmap = image->GetCachedBitmap(nullptr, Conv_Normal);
	EXPECT_EQ(Pixel(bitmap, 1, 0), BGRA(30, 20, 10, 255));
	EXPECT_EQ(Pixel(bitmap, 2, 0), BGRA(60, 50, 40, 255));
}

TEST_F(PictureFormatTest, QOIDifferenceLumaAndIndexOps)
{
	// From (0, 0, 0): diff (+1, 0, -1), luma (d 4: g +4, r and b +4), then the
	// index entry of the first pixel.
	FImageSource* image = Load(QOI(3, 1, 3, { 0x79, 0xA4, 0x88, 0x31 }));
	ASSERT_NE(image, nullptr);
	FBitmap bitmap = image->GetCachedBitmap(nullptr, Conv_Normal);
	EXPECT_EQ(Pixel(bitmap, 0, 0), BGRA(255, 0, 1, 255));
	EXPECT_EQ(Pixel(bitmap, 1, 0), BGRA(3, 4, 5, 255));
	EXPECT_EQ(Pixel(bitmap, 2, 0), BGRA(255, 0, 1, 255));
}

TEST_F(PictureFormatTest, QOIChannelsAlphaAndEarlyEnd)
{
	FImageSource* image = Load(QOI(2, 1, 3, { 0xFE, 1, 2, 3 }));
	ASSERT_NE(image, nullptr);
	EXPECT_FALSE(image->IsMasked());
	EXPECT_EQ(image->GetTranslucency(), 0);
	FBitmap bitmap = image->GetCachedBitmap(nullptr, Conv_Normal);
	EXPECT_EQ(Pixel(bitmap, 1, 0), BGRA(3, 2, 1, 255)) << "a stream that ends early repeats its last pixel";

	Unmount();
	image = Load(QOI(2, 1, 4, { 0xFF, 200, 100, 50, 100, 0xFF, 200, 100, 50, 128 }));
	ASSERT_NE(image, nullptr);
	EXPECT_TRUE(image->IsMasked());
	EXPECT_EQ(Texel(image, Conv_Normal, 0, 0), 0) << "alpha 100 is transparent";
	EXPECT_EQ(Texel(image, Conv_Normal, 1, 0), RGBToPaletteIndex(200, 100, 50, 255, false));
	EXPECT_EQ(Texel(image, Conv_Luminance, 1, 0), (200 * 77 + 100 * 143 + 50 * 37) >> 8);
}

TEST_F(PictureFormatTest, QOIProbeRefusesHugeAndMalformedHeaders)
{
	PrintCapture printed;
	std::vector<uint8_t> tooShort = QOI(1, 1, 3, {});
	tooShort.resize(21);
	const std::vector<std::vector<uint8_t>> refused = {
		QOI(0x7FFFFFFF, 1, 4, { 0xFE, 1, 2, 3 }),
		QOI(0, 1, 4, { 0xFE, 1, 2, 3 }),
		QOI(1, 1, 5, { 0xFE, 1, 2, 3 }),
		tooShort,
	};
	for (const auto& file : refused)
	{
		EXPECT_EQ(Load(file), nullptr);
		Unmount();
	}
}

// ---------------------------------------------------------------------------
// IMGO

std::vector<uint8_t> IMGO(int width, int height, uint8_t compression, const std::vector<uint8_t>& data, size_t length = 0)
{
	std::vector<uint8_t> out = { 'I', 'M', 'G', 'O' };
	putLE16(out, uint16_t(width));
	putLE16(out, uint16_t(height));
	putLE16(out, uint16_t(-3));
	putLE16(out, 7);
	out.push_back(compression);
	out.resize(24, 0);
	out.insert(out.end(), data.begin(), data.end());
	if (length > out.size()) out.resize(length, 0);
	return out;
}

TEST_F(PictureFormatTest, IMGOUnknownLumpIsAnAlphaMask)
{
	// 1728 bytes like a known lump, but another digest.
	std::vector<uint8_t> raw;
	for (int i = 0; i < 1704; i++) raw.push_back(uint8_t(i));
	FImageSource* image = Load(IMGO(24, 71, 0, raw));
	ASSERT_NE(image, nullptr);
	EXPECT_FALSE(image->UsesGamePalette);
	EXPECT_EQ(image->GetLeftOffset(), -3);
	EXPECT_EQ(image->GetTopOffset(), 7);
	EXPECT_EQ(Texel(image, Conv_Luminance, 5, 1), 24 + 5) << "grey levels stay as they are";
	FBitmap bitmap = image->GetCachedBitmap(nullptr, Conv_Normal);
	const std::vector<int> pixel = Pixel(bitmap, 5, 1);
	EXPECT_TRUE(pixel[0] == pixel[1] && pixel[1] == pixel[2] && pixel[3] == 255) << "drawn as a grey level";
}

TEST_F(PictureFormatTest, IMGORunLengthCodes)
{
	// Two literals, a no-op, a run of 3, then a run that passes the last
	// pixel and stops there.
	FImageSource* image = Load(IMGO(3, 3, 1, { 0x01, 10, 20, 0x80, 0xFE, 30, 0x81, 40 }));
	ASSERT_NE(image, nullptr);
	const TArray<uint8_t> texels = image->GetPalettedPixels(Conv_Luminance);
	const std::vector<int> rows = { 10, 20, 30, 30, 30, 40, 40, 40, 40 };
	for (int i = 0; i < 9; i++)
	{
		EXPECT_EQ(texels[unsigned((i % 3) * 3 + i / 3)], rows[size_t(i)]) << i;
	}
}

} // namespace
