#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "image_test_support.h"
#include "png_test_support.h"
#include "support/print_capture.h"
#include "textures/png_file.h"
#include "textures/png_image.h"
#include "textures/palette_utilities.h"
#include "utility/engine_errors.h"

using namespace imagetest;
using namespace pngtest;

namespace
{

std::vector<uint8_t> Samples(std::initializer_list<int> values)
{
	std::vector<uint8_t> out;
	for (int value : values) out.push_back(uint8_t(value));
	return out;
}

std::vector<uint8_t> Offsets(int32_t x, int32_t y)
{
	std::vector<uint8_t> data;
	PutBE32(data, uint32_t(x));
	PutBE32(data, uint32_t(y));
	return data;
}

// The PLTE data of the colours given as (r, g, b) triples.
std::vector<uint8_t> Palette(std::initializer_list<int> rgb)
{
	return Samples(rgb);
}

class PNGImageTest : public ImageFixture
{
protected:
	FImageSource* Load(const std::vector<uint8_t>& png)
	{
		EXPECT_TRUE(Mount({{"PIC", png}}));
		return FImageSource::GetImage(Lump("PIC"), false);
	}
};

}

TEST_F(PNGImageTest, ProbeRefusesWhatItCannotRead)
{
	std::vector<uint8_t> endsAfterHeader = Signature();
	AddChunk(endsAfterHeader, "IHDR", IHDR(2, 2, 8, 0));
	AddChunk(endsAfterHeader, "IEND", {});

	struct Case
	{
		const char* Name;
		std::vector<uint8_t> File;
		const char* Warning;
	};
	std::vector<uint8_t> stream = EncodeImage(Samples({1, 2, 3, 4}), 2, 2, 8, 0, false, {0});
	const Case cases[] = {
		{"ends after IHDR", endsAfterHeader, "the file ends immediately after the IHDR.\n"},
		{"compression", BuildPNG(IHDR(2, 2, 8, 0, 0, 1), {}, stream), "the compression, filter, or interlace is not supported!\n"},
		{"interlace 2", BuildPNG(IHDR(2, 2, 8, 0, 2), {}, stream), "the compression, filter, or interlace is not supported!\n"},
		{"colour type 5", BuildPNG(IHDR(2, 2, 8, 5), {}, stream), "the colortype (5) is not supported!\n"},
		{"colour type 58", BuildPNG(IHDR(2, 2, 8, 58), {}, stream), "the colortype (58) is not supported!\n"},
		// 16 bits go to stb_image, which refuses depths no PNG has.
		{"bit depth 3", BuildPNG(IHDR(2, 2, 3, 0), {}, stream), "the bit-depth (3) is not supported!\n"},
		{"too wide", BuildPNG(IHDR(70000, 1, 8, 0), {}, stream), "the image size (70000 x 1) is not supported!\n"},
		{"wider than the texture limit", BuildPNG(IHDR(16385, 1, 8, 0), {}, stream),
			"the image size (16385 x 1) is not supported!\n"},
		{"taller than the texture limit", BuildPNG(IHDR(513, 49922, 8, 2), {}, stream),
			"the image size (513 x 49922) is not supported!\n"},
		{"too many texels", BuildPNG(IHDR(65535, 65535, 8, 0), {}, stream), "the image size (65535 x 65535) is not supported!\n"},
		{"zero height", BuildPNG(IHDR(5, 0, 8, 0), {}, stream), "the image size (5 x 0) is not supported!\n"},
	};
	for (const Case& test : cases)
	{
		SCOPED_TRACE(test.Name);
		FImageSource::ClearImages();
		fileSystem.DeleteAll();
		PrintCapture capture;
		FImageSource* image = Load(test.File);
		EXPECT_EQ(dynamic_cast<FPNGTexture*>(image), nullptr);
		std::string expected = std::string("\034KWARNING: failed to load PNG ") + fileSystem.GetFileFullName(Lump("PIC")) +
			": " + test.Warning;
		EXPECT_NE(capture.Text().find(expected), std::string::npos) << capture.Text();
	}

	// A zero-length chunk of another type does not end the file.
	FImageSource::ClearImages();
	fileSystem.DeleteAll();
	FImageSource* image = Load(BuildPNG(IHDR(2, 2, 8, 0), {{"zeRo", {}}}, stream));
	ASSERT_NE(dynamic_cast<FPNGTexture*>(image), nullptr);
	EXPECT_EQ(image->GetWidth(), 2);
}

TEST_F(PNGImageTest, OffsetsFromGrAb)
{
	std::vector<uint8_t> stream = EncodeImage(Samples({1, 2, 3, 4}), 2, 2, 8, 0, false, {0});
	struct Case
	{
		int32_t X, Y;
		int ExpectX, ExpectY;
		bool Warns;
	};
	const Case cases[] = {{5, -7, 5, -7, false}, {40000, -32768, 0, -32768, true}, {3, -40000, 3, 0, true}};
	for (const Case& test : cases)
	{
		FImageSource::ClearImages();
		fileSystem.DeleteAll();
		PrintCapture capture;
		FImageSource* image = Load(BuildPNG(IHDR(2, 2, 8, 0), {{"grAb", Offsets(test.X, test.Y)}}, stream));
		ASSERT_NE(image, nullptr);
		EXPECT_EQ(image->GetLeftOffset(), test.ExpectX);
		EXPECT_EQ(image->GetTopOffset(), test.ExpectY);
		EXPECT_EQ(capture.Text().find("Offset for PNG texture") != std::string::npos, test.Warns) << capture.Text();
	}
}

TEST_F(PNGImageTest, GreyTransparency)
{
	std::vector<uint8_t> stream = EncodeImage(Samples({0, 100, 200, 255}), 2, 2, 8, 0, false, {0});
	// A level past 255 can never match an 8-bit sample.
	FImageSource* image = Load(BuildPNG(IHDR(2, 2, 8, 0), {{"tRNS", {0x01, 0x2C}}}, stream));
	ASSERT_NE(image, nullptr);
	EXPECT_FALSE(image->IsMasked());
	TArray<uint8_t> pixels = image->GetPalettedPixels(Conv_Normal);
	ASSERT_EQ(pixels.Size(), 4u);
	// Column-major: (0,0), (0,1), (1,0), (1,1).
	EXPECT_EQ(pixels[0], GPalette.GrayToIndex[0]);
	EXPECT_EQ(pixels[1], GPalette.GrayToIndex[200]);
	EXPECT_EQ(pixels[2], GPalette.GrayToIndex[100]);

	FImageSource::ClearImages();
	fileSystem.DeleteAll();
	image = Load(BuildPNG(IHDR(2, 2, 8, 0), {{"tRNS", {0x00, 100}}}, stream));
	ASSERT_NE(image, nullptr);
	EXPECT_TRUE(image->IsMasked());
	pixels = image->GetPalettedPixels(Conv_Normal);
	EXPECT_EQ(pixels[2], 0);
	EXPECT_EQ(pixels[3], GPalette.GrayToIndex[255]);
	FBitmap bitmap(2, 2);
	EXPECT_EQ(image->CopyPixels(&bitmap, Conv_Normal), 1);
	EXPECT_EQ(bitmap.GetPixels()[4 + 3], 0);
	EXPECT_EQ(bitmap.GetPixels()[3], 255);
}

TEST_F(PNGImageTest, PalettedPictures)
{
	// Colours 0..3 are exact game palette entries 10, 20, 30, 40 of the test
	// palette (i, 255 - i, i / 2).
	std::vector<uint8_t> plte = Palette({10, 245, 5, 20, 235, 10, 30, 225, 15, 40, 215, 20});
	// Pixel 7 lies past the four-entry palette.
	std::vector<uint8_t> stream = EncodeImage(Samples({0, 1, 2, 3, 7, 1}), 3, 2, 8, 3, false, {0});

	FImageSource* image = Load(BuildPNG(IHDR(3, 2, 8, 3), {{"PLTE", plte}, {"tRNS", {255, 0, 255}}}, stream));
	ASSERT_NE(image, nullptr);
	EXPECT_TRUE(image->IsMasked());
	TArray<uint8_t> pixels = image->GetPalettedPixels(Conv_Normal);
	ASSERT_EQ(pixels.Size(), 6u);
	const uint8_t expected[6] = {10, 40, 0, 0, 30, 0};
	for (int i = 0; i < 6; ++i) EXPECT_EQ(pixels[unsigned(i)], expected[i]) << i;
	FBitmap bitmap(3, 2);
	EXPECT_EQ(image->CopyPixels(&bitmap, Conv_Normal), 0);
	const uint8_t* bgra = bitmap.GetPixels();
	EXPECT_EQ(bgra[2], 10);
	EXPECT_EQ(bgra[3], 255);
	EXPECT_EQ(bgra[4 + 3], 0);
	EXPECT_EQ(bgra[(3 + 1) * 4 + 3], 0);

	FImageSource::ClearImages();
	fileSystem.DeleteAll();
	image = Load(BuildPNG(IHDR(3, 2, 8, 3), {{"PLTE", plte}, {"tRNS", {255, 128}}}, stream));
	ASSERT_NE(image, nullptr);
	EXPECT_FALSE(image->IsMasked());
	EXPECT_EQ(image->CopyPixels(&bitmap, Conv_Normal), 1);
	// Luminance before any normal request: only entry 0 is transparent.
	pixels = image->GetPalettedPixels(Conv_Luminance);
	EXPECT_EQ(pixels[0], 0);
	EXPECT_EQ(pixels[4], (30 * 77 + 225 * 143 + 15 * 37) >> 8);
}

TEST_F(PNGImageTest, TrueColourPictures)
{
	std::vector<uint8_t> rgb = Samples({50, 205, 25, 1, 2, 3, 90, 165, 45, 1, 2, 3});
	std::vector<uint8_t> stream = EncodeImage(rgb, 2, 2, 8, 2, false, {1, 4});
	FImageSource* image = Load(BuildPNG(IHDR(2, 2, 8, 2), {{"tRNS", {0, 1, 0, 2, 0, 3}}}, stream));
	ASSERT_NE(image, nullptr);
	EXPECT_TRUE(image->IsMasked());
	TArray<uint8_t> pixels = image->GetPalettedPixels(Conv_Normal);
	EXPECT_EQ(pixels[0], RGBToPaletteIndex(50, 205, 25, 255, false));
	EXPECT_EQ(pixels[2], 0);
	EXPECT_EQ(pixels[3], 0);
	FBitmap bitmap(2, 2);
	EXPECT_EQ(image->CopyPixels(&bitmap, Conv_Normal), 1);
	EXPECT_EQ(bitmap.GetPixels()[4 + 3], 0);
	EXPECT_EQ(bitmap.GetPixels()[2], 50);

	FImageSource::ClearImages();
	fileSystem.DeleteAll();
	std::vector<uint8_t> rgba = Samples({50, 205, 25, 255, 1, 2, 3, 0, 90, 165, 45, 200, 7, 8, 9, 10});
	image = Load(BuildPNG(IHDR(2, 2, 8, 6, 1), {}, EncodeImage(rgba, 2, 2, 8, 6, true, {0})));
	ASSERT_NE(image, nullptr);
	EXPECT_EQ(image->CopyPixels(&bitmap, Conv_Normal), -1);
	EXPECT_EQ(bitmap.GetPixels()[4 * 2 + 0], 45);
	EXPECT_EQ(bitmap.GetPixels()[4 * 2 + 3], 200);
	pixels = image->GetPalettedPixels(Conv_Normal);
	EXPECT_EQ(pixels[2], 0);
}

TEST_F(PNGImageTest, DamagedDataDoesNotCrash)
{
	std::vector<uint8_t> samples(64 * 64 * 4, 77);
	std::vector<uint8_t> stream = EncodeImage(samples, 64, 64, 8, 6, false, {4});
	stream.resize(stream.size() / 2);
	FImageSource* image = Load(BuildPNG(IHDR(64, 64, 8, 6), {{"PLTE", {1, 2}}, {"tRNS", std::vector<uint8_t>(300, 1)}}, stream));
	ASSERT_NE(image, nullptr);
	FBitmap bitmap(64, 64);
	image->CopyPixels(&bitmap, Conv_Normal);
	EXPECT_EQ(image->GetPalettedPixels(Conv_Normal).Size(), 64u * 64u);
}

TEST_F(PNGImageTest, SavegamePicture)
{
	std::vector<uint8_t> rgb = Samples({50, 205, 25, 1, 2, 3, 90, 165, 45, 4, 5, 6});
	struct Case
	{
		const char* Name;
		std::vector<uint8_t> File;
		bool Accepted;
	};
	const Case cases[] = {
		{"rgb", BuildPNG(IHDR(2, 2, 8, 2), {}, EncodeImage(rgb, 2, 2, 8, 2, false, {2})), true},
		{"interlaced", BuildPNG(IHDR(2, 2, 8, 2, 1), {}, EncodeImage(rgb, 2, 2, 8, 2, true, {0})), false},
		{"16 bit", BuildPNG(IHDR(2, 2, 16, 2), {}, EncodeImage(rgb, 2, 2, 8, 2, false, {0})), false},
		{"grey", BuildPNG(IHDR(2, 2, 8, 0), {}, EncodeImage(rgb, 2, 2, 8, 0, false, {0})), false},
		{"huge", BuildPNG(IHDR(70000, 2, 8, 2), {}, EncodeImage(rgb, 2, 2, 8, 2, false, {0})), false},
	};
	for (const Case& test : cases)
	{
		SCOPED_TRACE(test.Name);
		FileSys::FileReader reader;
		reader.OpenMemory(test.File.data(), int64_t(test.File.size()));
		PNGHandle* png = M_VerifyPNG(reader);
		ASSERT_NE(png, nullptr);
		std::unique_ptr<FGameTexture> texture(PNGTexture_CreateFromFile(png, "save"));
		ASSERT_EQ(texture != nullptr, test.Accepted);
		if (texture)
		{
			EXPECT_EQ(texture->GetUseType(), ETextureType::Override);
			EXPECT_FALSE(png->File.isOpen());
			FBitmap bitmap = texture->GetTexture()->GetBgraBitmap(nullptr);
			ASSERT_EQ(bitmap.GetWidth(), 2);
			const uint8_t* bgra = bitmap.GetPixels();
			EXPECT_EQ(bgra[0], 25);
			EXPECT_EQ(bgra[1], 205);
			EXPECT_EQ(bgra[2], 50);
			EXPECT_EQ(bgra[3], 255);
			EXPECT_EQ(bgra[bitmap.GetPitch() + 4 + 2], 4);
		}
		M_FreePNG(png);
	}
}

TEST_F(PNGImageTest, ReadPalette)
{
	std::vector<uint8_t> stream = EncodeImage(Samples({0, 1}), 2, 1, 8, 3, false, {0});
	std::vector<uint8_t> withPalette = BuildPNG(IHDR(2, 1, 8, 3), {{"zzzz", {1}}, {"PLTE", Palette({1, 2, 3, 4, 5, 6})}}, stream);
	std::vector<uint8_t> withoutPalette = BuildPNG(IHDR(2, 1, 8, 0), {}, stream);
	ASSERT_TRUE(Mount({{"PNGPAL", withPalette}, {"NOPAL", withoutPalette},
		{"JASC", std::vector<uint8_t>(std::begin("JASC-PAL\n0100\n2\n1 2 3\n250 251 252\n"), std::end("JASC-PAL\n0100\n2\n1 2 3\n250 251 252\n") - 1)},
		{"BADJASC", std::vector<uint8_t>(std::begin("JASC-PAL\n0100\n1\n1 300 3\n"), std::end("JASC-PAL\n0100\n1\n1 300 3\n") - 1)},
		{"RAW", std::vector<uint8_t>(10, 7)}}));

	uint8_t buffer[768];
	memset(buffer, 0xEE, sizeof(buffer));
	EXPECT_EQ(ReadPalette(-1, buffer), 0);
	EXPECT_EQ(buffer[0], 0xEE);

	EXPECT_EQ(ReadPalette(Lump("PNGPAL"), buffer), 2);
	EXPECT_EQ(buffer[5], 6);
	EXPECT_EQ(buffer[6], 0);

	EXPECT_EQ(ReadPalette(Lump("JASC"), buffer), 2);
	EXPECT_EQ(buffer[3], 250);
	EXPECT_EQ(buffer[5], 252);

	EXPECT_EQ(ReadPalette(Lump("RAW"), buffer), 256);
	EXPECT_EQ(buffer[9], 7);
	EXPECT_EQ(buffer[10], 0);

	try
	{
		ReadPalette(Lump("NOPAL"), buffer);
		ADD_FAILURE() << "no error";
	}
	catch (const CRecoverableError& error)
	{
		EXPECT_NE(std::string(error.GetMessage()).find("contains no palette"), std::string::npos) << error.GetMessage();
	}
	try
	{
		ReadPalette(Lump("BADJASC"), buffer);
		ADD_FAILURE() << "no error";
	}
	catch (const CRecoverableError& error)
	{
		EXPECT_NE(std::string(error.GetMessage()).find("Color 300 value out of range."), std::string::npos)
			<< error.GetMessage();
	}
}
