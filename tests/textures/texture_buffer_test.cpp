// Base textures: upload buffers, edge smoothing, row bands, hardware slots
// and brightmaps.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "textures/brightmap_image.h"
#include "textures/hardware_texture.h"
#include "textures/image.h"
#include "textures/palette.h"
#include "textures/textures.h"
#include "textures/upscalers/upscale.h"
#include "textures/image_test_support.h"

namespace
{

// An image whose BGRA pixels the test owns (row-major, width × 4 per row)
// and whose 8-bit pixels are column-major bytes the test owns. Image sources
// live in the image arena and are never destroyed, so they hold no storage.
class TestImage : public FImageSource
{
public:
	TestImage(int width, int height, const uint8_t* bgra, const uint8_t* indices = nullptr, bool masked = true)
		: bgra(bgra), indices(indices)
	{
		Width = width;
		Height = height;
		Masked = masked;
	}
	PalettedPixelBuffer CreatePalettedPixels(int, int) override
	{
		PalettedPixelBuffer result(size_t(Width) * Height);
		if (indices != nullptr) memcpy(result.Data(), indices, size_t(Width) * Height);
		return result;
	}
	int CopyPixels(FBitmap* bmp, int conversion, int frame) override
	{
		if (bgra == nullptr) return FImageSource::CopyPixels(bmp, conversion, frame);
		for (int y = 0; y < Height; y++)
		{
			memcpy(bmp->GetPixels() + y * bmp->GetPitch(), bgra + y * Width * 4, size_t(Width) * 4);
		}
		return -1;
	}

private:
	const uint8_t* bgra;
	const uint8_t* indices;
};

// BGRA texels of a width × height picture whose rows are visible (alpha 255)
// where visible(y) says so, transparent elsewhere.
template<class Visible>
std::vector<uint8_t> Rows(int width, int height, Visible visible)
{
	std::vector<uint8_t> pixels(size_t(width) * height * 4, 0);
	for (int y = 0; y < height; y++)
	{
		if (!visible(y)) continue;
		for (int x = 0; x < width; x++)
		{
			uint8_t* texel = &pixels[size_t(y * width + x) * 4];
			texel[0] = uint8_t(x);
			texel[1] = uint8_t(y);
			texel[2] = 100;
			texel[3] = 255;
		}
	}
	return pixels;
}

class TextureBuffers : public ::testing::Test
{
protected:
	void SetUp() override
	{
		FImageSource::ClearImages();
		imagetest::SetTestPalette();
	}
	void TearDown() override { FImageSource::ClearImages(); }

	std::unique_ptr<FTexture> Texture(int width, int height, const std::vector<uint8_t>& bgra, bool masked = true)
	{
		return std::unique_ptr<FTexture>(CreateImageTexture(new TestImage(width, height, bgra.data(), nullptr, masked)));
	}
};

} // namespace

TEST_F(TextureBuffers, ExpandIndexedAndContentKey)
{
	const std::vector<uint8_t> opaque = Rows(2, 2, [](int) { return true; });
	auto texture = Texture(2, 2, opaque);
	const FTextureBuffer expanded = texture->CreateTexBuffer(0, TexBuf_Expand);
	ASSERT_EQ(expanded.Width, 4);
	ASSERT_EQ(expanded.Height, 4);
	for (int y = 0; y < 4; y++)
	{
		for (int x = 0; x < 4; x++)
		{
			const bool ring = x == 0 || y == 0 || x == 3 || y == 3;
			EXPECT_EQ(expanded.Pixels[(y * 4 + x) * 4 + 3], ring ? 0 : 255) << x << "," << y;
		}
	}
	EXPECT_EQ(expanded.Pixels[(2 * 4 + 2) * 4 + 0], 1) << "texel (1, 1) lands at (2, 2)";
	const FImageSource* image = texture->GetSourceImage();
	EXPECT_EQ(expanded.ContentKey, uint64_t(image->GetImageNumber()) | (uint64_t(1) << 48));
	EXPECT_EQ(texture->GetTranslucency(), 0) << "opaque texels";

	// Without expansion the bitmap's own store becomes the buffer.
	const FTextureBuffer plain = texture->CreateTexBuffer(0, 0);
	EXPECT_EQ(plain.Width, 2);
	EXPECT_TRUE(plain.OwnsPixels);
	EXPECT_EQ(plain.ContentKey, uint64_t(image->GetImageNumber()));

	// Indexed buffers are the 8-bit pixels row by row.
	const uint8_t columns[6] = { 1, 2, 3, 4, 5, 6 }; // 3 × 2, column-major
	std::unique_ptr<FTexture> paletted(CreateImageTexture(new TestImage(3, 2, nullptr, columns)));
	const FTextureBuffer indexed = paletted->CreateTexBuffer(0, TexBuf_Indexed | TexBuf_Expand);
	ASSERT_EQ(indexed.Width, 3);
	ASSERT_EQ(indexed.Height, 2);
	const uint8_t rows[6] = { 1, 3, 5, 2, 4, 6 };
	EXPECT_EQ(memcmp(indexed.Pixels, rows, 6), 0);
	EXPECT_EQ(indexed.ContentKey, 0u);

	// Sizes only: no pixels, but the expanded size.
	const FTextureBuffer check = texture->CreateTexBuffer(0, TexBuf_CheckOnly | TexBuf_Expand);
	EXPECT_EQ(check.Pixels, nullptr);
	EXPECT_EQ(check.Width, 4);
}

TEST_F(TextureBuffers, TranslucencyAndTranslations)
{
	std::vector<uint8_t> halfAlpha = Rows(2, 2, [](int) { return true; });
	halfAlpha[3] = 128;
	auto texture = Texture(2, 2, halfAlpha);
	EXPECT_EQ(texture->GetTranslucency(), -1);

	// A translated buffer says nothing about the texture itself.
	FRemapTable red;
	red.MakeIdentity();
	for (PalEntry& color : red.TargetColors) color = PalEntry(255, 255, 0, 0);
	const FTranslationID id = GPalette.AddTranslation(TTABLE_ScriptAdded, &red, 1);
	const FTextureBuffer translated = texture->CreateTexBuffer(id.index(), 0);
	ASSERT_NE(translated.Pixels, nullptr);
	EXPECT_EQ(texture->GetTranslucency(), -1);
	EXPECT_EQ(translated.ContentKey >> 32, uint64_t(GPalette.TranslationToTable(id)->StoreIndex));

	EXPECT_TRUE(texture->DetermineTranslucency());
	EXPECT_EQ(texture->GetTranslucency(), 1) << "alpha 128 is partly transparent";
	const std::vector<uint8_t> holes = Rows(2, 2, [](int y) { return y == 0; });
	EXPECT_FALSE(Texture(2, 2, holes)->DetermineTranslucency()) << "fully transparent texels are not translucent";
}

TEST_F(TextureBuffers, LuminosityTranslationsGoThroughTheHook)
{
	const TextureBackendCallbacks saved = TextureBackendHooks;
	static int recolouredCount;
	static int recolouredTranslation;
	recolouredCount = 0;
	TextureBackendHooks.ApplyLuminosityTranslation = [](int translation, uint8_t* pixels, int count) {
		recolouredTranslation = translation;
		recolouredCount = count;
		pixels[0] = 42;
	};
	const std::vector<uint8_t> opaque = Rows(3, 2, [](int) { return true; });
	auto texture = Texture(3, 2, opaque);
	const int luminosity = 0x40000000 | (5 << 16) | (10 << 8) | 200;
	const FTextureBuffer buffer = texture->CreateTexBuffer(luminosity, TexBuf_Expand);
	EXPECT_EQ(recolouredTranslation, luminosity);
	EXPECT_EQ(recolouredCount, 5 * 4) << "every texel of the expanded buffer";
	EXPECT_EQ(buffer.Pixels[0], 42);
	TextureBackendHooks = saved;
}

TEST_F(TextureBuffers, PostProcessingBands)
{
	struct Case
	{
		const char* what;
		int width;
		int height;
		bool (*visible)(int y);
		bool masked;
		int areaCount;
		std::vector<FloatRect> areas;
	};
	const Case cases[] = {
		{ "opaque", 16, 64, [](int) { return true; }, false, 0, {} },
		{ "gap of 10 merges", 16, 64, [](int y) { return y < 10 || (y >= 20 && y < 30); }, true, 1,
			{ { -1, 0, -1, 30.f / 64 } } },
		{ "gap of 30 splits", 16, 64, [](int y) { return y < 10 || (y >= 40 && y < 50); }, true, 2,
			{ { -1, 0, -1, 0.15625f }, { -1, 0.625f, -1, 0.15625f } } },
		{ "taller than 512", 16, 513, [](int y) { return y < 10; }, true, -1, {} },
		{ "one texel wide", 1, 16, [](int y) { return y < 4; }, false, 0, {} },
		{ "one visible row", 4, 64, [](int y) { return y == 30; }, true, 1, { { -1, 30.f / 64, -1, 2.f / 64 } } },
		{ "five bands", 4, 200, [](int y) { return y % 40 == 0; }, true, -1, {} },
		{ "nothing visible", 4, 8, [](int) { return false; }, true, 0, {} },
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.what);
		const std::vector<uint8_t> pixels = Rows(c.width, c.height, c.visible);
		auto texture = Texture(c.width, c.height, pixels);
		texture->CreateTexBuffer(0, TexBuf_ProcessData);
		EXPECT_EQ(texture->isMasked(), c.masked);
		ASSERT_EQ(texture->GetAreaCount(), c.areaCount);
		for (size_t i = 0; i < c.areas.size(); i++)
		{
			const FloatRect& area = texture->GetAreas()[i];
			EXPECT_FLOAT_EQ(area.left, -1);
			EXPECT_FLOAT_EQ(area.width, -1);
			EXPECT_FLOAT_EQ(area.top, c.areas[i].top) << i;
			EXPECT_FLOAT_EQ(area.height, c.areas[i].height) << i;
		}
		// A search that found bands or gave up is not made again.
		if (c.areaCount != 0)
		{
			EXPECT_FALSE(texture->FindHoles(pixels.data(), c.width, c.height));
			EXPECT_EQ(texture->GetAreaCount(), c.areaCount);
		}
	}
}

TEST_F(TextureBuffers, SmoothEdgesFillsFromOpaqueNeighbours)
{
	// 3 × 3: the centre is transparent; its first opaque neighbour in the
	// order above, left, right, ... gives its colour, its alpha stays 0.
	std::vector<uint8_t> pixels(3 * 3 * 4, 0);
	auto texel = [&](int x, int y) { return &pixels[size_t(y * 3 + x) * 4]; };
	texel(0, 1)[0] = 50; // left of the centre
	texel(0, 1)[3] = 255;
	texel(2, 2)[0] = 70; // below right
	texel(2, 2)[3] = 255;
	FTexture texture(3, 3);
	EXPECT_TRUE(texture.SmoothEdges(pixels.data(), 3, 3));
	EXPECT_EQ(texel(1, 1)[0], 50);
	EXPECT_EQ(texel(1, 1)[3], 0);
	EXPECT_EQ(texel(2, 1)[0], 70) << "an edge texel looks below";
	EXPECT_EQ(texel(1, 2)[0], 70) << "a bottom texel looks right";
	EXPECT_EQ(texel(2, 0)[0], 0) << "edge texels do not look diagonally";
	EXPECT_EQ(texel(0, 0)[0], 50) << "the corner looks below";

	std::vector<uint8_t> opaque(2 * 2 * 4, 255);
	EXPECT_FALSE(texture.SmoothEdges(opaque.data(), 2, 2));
	opaque[7] = 200;
	EXPECT_TRUE(texture.SmoothEdges(opaque.data(), 2, 2)) << "a partly transparent texel";
	EXPECT_FALSE(texture.SmoothEdges(opaque.data(), 1, 4));
}

TEST_F(TextureBuffers, TrimBordersAndRealHeight)
{
	std::vector<uint8_t> one(16 * 16 * 4, 0);
	one[size_t(7 * 16 + 5) * 4 + 3] = 255;
	uint16_t rect[4] = {};
	ASSERT_TRUE(Texture(16, 16, one)->TrimBorders(rect));
	EXPECT_EQ(std::vector<uint16_t>(rect, rect + 4), (std::vector<uint16_t>{ 5, 7, 1, 1 }));
	ASSERT_TRUE(Texture(16, 16, std::vector<uint8_t>(16 * 16 * 4, 0))->TrimBorders(rect));
	EXPECT_EQ(std::vector<uint16_t>(rect, rect + 4), (std::vector<uint16_t>{ 0, 0, 1, 1 }));

	std::vector<uint8_t> columns(4 * 12, 0);
	columns[2 * 12 + 9] = 5; // texel (2, 9)
	columns[0 * 12 + 3] = 1;
	std::unique_ptr<FTexture> paletted(CreateImageTexture(new TestImage(4, 12, nullptr, columns.data())));
	EXPECT_EQ(paletted->CheckRealHeight(), 9);
	EXPECT_EQ(FTexture(4, 4).CheckRealHeight(), 0);
}

namespace
{
struct CountingHardwareTexture : IHardwareTexture
{
	explicit CountingHardwareTexture(int bytes) : bytesPerTexel(bytes) { live++; }
	~CountingHardwareTexture() override { live--; }
	int bytesPerTexel;
	static inline int live = 0;
};
} // namespace

TEST_F(TextureBuffers, HardwareTextureSlots)
{
	const TextureBackendCallbacks saved = TextureBackendHooks;
	TextureBackendHooks.CreateHardwareTexture = [](int bytes) -> IHardwareTexture* {
		return new CountingHardwareTexture(bytes);
	};
	{
		FTexture texture(8, 8);
		IHardwareTexture* trueColor = texture.GetHardwareTexture(0, 0);
		IHardwareTexture* indexed = texture.GetHardwareTexture(0, TexBuf_Indexed);
		ASSERT_NE(trueColor, nullptr);
		ASSERT_NE(indexed, nullptr);
		EXPECT_NE(trueColor, indexed);
		EXPECT_EQ(static_cast<CountingHardwareTexture*>(trueColor)->bytesPerTexel, 4);
		EXPECT_EQ(static_cast<CountingHardwareTexture*>(indexed)->bytesPerTexel, 1);
		EXPECT_EQ(texture.GetHardwareTexture(0, 0), trueColor) << "made once per slot";
		EXPECT_NE(texture.GetHardwareTexture(0, TexBuf_Expand), trueColor);
		EXPECT_NE(texture.GetHardwareTexture(0, TexBuf_Upscale), trueColor);
		EXPECT_EQ(texture.HardwareTextures.ListSize(), 2u) << "indexed and upscaled live in the list";
		const int luminosity = 0x40000000 | (3 << 16);
		EXPECT_EQ(FHardwareTextureSlots::TranslationKey(luminosity), 3 | 0xFF0000);
		EXPECT_EQ(FHardwareTextureSlots::TranslationKey(-5), int32_t(0x80000000u));
		EXPECT_EQ(CountingHardwareTexture::live, 4);
		texture.CleanHardwareTextures();
		EXPECT_EQ(CountingHardwareTexture::live, 0) << "fixed slots 0 and 1 and the list";
		texture.GetHardwareTexture(0, 0);
		FWrapperTexture wrapper(4, 4, 0);
		EXPECT_NE(wrapper.GetSystemTexture(), nullptr);
	}
	EXPECT_EQ(CountingHardwareTexture::live, 0) << "destroying a texture releases its hardware textures";
	TextureBackendHooks = saved;
}

TEST_F(TextureBuffers, BrightmapsGoThroughTheGlobalBrightmap)
{
	std::vector<uint8_t> indices(64 * 128);
	for (size_t i = 0; i < indices.size(); i++) indices[i] = uint8_t(i % 251);
	std::vector<uint8_t> colormap(256 * 2);
	for (int i = 0; i < 256; i++)
	{
		colormap[size_t(i)] = uint8_t(i);
		colormap[size_t(256 + i)] = i >= 200 ? uint8_t(i) : 0; // 200 and up are fullbright
	}
	GPalette.GenerateGlobalBrightmapFromColormap(colormap.data(), 2);
	std::unique_ptr<FTexture> brightmap(CreateBrightmapTexture(new TestImage(64, 128, nullptr, indices.data())));
	EXPECT_EQ(brightmap->GetTexelWidth(), 64);
	EXPECT_EQ(brightmap->GetTexelHeight(), 128);
	EXPECT_FALSE(brightmap->isMasked());
	const FBitmap bitmap = brightmap->GetBgraBitmap(nullptr);
	for (int x : { 0, 1, 63 })
	{
		for (int y : { 0, 50, 127 })
		{
			const PalEntry expected = GPalette.GlobalBrightmap.TargetColors[indices[size_t(x * 128 + y)]];
			const uint8_t* texel = bitmap.GetPixels() + y * bitmap.GetPitch() + x * 4;
			EXPECT_EQ(texel[0], expected.b);
			EXPECT_EQ(texel[1], expected.g);
			EXPECT_EQ(texel[2], expected.r);
		}
	}
	calcShouldUpscale(nullptr);
}
