// The start-up screen pictures and the first frame of ANM animations.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "image_test_support.h"
#include "support/anm_writer.h"
#include "textures/startup_images.h"

using namespace imagetest;

namespace
{

class StartupImageTest : public ImageFixture
{
protected:
	FImageSource* Load(const char* name, const std::vector<uint8_t>& data)
	{
		EXPECT_TRUE(Mount({ { name, data } }));
		return FImageSource::GetImage(Lump(name), false);
	}

	static std::vector<int> Pixel(const FBitmap& bitmap, int x, int y)
	{
		const uint8_t* p = bitmap.GetPixels() + y * bitmap.GetPitch() + x * 4;
		return { p[0], p[1], p[2], p[3] };
	}

	static std::vector<int> Color(PalEntry color) { return { color.b, color.g, color.r, color.a }; }
};

int Widen(int c)
{
	return (c << 2) | (c >> 4);
}

// A STARTUP page: colour i is (i, 63 - i, 2i) in 6-bit components; pixel
// (0, 0) has the value 5 and pixel (9, 1) the value 15.
std::vector<uint8_t> StartupPage()
{
	std::vector<uint8_t> page(153648, 0);
	for (int i = 0; i < 16; i++)
	{
		page[size_t(i * 3)] = uint8_t(i);
		page[size_t(i * 3 + 1)] = uint8_t(63 - i);
		page[size_t(i * 3 + 2)] = uint8_t(2 * i);
	}
	const size_t plane = 80 * 480;
	page[48 + 0 * plane] |= 0x80;
	page[48 + 2 * plane] |= 0x80;
	for (size_t p = 0; p < 4; p++) page[48 + p * plane + 81] |= 0x40;
	return page;
}

TEST_F(StartupImageTest, StartupPageFromItsPlanes)
{
	FImageSource* image = Load("STARTUP", StartupPage());
	ASSERT_NE(image, nullptr);
	EXPECT_EQ(image->GetWidth(), 640);
	EXPECT_EQ(image->GetHeight(), 480);
	const PalEntry five(255, uint8_t(Widen(5)), uint8_t(Widen(58)), uint8_t(Widen(10)));
	EXPECT_EQ(StartupPalette.Colors[5], five);
	EXPECT_EQ(StartupPalette.Indices[5], paletteMatcher.PickColor(five));
	FBitmap bitmap = image->GetCachedBitmap(nullptr, Conv_Normal);
	EXPECT_EQ(Pixel(bitmap, 0, 0), Color(five));
	EXPECT_EQ(Pixel(bitmap, 9, 1), Color(StartupPalette.Colors[15]));
	EXPECT_EQ(Pixel(bitmap, 1, 0), Color(StartupPalette.Colors[0]));
	const TArray<uint8_t> texels = image->GetPalettedPixels(Conv_Normal);
	EXPECT_EQ(texels[0], GPalette.IndexRemap[StartupPalette.Indices[5]]);
	EXPECT_EQ(texels[9 * 480 + 1], GPalette.IndexRemap[StartupPalette.Indices[15]]);
}

TEST_F(StartupImageTest, StartupPageNeedsItsExactSizeAndNoPatchShape)
{
	std::vector<uint8_t> shorter = StartupPage();
	shorter.pop_back();
	FImageSource* image = Load("STARTUP", shorter);
	EXPECT_TRUE(image == nullptr || image->GetWidth() != 640);
	Unmount();

	// A one-column patch header with its column right after the directory.
	std::vector<uint8_t> patchLike(153648, 0);
	const uint8_t header[] = { 1, 0, 1, 0, 0, 0, 0, 0, 12, 0, 0, 0, 0, 1, 0, 7, 0, 255 };
	memcpy(patchLike.data(), header, sizeof(header));
	image = Load("STARTUP", patchLike);
	EXPECT_TRUE(image == nullptr || image->GetWidth() != 640);
}

TEST_F(StartupImageTest, NotchSizesAndNibbles)
{
	for (int i = 0; i < 16; i++)
	{
		StartupPalette.Colors[i] = PalEntry(255, uint8_t(i * 16), 0, uint8_t(255 - i));
		StartupPalette.Indices[i] = uint8_t(i + 100);
	}
	std::vector<uint8_t> notch(184, 0);
	notch[0] = 0x5A;
	FImageSource* image = Load("NOTCH", notch);
	ASSERT_NE(image, nullptr);
	EXPECT_EQ(image->GetWidth(), 16);
	EXPECT_EQ(image->GetHeight(), 23);
	FBitmap bitmap = image->GetCachedBitmap(nullptr, Conv_Normal);
	EXPECT_EQ(Pixel(bitmap, 0, 0), Color(StartupPalette.Colors[5]));
	EXPECT_EQ(Pixel(bitmap, 1, 0), Color(StartupPalette.Colors[10]));
	const TArray<uint8_t> texels = image->GetPalettedPixels(Conv_Normal);
	EXPECT_EQ(texels[23], GPalette.IndexRemap[110]) << "the high nibble is the left pixel";
	Unmount();

	image = Load("NETNOTCH", std::vector<uint8_t>(32, 0x11));
	ASSERT_NE(image, nullptr);
	EXPECT_EQ(image->GetWidth(), 4);
	EXPECT_EQ(image->GetHeight(), 16);
}

TEST_F(StartupImageTest, BackgroundFillsAroundItsBand)
{
	std::vector<uint8_t> page(64000, 0);
	for (size_t i = 0; i < 30400; i++) page[18240 + i] = uint8_t(1 + i % 200);
	FImageSource* image = Load("STARTUP0", page);
	ASSERT_NE(image, nullptr);
	ASSERT_EQ(image->GetWidth(), 320);
	const TArray<uint8_t> texels = image->GetPalettedPixels(Conv_Normal);
	EXPECT_EQ(texels[0 * 200 + 40], GPalette.IndexRemap[240]);
	EXPECT_EQ(texels[3 * 200 + 41], GPalette.IndexRemap[4]) << "the band starts at row 41";
	EXPECT_EQ(texels[0 * 200 + 135], GPalette.IndexRemap[1 + (94 * 320) % 200]);
	EXPECT_EQ(texels[0 * 200 + 136], GPalette.IndexRemap[240]);
	Unmount();

	image = Load("STRTBOT", std::vector<uint8_t>(48 * 48, 3));
	ASSERT_NE(image, nullptr);
	EXPECT_EQ(image->GetWidth(), 48);
	EXPECT_EQ(image->GetPalettedPixels(Conv_Normal)[100], GPalette.IndexRemap[3]);
}

TEST_F(StartupImageTest, StartScreenShowsItsBitmap)
{
	FBitmap screen(3, 2);
	screen.GetPixels()[(1 * 3 + 2) * 4 + 1] = 77;
	screen.GetPixels()[(1 * 3 + 2) * 4 + 3] = 255;
	FImageSource* image = CreateStartScreenTexture(screen);
	EXPECT_EQ(image->GetWidth(), 3);
	EXPECT_EQ(image->GetHeight(), 2);
	EXPECT_EQ(image->GetLumpNumber(), -1);
	FBitmap copy = image->GetCachedBitmap(nullptr, Conv_Normal);
	EXPECT_EQ(Pixel(copy, 2, 1), (std::vector<int>{ 0, 77, 0, 255 }));
}

// ---------------------------------------------------------------------------
// ANM

TEST_F(StartupImageTest, AnimationShowsItsFirstFrame)
{
	FImageSource* image = Load("MOVIE", testsupport::MakeAnm({ { 0x02, 7, 9, 0x80, 0, 0 }, { 0x01, 50, 0x80, 0, 0 } }));
	ASSERT_NE(image, nullptr);
	EXPECT_EQ(image->GetWidth(), 320);
	EXPECT_EQ(image->GetHeight(), 200);
	FBitmap bitmap = image->GetCachedBitmap(nullptr, Conv_Normal);
	EXPECT_EQ(Pixel(bitmap, 0, 0), (std::vector<int>{ 3, 248, 7, 255 })) << "colour 7 of the file's palette";
	EXPECT_EQ(Pixel(bitmap, 1, 0), (std::vector<int>{ 4, 246, 9, 255 }));
	const TArray<uint8_t> normal = image->GetPalettedPixels(Conv_Normal);
	EXPECT_EQ(normal[0], paletteMatcher.PickColor(7, 248, 3));
	EXPECT_EQ(normal[200], paletteMatcher.PickColor(9, 246, 4));
	const TArray<uint8_t> luminance = image->GetPalettedPixels(Conv_Luminance);
	ASSERT_EQ(luminance.Size(), normal.Size());
	EXPECT_EQ(memcmp(luminance.Data(), normal.Data(), normal.Size()), 0) << "luminance is not honoured";
}

TEST_F(StartupImageTest, AnimationProbeRefusesEmptyOrShortFiles)
{
	FImageSource* image = Load("MOVIE", testsupport::MakeAnm({}));
	EXPECT_TRUE(image == nullptr || image->GetWidth() != 320) << "no record";
	Unmount();

	std::vector<uint8_t> shortFile = testsupport::MakeAnm({ { 0x80, 0, 0 } });
	shortFile.resize(1023);
	image = Load("MOVIE", shortFile);
	EXPECT_TRUE(image == nullptr || image->GetWidth() != 320) << "1023 bytes";
}

} // namespace
