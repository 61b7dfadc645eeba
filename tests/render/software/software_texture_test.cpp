// Software textures on fixture textures: sizes and bits, column wrapping,
// span lists, the mip chain against a model of its filter, and pixels that
// are built once.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "render/software/camera_texture.h"
#include "render/software/software_texture.h"
#include "render/software/texture_fixture.h"
#include "render/software/warp_texture.h"

using swtest::FixtureGameTexture;

namespace
{

uint32_t TexturePattern(int x, int y)
{
	return 0xFF000000u | uint32_t((x * 37 + y * 11) & 0xFF) << 16 | uint32_t((x * 5 + y * 71) & 0xFF) << 8 |
		uint32_t((x * 13 + y * 3 + 1) & 0xFF);
}

// The mip levels the filter makes, computed channel by channel from the
// rules: linear light, a 2 × 2 box reaching two texels on, a sharpening
// against the 3 × 3 average that wraps at the edges, then gamma again.
std::vector<uint32_t> ModelMipmaps(int width, int height, const std::vector<uint32_t>& levelZero)
{
	auto levels = [](int w, int h) {
		int bits = 0;
		for (int v = std::max(w, h); v > 0; v >>= 1) bits++;
		return bits;
	};
	std::vector<uint32_t> result = levelZero;
	std::vector<std::vector<float>> previous(4);
	for (int channel = 0; channel < 4; channel++)
	{
		for (uint32_t texel : levelZero)
		{
			previous[size_t(channel)].push_back(std::pow(float((texel >> (8 * channel)) & 0xFF) * 0.003921569f, 2.2f));
		}
	}
	int sw = width, sh = height;
	for (int level = 1; level < levels(width, height); level++)
	{
		const int w = std::max(width >> level, 1), h = std::max(height >> level, 1);
		std::vector<uint32_t> packed(size_t(w * h), 0);
		std::vector<std::vector<float>> next(4);
		for (int channel = 0; channel < 4; channel++)
		{
			const std::vector<float>& p = previous[size_t(channel)];
			std::vector<float> box(size_t(w * h));
			for (int x = 0; x < w; x++)
			{
				for (int y = 0; y < h; y++)
				{
					const int x1 = std::min(2 * x + 2, sw - 1), y1 = std::min(2 * y + 2, sh - 1);
					box[size_t(x * h + y)] = (p[size_t(2 * x * sh + 2 * y)] + p[size_t(2 * x * sh + y1)] +
						p[size_t(x1 * sh + 2 * y)] + p[size_t(x1 * sh + y1)]) * 0.25f;
				}
			}
			std::vector<float> sharp(box.size());
			for (int x = 0; x < w; x++)
			{
				for (int y = 0; y < h; y++)
				{
					float sum = 0;
					for (int dx = -1; dx <= 1; dx++)
					{
						for (int dy = -1; dy <= 1; dy++)
						{
							sum += box[size_t(((x + dx + w) % w) * h + (y + dy + h) % h)];
						}
					}
					const float v = box[size_t(x * h + y)];
					sharp[size_t(x * h + y)] = v + (v - sum * 0.11111111f) * 0.08f;
					const int byte = int(std::pow(std::max(sharp[size_t(x * h + y)], 0.0f), 0.45454544f) * 255.0f + 0.5f);
					packed[size_t(x * h + y)] |= uint32_t(std::clamp(byte, 0, 255)) << (8 * channel);
				}
			}
			next[size_t(channel)] = sharp;
		}
		result.insert(result.end(), packed.begin(), packed.end());
		previous = next;
		sw = w;
		sh = h;
	}
	return result;
}

} // namespace

TEST(SoftwareTextureTest, SizesGiveTheBitsAndMask)
{
	struct Case
	{
		int width, height, widthBits, widthMask, heightBits, levels;
		size_t bgraPixels;
	};
	const Case cases[] = { { 64, 128, 6, 63, 7, 8, 10923 }, { 65, 100, 6, 63, 7, 7, 0 }, { 64, 64, 6, 63, 6, 7, 5461 },
		{ 1, 1, 0, 0, 0, 1, 1 } };
	for (const Case& test : cases)
	{
		FixtureGameTexture texture(test.width, test.height, TexturePattern);
		FSoftwareTexture software(texture.game.get());
		EXPECT_EQ(software.GetPhysicalWidth(), test.width);
		EXPECT_EQ(software.GetWidthBits(), test.widthBits) << test.width << " x " << test.height;
		EXPECT_EQ(software.GetWidthMask(), test.widthMask) << test.width << " x " << test.height;
		EXPECT_EQ(software.GetHeightBits(), test.heightBits) << test.width << " x " << test.height;
		EXPECT_EQ(software.MipmapLevels(), test.levels) << test.width << " x " << test.height;
		if (test.bgraPixels > 0)
		{
			EXPECT_EQ(software.MipmapPixelCount(), test.bgraPixels);
			software.GetPixelsBgraLocked();
			EXPECT_EQ(software.MipmapPixelCount(), test.bgraPixels);
		}
	}
}

TEST(SoftwareTextureTest, ColumnsWrapByMaskOrRemainder)
{
	struct Case
	{
		int width;
		int column;
		int physical;
	};
	const Case cases[] = { { 64, 63, 63 }, { 64, 64, 0 }, { 64, 130, 2 }, { 65, 64, 64 }, { 65, 65, 0 }, { 65, 131, 1 },
		{ 65, 66, 1 } };
	for (const Case& test : cases)
	{
		FixtureGameTexture texture(test.width, 8, TexturePattern);
		FSoftwareTexture software(texture.game.get());
		EXPECT_EQ(software.PhysicalColumn(uint32_t(test.column) << 16), test.physical)
			<< "column " << test.column << " of " << test.width;
	}
	FixtureGameTexture texture(65, 8, TexturePattern);
	FSoftwareTexture software(texture.game.get());
	const uint8_t* column = software.GetColumn(FSoftwareTexture::PixelsNormal, uint32_t(66) << 16, nullptr);
	EXPECT_EQ(column[3], uint8_t(TexturePattern(1, 3)));
}

TEST(SoftwareTextureTest, MaskedColumnsListTheirOpaqueRuns)
{
	FixtureGameTexture masked(2, 16, [](int x, int y) { return x == 0 && y >= 2 && y < 10 ? 0xFF000000u | 5u : 0u; }, true);
	FSoftwareTexture software(masked.game.get());
	for (int set : { FSoftwareTexture::PixelsNormal, FSoftwareTexture::PixelsBgra })
	{
		const FSoftwareTextureSpan* spans = nullptr;
		if (set == FSoftwareTexture::PixelsBgra)
		{
			software.GetColumnBgra(0, &spans);
		}
		else
		{
			software.GetColumn(set, 0, &spans);
		}
		ASSERT_NE(spans, nullptr);
		EXPECT_EQ(spans[0].TopOffset, 2);
		EXPECT_EQ(spans[0].Length, 8);
		EXPECT_EQ(spans[1].Length, 0) << "set " << set;
		software.GetColumn(FSoftwareTexture::PixelsNormal, 1 << 16, &spans);
		EXPECT_EQ(spans[0].Length, 0) << "a fully transparent column has no runs";
	}

	FixtureGameTexture solid(3, 16, [](int, int) { return 0u; });
	FSoftwareTexture unmasked(solid.game.get());
	const FSoftwareTextureSpan* first = nullptr;
	const FSoftwareTextureSpan* last = nullptr;
	unmasked.GetColumn(FSoftwareTexture::PixelsNormal, 0, &first);
	unmasked.GetColumn(FSoftwareTexture::PixelsNormal, 2 << 16, &last);
	EXPECT_EQ(first, last) << "one list serves every column";
	EXPECT_EQ(first[0].TopOffset, 0);
	EXPECT_EQ(first[0].Length, 16);
	EXPECT_EQ(first[1].Length, 0);
}

TEST(SoftwareTextureTest, PixelsAreBuiltOncePerTexture)
{
	FixtureGameTexture texture(8, 8, TexturePattern);
	FSoftwareTexture software(texture.game.get());
	FSoftwareTexture::CurrentUpdate = 40;
	software.UpdatePixels(FSoftwareTexture::PixelsNormal);
	software.UpdatePixels(FSoftwareTexture::PixelsNormal);
	software.GetPixels(FSoftwareTexture::PixelsAlpha);
	EXPECT_EQ(texture.pixels->eightBitRequests, 1);
	EXPECT_FALSE(texture.pixels->lastAlpha);
	FSoftwareTexture::CurrentUpdate = 41;
	EXPECT_EQ(software.GetPixels(FSoftwareTexture::PixelsNormal)[9], uint8_t(TexturePattern(1, 1)));
	EXPECT_EQ(texture.pixels->eightBitRequests, 1) << "a new frame reuses the pixels";
	software.GetPixelsBgra();
	software.GetPixelsBgra();
	EXPECT_EQ(texture.pixels->bgraRequests, 1);

	software.Unload();
	EXPECT_EQ(software.GetPixels(FSoftwareTexture::PixelsNormal)[0], uint8_t(TexturePattern(0, 0)));
	EXPECT_EQ(texture.pixels->eightBitRequests, 2) << "made again after Unload";
	FSoftwareTexture::CurrentUpdate = 0;
}

TEST(SoftwareTextureTest, MipmapsFollowTheModel)
{
	struct Size
	{
		int width, height;
	};
	for (const Size size : { Size{ 4, 4 }, Size{ 8, 2 }, Size{ 5, 7 }, Size{ 16, 1 } })
	{
		FixtureGameTexture texture(size.width, size.height, TexturePattern);
		FSoftwareTexture software(texture.game.get());
		const uint32_t* pixels = software.GetPixelsBgraLocked();
		std::vector<uint32_t> levelZero;
		for (int x = 0; x < size.width; x++)
		{
			for (int y = 0; y < size.height; y++)
			{
				levelZero.push_back(TexturePattern(x, y));
			}
		}
		const std::vector<uint32_t> expected = ModelMipmaps(size.width, size.height, levelZero);
		ASSERT_EQ(expected.size(), software.MipmapPixelCount());
		for (size_t i = 0; i < expected.size(); i++)
		{
			ASSERT_EQ(pixels[i], expected[i]) << size.width << " x " << size.height << " texel " << i;
		}
	}
}

TEST(SoftwareTextureTest, TheRightKindIsMadeOnceForEachGameTexture)
{
	FixtureGameTexture plain(8, 8, TexturePattern);
	FSoftwareTexture* made = GetSoftwareTexture(plain.game.get());
	EXPECT_EQ(GetSoftwareTexture(plain.game.get()), made);
	EXPECT_EQ(dynamic_cast<FWarpTexture*>(made), nullptr);

	FixtureGameTexture warped(8, 8, TexturePattern, false, 2);
	EXPECT_NE(dynamic_cast<FWarpTexture*>(GetSoftwareTexture(warped.game.get())), nullptr);

	auto* canvasTexture = new FCanvasTexture(16, 8);
	FGameTexture camera(canvasTexture, "CAMTEX", TexUse_Wall);
	auto* cameraSoftware = dynamic_cast<FSWCanvasTexture*>(GetSoftwareTexture(&camera));
	ASSERT_NE(cameraSoftware, nullptr);
	EXPECT_EQ(GetSWCamTex(canvasTexture), cameraSoftware);
	EXPECT_FALSE(cameraSoftware->HasMipmaps());
}

TEST(SoftwareTextureTest, PalettedLookupsRefuseBadIdsAndTheNullTexture)
{
	TexMan.DeleteAll();
	const FTextureID none = TexMan.AddGameTexture(std::make_unique<FGameTexture>("-", TexUse_Null));
	auto* pixels = new swtest::FixtureTexture(8, 8, TexturePattern);
	const FTextureID wall = TexMan.AddGameTexture(std::make_unique<FGameTexture>(pixels, "WALL", TexUse_Wall));
	EXPECT_EQ(GetPalettedSWTexture(FTextureID(-1), true, false, false), nullptr);
	EXPECT_EQ(GetPalettedSWTexture(FTextureID(99), true, false, false), nullptr);
	EXPECT_EQ(GetPalettedSWTexture(none, true, false, false), nullptr);
	EXPECT_NE(GetPalettedSWTexture(none, true, false, true), nullptr);
	FSoftwareTexture* software = GetPalettedSWTexture(wall, true, true, false);
	ASSERT_NE(software, nullptr);
	EXPECT_EQ(software->GetGameTexture(), TexMan.GetGameTexture(wall));
	TexMan.DeleteAll();
}
