// Camera and warping textures on fixture textures: the wave steps, the warp
// against a model of its waves, pixels made once per frame time, the mip
// chain of wide warped textures, and the canvases of camera textures.

#include <gtest/gtest.h>

#include <vector>

#include "render/software/camera_texture.h"
#include "render/software/texture_fixture.h"
#include "render/software/warp_texture.h"
#include "support/fake_frame_buffer.h"
#include "textures/palette.h"

using swtest::FixtureGameTexture;

namespace
{

uint32_t WarpPattern(int x, int y)
{
	return 0xFF000000u | uint32_t(x & 0xFF) << 16 | uint32_t(y & 0xFF) << 8 | uint32_t((x * 7 + y) & 0xFF);
}

int Modulo(int value, int divisor)
{
	return ((value % divisor) + divisor) % divisor;
}

class WarpTextureTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		saved = activeFrameBuffer;
		activeFrameBuffer = &screen;
	}
	void TearDown() override { activeFrameBuffer = saved; }

	testsupport::FakeFrameBuffer screen{ 320, 200 };
	DFrameBuffer* saved = nullptr;
};

} // namespace

TEST_F(WarpTextureTest, WaveStepsGrowForWidthsThatAreNoPowerOfTwo)
{
	struct Case
	{
		int width, height, widthMultiplier, heightMultiplier;
	};
	const Case cases[] = { { 64, 64, 128, 128 }, { 100, 64, 163, 128 }, { 64, 100, 128, 163 }, { 1, 3, 128, 170 } };
	for (const Case& test : cases)
	{
		FixtureGameTexture texture(test.width, test.height, WarpPattern, false, 1);
		FWarpTexture warp(texture.game.get(), 1);
		EXPECT_EQ(warp.GetWidthOffsetMultiplier(), test.widthMultiplier) << test.width;
		EXPECT_EQ(warp.GetHeightOffsetMultiplier(), test.heightMultiplier) << test.height;
	}
	EXPECT_EQ(FWarpTexture::NextPo2(100), 128);
	EXPECT_EQ(FWarpTexture::NextPo2(64), 64);
	EXPECT_EQ(FWarpTexture::NextPo2(1), 1);
}

TEST_F(WarpTextureTest, TypeTwoFollowsItsWaves)
{
	const int16_t* sine = TexMan.GetWarpSineTable();
	auto wave = [&](uint32_t angle) { return int(sine[angle & 2047]); };
	const int w = 64, h = 32;
	std::vector<uint32_t> source(size_t(w * h));
	for (int x = 0; x < w; x++)
	{
		for (int y = 0; y < h; y++)
		{
			source[size_t(x * h + y)] = WarpPattern(x, y);
		}
	}
	std::vector<uint32_t> warped(source.size());
	// Time 0 and speed 1 start the phases at 300, 1200, 900 and 700.
	FWarpTexture::Warp(warped.data(), source.data(), w, h, 128, 128, 0, 2, 1.0f);
	for (int x = 0; x < w; x += 7)
	{
		const int a = wave((uint32_t(x) * 128 + 300) >> 2) >> 13;
		const int b = (wave((uint32_t(x) * 128 + 1200) >> 2) >> 13) + 128;
		for (int y = 0; y < h; y += 3)
		{
			const int sx = Modulo(x + 128 + (wave((900 + uint32_t(y) * 128) >> 2) >> 13) + a, w);
			const int sy = Modulo(b + y + (wave((700 + uint32_t(y) * 128) >> 2) >> 13), h);
			ASSERT_EQ(warped[size_t(x * h + y)], WarpPattern(sx, sy)) << x << ", " << y;
		}
	}
}

TEST_F(WarpTextureTest, TypeOneShiftsRowsThenColumns)
{
	const int16_t* sine = TexMan.GetWarpSineTable();
	auto wave = [&](uint32_t angle) { return int(sine[angle & 2047]); };
	const int w = 16, h = 8;
	std::vector<uint8_t> source(size_t(w * h));
	for (size_t i = 0; i < source.size(); i++)
	{
		source[i] = uint8_t(i);
	}
	std::vector<uint8_t> warped(source.size());
	const uint64_t time = 1234;
	FWarpTexture::Warp(warped.data(), source.data(), w, h, 128, 128, time, 1, 2.0f);
	const uint32_t phase = uint32_t(float(time) * 2.0f * 32.0f / 28.0f);
	for (int x = 0; x < w; x++)
	{
		const int columnShift = Modulo(wave((uint32_t(x + 17) * 128 + uint32_t(time)) >> 2) >> 11, h);
		for (int y = 0; y < h; y++)
		{
			const int row = (columnShift + y) % h;
			const int rowShift = Modulo(wave((uint32_t(row) * 128 + phase) >> 2) >> 11, w);
			ASSERT_EQ(warped[size_t(x * h + y)], source[size_t(((rowShift + x) % w) * h + row)]) << x << ", " << y;
		}
	}
}

TEST_F(WarpTextureTest, WarpedPixelsAreMadeOncePerFrameTime)
{
	FixtureGameTexture texture(64, 64, WarpPattern, false, 1);
	FWarpTexture warp(texture.game.get(), 1);
	screen.frameTime = 100;
	const uint32_t* first = warp.GetPixelsBgraLocked();
	const std::vector<uint32_t> before(first, first + 64 * 64);
	warp.GetPixelsBgraLocked();
	EXPECT_EQ(texture.pixels->bgraRequests, 1);
	EXPECT_FALSE(warp.CheckModified(FSoftwareTexture::PixelsBgra));
	EXPECT_TRUE(warp.CheckModified(FSoftwareTexture::PixelsNormal));
	warp.GetPixelsLocked(FSoftwareTexture::PixelsNormal);
	warp.GetPixelsLocked(FSoftwareTexture::PixelsNormal);
	EXPECT_EQ(texture.pixels->eightBitRequests, 1);

	screen.frameTime = 400;
	EXPECT_TRUE(warp.CheckModified(FSoftwareTexture::PixelsBgra));
	const uint32_t* later = warp.GetPixelsBgraLocked();
	EXPECT_EQ(texture.pixels->bgraRequests, 2);
	EXPECT_NE(std::vector<uint32_t>(later, later + 64 * 64), before) << "the waves moved";
}

TEST_F(WarpTextureTest, WideTexturesKeepTheirWholeMipChainInBounds)
{
	// 256 × 16: the chain holds 5471 texels, more than w × h × 4 / 3 + 1.
	FixtureGameTexture texture(256, 16, WarpPattern, false, 2);
	FWarpTexture warp(texture.game.get(), 2);
	screen.frameTime = 5;
	const uint32_t* pixels = warp.GetPixelsBgraLocked();
	ASSERT_EQ(warp.MipmapPixelCount(), 5471u);
	// The fast filter: each channel the rounded mean of the four texels two
	// apart, clamped to the level's edge.
	const uint32_t* level0 = pixels;
	const uint32_t* level1 = pixels + 256 * 16;
	for (int x : { 0, 50, 127 })
	{
		for (int y : { 0, 3, 7 })
		{
			const int x1 = std::min(2 * x + 2, 255), y1 = std::min(2 * y + 2, 15);
			uint32_t expected = 0;
			for (int shift = 0; shift < 32; shift += 8)
			{
				const uint32_t sum = ((level0[2 * x * 16 + 2 * y] >> shift) & 0xFF) +
					((level0[x1 * 16 + 2 * y] >> shift) & 0xFF) + ((level0[2 * x * 16 + y1] >> shift) & 0xFF) +
					((level0[x1 * 16 + y1] >> shift) & 0xFF);
				expected |= ((sum + 2) >> 2) << shift;
			}
			EXPECT_EQ(level1[x * 8 + y], expected) << x << ", " << y;
		}
	}
	EXPECT_EQ(pixels[5470] >> 24, 0xFFu) << "the last level is written";
}

TEST(CameraTextureTest, AnUndrawnCameraShowsTwoHalvesAndADrawnOneItsCanvas)
{
	GPalette.IndexRemap[9] = 77;
	auto* canvasTexture = new FCanvasTexture(4, 2);
	FGameTexture camera(canvasTexture, "CAMTEX", TexUse_Wall);
	auto* software = static_cast<FSWCanvasTexture*>(GetSoftwareTexture(&camera));
	canvasTexture->needsUpdate = false;
	const uint8_t* pixels = software->GetPixelsLocked(FSoftwareTexture::PixelsNormal);
	EXPECT_TRUE(canvasTexture->needsUpdate) << "asking for the pixels marks the camera in use";
	EXPECT_EQ(pixels[0], 0);
	EXPECT_EQ(pixels[3], 0);
	EXPECT_EQ(pixels[4], 255);
	EXPECT_EQ(pixels[7], 255);
	const uint32_t* bgra = software->GetPixelsBgraLocked();
	EXPECT_EQ(bgra[3], 0u);
	EXPECT_EQ(bgra[4], 0xFFFFFFFFu);

	// Canvas pixel (x = 1, y = 1) lands at column 1, row 1.
	DCanvas* canvas = software->GetCanvas();
	canvas->GetPixels()[canvas->GetPitch() + 1] = 9;
	software->UpdatePixels(false);
	EXPECT_FALSE(canvasTexture->needsUpdate);
	EXPECT_FALSE(canvasTexture->firstUpdate);
	EXPECT_EQ(software->GetPixelsLocked(0)[1 * 2 + 1], 77);

	DCanvas* canvasBgra = software->GetCanvasBgra();
	reinterpret_cast<uint32_t*>(canvasBgra->GetPixels())[canvasBgra->GetPitch() + 2] = 0xFF102030;
	software->UpdatePixels(true);
	EXPECT_EQ(software->GetPixelsBgraLocked()[2 * 2 + 1], 0xFF102030u);

	software->Unload();
	EXPECT_EQ(software->GetCanvas(), nullptr);
	GPalette.IndexRemap[9] = 0;
}
