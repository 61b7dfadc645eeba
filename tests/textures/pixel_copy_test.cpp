#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "support/print_capture.h"
#include "textures/bitmap.h"
#include "textures/special_colormaps.h"

namespace
{

using Pixel = std::array<uint8_t, 4>; // blue, green, red, alpha

Pixel At(const FBitmap& bitmap, int x, int y)
{
	const uint8_t* p = bitmap.GetPixels() + y * bitmap.GetPitch() + x * 4;
	return {p[0], p[1], p[2], p[3]};
}

void Fill(FBitmap& bitmap, Pixel value)
{
	for (int y = 0; y < bitmap.GetHeight(); y++)
	{
		for (int x = 0; x < bitmap.GetWidth(); x++)
		{
			memcpy(bitmap.GetPixels() + y * bitmap.GetPitch() + x * 4, value.data(), 4);
		}
	}
}

// One cRGBA source pixel over one destination pixel.
Pixel CopyOne(Pixel destination, std::array<uint8_t, 4> sourceRGBA, const FCopyInfo& info)
{
	FBitmap bitmap(1, 1);
	Fill(bitmap, destination);
	bitmap.CopyPixelDataRGB(0, 0, sourceRGBA.data(), 1, 1, 4, 4, 0, cRGBA, &info);
	return At(bitmap, 0, 0);
}

FCopyInfo Operation(int op, int alpha = 65536)
{
	FCopyInfo info;
	info.Operation = op;
	info.Alpha = alpha;
	info.InverseAlpha = 65536 - alpha;
	return info;
}

TEST(PixelCopy, OperationsCombineSourceAndDestination)
{
	struct Case
	{
		const char* what;
		int op;
		int alpha;
		Pixel destination;
		std::array<uint8_t, 4> source; // r, g, b, a
		Pixel expected;
	};
	const Case cases[] = {
		{"add saturates", bAdd, 65536, {200, 200, 200, 255}, {100, 100, 100, 255}, {255, 255, 255, 255}},
		{"add weighs the source", bAdd, 32768, {10, 10, 10, 255}, {100, 100, 100, 255}, {60, 60, 60, 255}},
		{"subtract stops at 0", bSubtract, 65536, {50, 50, 50, 255}, {100, 100, 100, 255}, {0, 0, 0, 255}},
		{"subtract", bSubtract, 65536, {150, 150, 150, 255}, {100, 100, 100, 255}, {50, 50, 50, 255}},
		{"reverse subtract stops at 0", bReverseSubtract, 65536, {100, 100, 100, 255}, {50, 50, 50, 255}, {0, 0, 0, 255}},
		{"reverse subtract", bReverseSubtract, 65536, {50, 50, 50, 255}, {100, 100, 100, 255}, {50, 50, 50, 255}},
		{"blend halves", bBlend, 32768, {0, 0, 200, 255}, {100, 0, 0, 128}, {0, 0, 150, 128}},
		{"modulate", bModulate, 65536, {255, 128, 0, 255}, {0, 128, 255, 255}, {255, 64, 0, 255}},
		{"copy alpha mixes by source alpha and takes it", bCopyAlpha, 65536, {0, 0, 0, 255}, {255, 255, 255, 51},
			{51, 51, 51, 51}},
		{"overlay keeps the larger alpha", bOverlay, 65536, {0, 0, 0, 200}, {255, 255, 255, 51}, {51, 51, 51, 200}},
		{"overlay takes a larger source alpha", bOverlay, 65536, {0, 0, 0, 10}, {255, 255, 255, 51}, {51, 51, 51, 51}},
		{"copy new alpha scales alpha", bCopyNewAlpha, 32768, {0, 0, 0, 0}, {1, 2, 3, 200}, {3, 2, 1, 100}},
		{"copy", bCopy, 65536, {9, 9, 9, 9}, {1, 2, 3, 4}, {3, 2, 1, 4}},
		{"copy skips alpha 0", bCopy, 65536, {9, 9, 9, 9}, {1, 2, 3, 0}, {9, 9, 9, 9}},
		{"add skips alpha 0", bAdd, 65536, {9, 9, 9, 9}, {1, 2, 3, 0}, {9, 9, 9, 9}},
		{"overwrite writes alpha 0", bOverwrite, 65536, {9, 9, 9, 9}, {1, 2, 3, 0}, {3, 2, 1, 0}},
	};
	for (const Case& c : cases)
	{
		EXPECT_EQ(CopyOne(c.destination, c.source, Operation(c.op, c.alpha)), c.expected) << c.what;
	}
}

// Rows are read and written in runs of a few hundred pixels; a long row
// must come out whole, every pixel from its own source pixel, with the
// transparent ones skipped wherever they fall.
TEST(PixelCopy, LongRowsCopyEveryPixel)
{
	const int width = 1000;
	std::vector<uint8_t> source(size_t(width) * 4);
	for (int i = 0; i < width; i++)
	{
		source[i * 4 + 0] = uint8_t(i);
		source[i * 4 + 1] = uint8_t(i / 4);
		source[i * 4 + 2] = uint8_t(255 - i % 256);
		source[i * 4 + 3] = i % 7 == 0 ? 0 : 255;
	}
	FBitmap bitmap(width, 1);
	Fill(bitmap, {1, 2, 3, 4});
	FCopyInfo info = Operation(bCopy);
	bitmap.CopyPixelDataRGB(0, 0, source.data(), width, 1, 4, width * 4, 0, cRGBA, &info);
	for (int i = 0; i < width; i++)
	{
		const Pixel expected = i % 7 == 0 ? Pixel{1, 2, 3, 4} : Pixel{uint8_t(255 - i % 256), uint8_t(i / 4), uint8_t(i), 255};
		ASSERT_EQ(At(bitmap, i, 0), expected) << "pixel " << i;
	}
}

TEST(PixelCopy, TransparentColourOfRGBT)
{
	const uint8_t key[3] = {255, 0, 255};
	for (int op : {bCopy, bOverwrite})
	{
		FBitmap bitmap(1, 1);
		Fill(bitmap, {7, 7, 7, 7});
		FCopyInfo info = Operation(op);
		bitmap.CopyPixelDataRGB(0, 0, key, 1, 1, 3, 3, 0, cRGBT, &info, 255, 0, 255);
		const Pixel expected = op == bCopy ? Pixel{7, 7, 7, 7} : Pixel{255, 0, 255, 0};
		EXPECT_EQ(At(bitmap, 0, 0), expected) << "operation " << op;
	}
	FBitmap other(1, 1);
	other.CopyPixelDataRGB(0, 0, key, 1, 1, 3, 3, 0, cRGBT, nullptr, 255, 0, 254);
	EXPECT_EQ(At(other, 0, 0), (Pixel{255, 0, 255, 255})) << "any other colour is opaque";
}

TEST(PixelCopy, PalettedCopiesSkipTransparentEntries)
{
	PalEntry palette[256];
	palette[1] = PalEntry(255, 10, 20, 30);
	palette[2] = PalEntry(0, 40, 50, 60);
	const uint8_t indices[2] = {1, 2};
	for (int op : {bCopy, bBlend, bOverwrite})
	{
		FBitmap bitmap(2, 1);
		Fill(bitmap, {7, 7, 7, 7});
		FCopyInfo info = Operation(op);
		bitmap.CopyPixelData(0, 0, indices, 2, 1, 1, 2, 0, palette, &info);
		EXPECT_EQ(At(bitmap, 0, 0), (Pixel{30, 20, 10, 255})) << op;
		const Pixel second = op == bOverwrite ? Pixel{60, 50, 40, 0} : Pixel{7, 7, 7, 7};
		EXPECT_EQ(At(bitmap, 1, 0), second) << op;
	}
}

TEST(PixelCopy, PaletteChoiceFollowsTheBlendMode)
{
	PalEntry argument[256];
	PalEntry replacement[256];
	argument[1] = PalEntry(255, 100, 100, 100);
	replacement[1] = PalEntry(255, 1, 2, 3);
	const uint8_t index = 1;

	FCopyInfo info;
	info.Palette = replacement;
	FBitmap plain(1, 1);
	plain.CopyPixelData(0, 0, &index, 1, 1, 1, 1, 0, argument, &info);
	EXPECT_EQ(At(plain, 0, 0), (Pixel{3, 2, 1, 255})) << "without a blend mode the replacement palette counts";

	info.BlendMode = PBM_Modulate;
	info.BlendParam[0] = info.BlendParam[1] = info.BlendParam[2] = 32768;
	FBitmap modulated(1, 1);
	modulated.CopyPixelData(0, 0, &index, 1, 1, 1, 1, 0, argument, &info);
	EXPECT_EQ(At(modulated, 0, 0), (Pixel{50, 50, 50, 255})) << "the transformed argument palette counts";
}

TEST(PixelCopy, ColourTypesConvert)
{
	struct Case
	{
		const char* what;
		int type;
		std::array<uint8_t, 4> source;
		Pixel expected;
	};
	const Case cases[] = {
		{"RGB", cRGB, {1, 2, 3, 0}, {3, 2, 1, 255}},
		{"BGR", cBGR, {1, 2, 3, 0}, {1, 2, 3, 255}},
		{"BGRA", cBGRA, {1, 2, 3, 4}, {1, 2, 3, 4}},
		{"PalEntry", cPalEntry, {1, 2, 3, 4}, {1, 2, 3, 4}},
		{"IA", cIA, {90, 80, 0, 0}, {90, 90, 90, 80}},
		{"I16 keeps the high byte", cI16, {0x12, 0x34, 0, 0}, {0x34, 0x34, 0x34, 255}},
		{"RGB555 has red low", cRGB555, {0x1f, 0x7c, 0, 0}, {0xf8, 0, 0xf8, 255}},
		{"CMYK", cCMYK, {0, 128, 255, 255}, {255, 128, 0, 255}},
		{"YCbCr limits red", cYCbCr, {255, 128, 255, 0}, {255, 164, 255, 255}},
		{"YCbCr neutral", cYCbCr, {100, 128, 128, 0}, {100, 100, 100, 255}},
		{"YCCK", cYCCK, {100, 128, 128, 200}, {122, 122, 122, 255}},
	};
	for (const Case& c : cases)
	{
		FBitmap bitmap(1, 1);
		bitmap.CopyPixelDataRGB(0, 0, c.source.data(), 1, 1, 4, 4, 0, c.type);
		EXPECT_EQ(At(bitmap, 0, 0), c.expected) << c.what;
	}
}

TEST(PixelCopy, BlendModesTransformTheSource)
{
	const uint8_t red[4] = {255, 0, 0, 255};
	const int gray = (255 * 77) >> 8;
	auto copyWithMode = [&](int mode) {
		FBitmap bitmap(1, 1);
		FCopyInfo info;
		info.BlendMode = mode;
		info.BlendParam[0] = 32768;
		info.BlendParam[1] = 65536;
		info.BlendParam[2] = 0;
		info.BlendParam[3] = 16384;
		bitmap.CopyPixelDataRGB(0, 0, red, 1, 1, 4, 4, 0, cRGBA, &info);
		return At(bitmap, 0, 0);
	};
	EXPECT_EQ(copyWithMode(32), (Pixel{uint8_t(gray), uint8_t(gray), uint8_t(gray), 255})) << "level 31 is gray";
	EXPECT_EQ(copyWithMode(2), (Pixel{uint8_t(gray / 31), uint8_t(gray / 31), uint8_t((255 * 30 + gray) / 31), 255}))
		<< "level 1 moves 1/31 of the way";
	const uint8_t* ice = IceRamp[gray >> 4];
	EXPECT_EQ(copyWithMode(PBM_IceRamp), (Pixel{ice[2], ice[1], ice[0], 255}));
	EXPECT_EQ(copyWithMode(PBM_Modulate), (Pixel{0, 0, 127, 255}));
	EXPECT_EQ(copyWithMode(PBM_Overlay), (Pixel{0, 1, 64, 255}));
	EXPECT_EQ(copyWithMode(-3), (Pixel{0, 0, 0, 0})) << "unknown negative modes write nothing";

	ASSERT_EQ(SpecialColormaps.Size(), 0u);
	EXPECT_EQ(copyWithMode(PBM_SpecialColormap), (Pixel{0, 0, 0, 0})) << "a colormap that does not exist";
	FSpecialColormap colormap;
	colormap.GrayscaleToColor[gray] = PalEntry(0, 1, 2, 3);
	SpecialColormaps.Push(colormap);
	EXPECT_EQ(copyWithMode(PBM_SpecialColormap), (Pixel{3, 2, 1, 255}));
	SpecialColormaps.Clear();
}

// Source pixels A and B as RGBA.
const uint8_t TwoPixels[8] = {1, 1, 1, 255, 2, 2, 2, 255};

TEST(PixelCopy, RotationTurnsTheSource)
{
	struct Case
	{
		int rotate;
		int width, height;
		uint8_t first, second; // red of the destination pixels in reading order
	};
	const Case cases[] = {
		{0, 2, 1, 1, 2}, {1, 1, 2, 1, 2}, {2, 2, 1, 2, 1}, {3, 1, 2, 2, 1},
		{4, 2, 1, 2, 1}, {5, 1, 2, 2, 1}, {6, 2, 1, 1, 2}, {7, 1, 2, 1, 2},
	};
	for (const Case& c : cases)
	{
		FBitmap bitmap(2, 2);
		bitmap.CopyPixelDataRGB(0, 0, TwoPixels, 2, 1, 4, 8, c.rotate, cRGBA);
		const bool column = c.width == 1;
		EXPECT_EQ(At(bitmap, 0, 0)[2], c.first) << "rotate " << c.rotate;
		EXPECT_EQ(At(bitmap, column ? 0 : 1, column ? 1 : 0)[2], c.second) << "rotate " << c.rotate;
		EXPECT_EQ(At(bitmap, column ? 1 : 0, column ? 0 : 1)[3], 0) << "rotate " << c.rotate << " stays in its shape";
	}
	FBitmap bitmap(2, 2);
	bitmap.CopyPixelDataRGB(0, 0, TwoPixels, 2, 1, 4, 8, 8, cRGBA);
	EXPECT_EQ(At(bitmap, 0, 0)[3], 0) << "rotate 8 copies nothing";
}

TEST(PixelCopy, ClippingCutsTheSource)
{
	FBitmap bitmap(2, 2);
	bitmap.CopyPixelDataRGB(-1, 0, TwoPixels, 2, 1, 4, 8, 0, cRGBA);
	EXPECT_EQ(At(bitmap, 0, 0)[2], 2) << "the first visible column is B";
	EXPECT_EQ(At(bitmap, 1, 0)[3], 0);

	FBitmap clipped(4, 4);
	clipped.SetClipRect(FClipRect{1, 1, 2, 2});
	clipped.CopyPixelDataRGB(3, 0, TwoPixels, 2, 1, 4, 8, 0, cRGBA);
	clipped.CopyPixelDataRGB(0, 3, TwoPixels, 2, 1, 4, 8, 0, cRGBA);
	for (int y = 0; y < 4; y++)
	{
		for (int x = 0; x < 4; x++)
		{
			EXPECT_EQ(At(clipped, x, y), (Pixel{0, 0, 0, 0})) << "copies outside the clip touch nothing";
		}
	}
	clipped.CopyPixelDataRGB(0, 1, TwoPixels, 2, 1, 4, 8, 0, cRGBA);
	EXPECT_EQ(At(clipped, 0, 1)[3], 0) << "left of the clip";
	EXPECT_EQ(At(clipped, 1, 1)[2], 2);

	Fill(clipped, {5, 5, 5, 5});
	clipped.Zero();
	EXPECT_EQ(At(clipped, 1, 1), (Pixel{0, 0, 0, 0}));
	EXPECT_EQ(At(clipped, 2, 2), (Pixel{0, 0, 0, 0}));
	EXPECT_EQ(At(clipped, 0, 0), (Pixel{5, 5, 5, 5})) << "Zero clears only the clip rectangle";
	EXPECT_EQ(At(clipped, 3, 1), (Pixel{5, 5, 5, 5}));
}

TEST(PixelCopy, ClipRectIntersection)
{
	FClipRect rect{0, 0, 10, 10};
	EXPECT_TRUE(rect.Intersect(5, -5, 10, 10));
	EXPECT_EQ(rect.X, 5);
	EXPECT_EQ(rect.Y, 0);
	EXPECT_EQ(rect.Width, 5);
	EXPECT_EQ(rect.Height, 5);
	EXPECT_FALSE(rect.Intersect(20, 0, 5, 5));
}

TEST(PixelCopy, BadColourTypeOrOperationCopiesNothing)
{
	PrintCapture capture;
	const uint8_t source[4] = {1, 2, 3, 255};
	PalEntry palette[256];
	palette[1] = PalEntry(255, 1, 2, 3);
	FBitmap bitmap(1, 1);
	for (int type : {-1, 12, 1000})
	{
		bitmap.CopyPixelDataRGB(0, 0, source, 1, 1, 4, 4, 0, type);
	}
	for (int op : {-1, 10, 129})
	{
		FCopyInfo info = Operation(op);
		bitmap.CopyPixelDataRGB(0, 0, source, 1, 1, 4, 4, 0, cRGBA, &info);
		bitmap.CopyPixelData(0, 0, source, 1, 1, 1, 1, 0, palette, &info);
	}
	EXPECT_EQ(At(bitmap, 0, 0), (Pixel{0, 0, 0, 0}));
}

TEST(PixelCopy, FunctionTableHoldsEveryPair)
{
	for (int i = 0; i < CopyFunctionCount; i++)
	{
		if (i < CopyPalettedBase)
		{
			EXPECT_NE(CopyFunctionTable[i].Colors, nullptr) << i;
		}
		else EXPECT_NE(CopyFunctionTable[i].Paletted, nullptr) << i;
	}
	// Entry O × 12 + T is type T under operation O: an add of 100 on 200.
	const uint8_t source[3] = {100, 100, 100};
	uint8_t dest[4] = {200, 200, 200, 255};
	FCopyInfo info = Operation(bAdd);
	CopyFunctionTable[bAdd * PixelColorTypeCount + cRGB].Colors(dest, source, 1, 3, &info, 0, 0, 0);
	EXPECT_EQ(dest[0], 255);
}

TEST(PixelCopy, BitmapsOwnOrWrapTheirStore)
{
	FBitmap owned(3, 2);
	EXPECT_EQ(owned.GetPitch(), 12);
	EXPECT_TRUE(owned.OwnsStore());
	FBitmap moved(std::move(owned));
	EXPECT_EQ(owned.GetPixels(), nullptr);
	EXPECT_FALSE(owned.OwnsStore());
	EXPECT_EQ(moved.GetWidth(), 3);

	uint8_t store[16] = {};
	{
		FBitmap wrapped(store, 8, 2, 2);
		EXPECT_FALSE(wrapped.OwnsStore());
		wrapped.CopyPixelDataRGB(1, 1, TwoPixels, 1, 1, 4, 4, 0, cRGBA);
	}
	EXPECT_EQ(store[12 + 2], 1) << "the wrapped store outlives the bitmap and holds the copy";
}

}
