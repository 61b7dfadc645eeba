// Pictures read through stb_image (JPEG, GIF, 16-bit PNG) and libwebp.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include <webp/encode.h>

#include "image_test_support.h"
#include "support/print_capture.h"
#include "png_test_support.h"
#include "textures/image.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

using namespace imagetest;

namespace
{

class OutsideDecoderTest : public ImageFixture
{
protected:
	FImageSource* Load(const std::vector<uint8_t>& data)
	{
		EXPECT_TRUE(Mount({ { "PIC", data } }));
		return FImageSource::GetImage(Lump("PIC"), false);
	}

	static std::vector<int> Pixel(const FBitmap& bitmap, int x, int y)
	{
		const uint8_t* p = bitmap.GetPixels() + y * bitmap.GetPitch() + x * 4;
		return { p[0], p[1], p[2], p[3] };
	}
};

void AppendBytes(void* context, void* data, int size)
{
	auto* out = static_cast<std::vector<uint8_t>*>(context);
	out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

TEST_F(OutsideDecoderTest, JPEGDecodesThroughStb)
{
	std::vector<uint8_t> rgb;
	for (int i = 0; i < 16 * 8; i++)
	{
		rgb.insert(rgb.end(), { 200, 100, 50 });
	}
	std::vector<uint8_t> jpeg;
	ASSERT_TRUE(stbi_write_jpg_to_func(AppendBytes, &jpeg, 16, 8, 3, rgb.data(), 100));
	FImageSource* image = Load(jpeg);
	ASSERT_NE(image, nullptr);
	EXPECT_EQ(image->GetWidth(), 16);
	EXPECT_EQ(image->GetHeight(), 8);
	int translucency = 0;
	FBitmap bitmap = image->GetCachedBitmap(nullptr, Conv_Normal, &translucency);
	EXPECT_EQ(translucency, -1);
	const std::vector<int> pixel = Pixel(bitmap, 9, 5);
	EXPECT_NEAR(pixel[0], 50, 4);
	EXPECT_NEAR(pixel[1], 100, 4);
	EXPECT_NEAR(pixel[2], 200, 4);
	EXPECT_EQ(pixel[3], 255);
	EXPECT_EQ(image->GetPalettedPixels(Conv_Normal)[0], RGBToPaletteIndex(pixel[2], pixel[1], pixel[0], 255, false));
}

TEST_F(OutsideDecoderTest, GIFDecodesThroughStb)
{
	// 2 x 1 with a red and a blue colour; LZW codes clear, 0, 1, end.
	const std::vector<uint8_t> gif = { 'G', 'I', 'F', '8', '9', 'a', 2, 0, 1, 0, 0x80, 0, 0,
		0xFF, 0, 0, 0, 0, 0xFF,
		0x2C, 0, 0, 0, 0, 2, 0, 1, 0, 0,
		2, 2, 0x44, 0x0A, 0,
		0x3B };
	FImageSource* image = Load(gif);
	ASSERT_NE(image, nullptr);
	ASSERT_EQ(image->GetWidth(), 2);
	FBitmap bitmap = image->GetCachedBitmap(nullptr, Conv_Normal);
	EXPECT_EQ(Pixel(bitmap, 0, 0), (std::vector<int>{ 0, 0, 255, 255 }));
	EXPECT_EQ(Pixel(bitmap, 1, 0), (std::vector<int>{ 255, 0, 0, 255 }));
}

// A few bytes whose header claims more pixels (or a PNG chunk more bytes)
// than the bytes could hold are refused before stb_image decodes the claim.
TEST_F(OutsideDecoderTest, PicturesClaimingMorePixelsThanTheirBytesHoldAreRefused)
{
	struct Case
	{
		const char* format;
		std::vector<uint8_t> data;
		const char* claim;
	};
	std::vector<uint8_t> bmp(54, 0);
	bmp[0] = 'B';
	bmp[1] = 'M';
	bmp[10] = 54;
	bmp[14] = 40;
	bmp[18] = 0xE8, bmp[19] = 0x03; // 1000 x 1000
	bmp[22] = 0xE8, bmp[23] = 0x03;
	bmp[26] = 1;
	bmp[28] = 24;
	const Case cases[] = {
		// A logical screen of 4,098 x 10,752 and nothing else.
		{ "GIF", { 'G', 'I', 'F', '8', '9', 'a', 0x02, 0x10, 0x00, 0x2a, 0x00, 0x80, 0x00, 0x00, 0xff },
			"claims 4098 x 10752 pixels, more than its 15 bytes can hold" },
		// A frame header of 4,096 x 4,096 and the end.
		{ "JPEG", { 0xFF, 0xD8, 0xFF, 0xC0, 0, 11, 8, 0x10, 0, 0x10, 0, 1, 1, 0x11, 0, 0xFF, 0xD9 },
			"claims 4096 x 4096 pixels, more than its 17 bytes can hold" },
		{ "BMP", bmp, "claims 1000 x 1000 pixels, more than its 54 bytes can hold" },
		// A 16-bit PNG of 2 x 1 whose image data claims a gigabyte.
		{ "PNG", { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R', 0, 0, 0, 2, 0, 0, 0, 1,
					 16, 2, 0, 0, 0, 0, 0, 0, 0, 0x40, 0, 0, 0, 'I', 'D', 'A', 'T', 1, 2, 3 },
			"has a PNG chunk longer than the bytes after it" },
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.format);
		PrintCapture capture;
		ASSERT_TRUE(Mount({ { "BIGCLAIM", c.data } }));
		EXPECT_EQ(FImageSource::GetImage(Lump("BIGCLAIM"), false), nullptr);
		const std::string text = capture.Take();
		EXPECT_NE(text.find("BIGCLAIM"), std::string::npos) << text;
		EXPECT_NE(text.find(c.claim), std::string::npos) << text;
		Unmount();
	}
}

TEST_F(OutsideDecoderTest, SixteenBitPNGTakesItsOffsetsThroughStb)
{
	using namespace pngtest;
	std::vector<uint8_t> png = Signature();
	AddChunk(png, "IHDR", IHDR(1, 1, 16, 2));
	std::vector<uint8_t> offsets;
	PutBE32(offsets, 5);
	PutBE32(offsets, uint32_t(-3));
	AddChunk(png, "grAb", offsets);
	AddChunk(png, "IDAT", Compress({ 0, 0xFF, 0xFF, 0x80, 0x00, 0x00, 0x00 }));
	AddChunk(png, "IEND", {});
	FImageSource* image = Load(png);
	ASSERT_NE(image, nullptr);
	EXPECT_EQ(image->GetLeftOffset(), 5);
	EXPECT_EQ(image->GetTopOffset(), -3);
	FBitmap bitmap = image->GetCachedBitmap(nullptr, Conv_Normal);
	EXPECT_EQ(Pixel(bitmap, 0, 0), (std::vector<int>{ 0, 128, 255, 255 }));
}

// ---------------------------------------------------------------------------
// WebP

void PutLE32(std::vector<uint8_t>& out, uint32_t value)
{
	for (int i = 0; i < 4; i++) out.push_back(uint8_t(value >> (8 * i)));
}

// A lossless WebP of the BGRA pixels in the extended container, with a
// "grAb" chunk of the given bytes when there are any.
std::vector<uint8_t> MakeWebP(const std::vector<uint8_t>& bgra, int width, int height, const std::vector<uint8_t>& grab)
{
	uint8_t* encoded = nullptr;
	const size_t size = WebPEncodeLosslessBGRA(bgra.data(), width, height, width * 4, &encoded);
	EXPECT_GT(size, 20u);
	// The simple file: "RIFF", size, "WEBP", then the VP8L chunk.
	const std::vector<uint8_t> imageChunk(encoded + 12, encoded + size);
	WebPFree(encoded);

	std::vector<uint8_t> body = { 'W', 'E', 'B', 'P', 'V', 'P', '8', 'X' };
	PutLE32(body, 10);
	body.insert(body.end(), { 0x10, 0, 0, 0 });
	for (int value : { width - 1, height - 1 })
	{
		body.insert(body.end(), { uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16) });
	}
	body.insert(body.end(), imageChunk.begin(), imageChunk.end());
	if (!grab.empty())
	{
		body.insert(body.end(), { 'g', 'r', 'A', 'b' });
		PutLE32(body, uint32_t(grab.size()));
		body.insert(body.end(), grab.begin(), grab.end());
		if (grab.size() & 1) body.push_back(0);
	}
	std::vector<uint8_t> file = { 'R', 'I', 'F', 'F' };
	PutLE32(file, uint32_t(body.size()));
	file.insert(file.end(), body.begin(), body.end());
	return file;
}

const std::vector<uint8_t> webpPixels = {
	10, 20, 30, 255, 40, 50, 60, 200,
	70, 80, 90, 100, 0, 0, 0, 0,
};

TEST_F(OutsideDecoderTest, WebPPixelsAndTranslucency)
{
	FImageSource* image = Load(MakeWebP(webpPixels, 2, 2, {}));
	ASSERT_NE(image, nullptr);
	EXPECT_EQ(image->GetLeftOffset(), 0);
	int translucency = 0;
	FBitmap bitmap = image->GetCachedBitmap(nullptr, Conv_Normal, &translucency);
	EXPECT_EQ(translucency, -1) << "semi-transparent pixels are left to the caller's scan";
	EXPECT_EQ(Pixel(bitmap, 0, 0), (std::vector<int>{ 10, 20, 30, 255 }));
	EXPECT_EQ(Pixel(bitmap, 1, 0), (std::vector<int>{ 40, 50, 60, 200 }));
	const TArray<uint8_t> luminance = image->GetPalettedPixels(Conv_Luminance);
	EXPECT_EQ(luminance[2], (60 * 77 + 50 * 143 + 40 * 37) >> 8) << "alpha 200 keeps its full luminance";
	EXPECT_EQ(luminance[1], 0) << "alpha 100 is transparent";
}

TEST_F(OutsideDecoderTest, WebPGrabChunk)
{
	struct Case
	{
		std::vector<uint8_t> grab;
		int x, y;
	} cases[] = {
		{ { 3, 0, 4, 0 }, 3, 4 },
		{ { 0xFF, 0xFF, 0xFF, 0xFF }, 65535, 65535 },
		{ { 7, 0, 9 }, 0, 0 },
	};
	for (const Case& test : cases)
	{
		FImageSource* image = Load(MakeWebP(webpPixels, 2, 2, test.grab));
		ASSERT_NE(image, nullptr);
		EXPECT_EQ(image->GetLeftOffset(), test.x) << test.grab.size();
		EXPECT_EQ(image->GetTopOffset(), test.y) << test.grab.size();
		Unmount();
	}
}

TEST_F(OutsideDecoderTest, WebPThatFailsToDecodeLeavesNoPixels)
{
	std::vector<uint8_t> file = MakeWebP(webpPixels, 2, 2, {});
	// Past the VP8L chunk's 5-byte header the bit stream is garbage.
	const size_t streamStart = 12 + 18 + 8 + 5;
	for (size_t i = streamStart; i < file.size(); i++) file[i] = 0xFF;
	FImageSource* image = Load(file);
	ASSERT_NE(image, nullptr);
	FBitmap bitmap = image->GetCachedBitmap(nullptr, Conv_Normal);
	for (int y = 0; y < 2; y++)
	{
		for (int x = 0; x < 2; x++)
		{
			EXPECT_EQ(Pixel(bitmap, x, y), (std::vector<int>{ 0, 0, 0, 0 }));
		}
	}
}

} // namespace
