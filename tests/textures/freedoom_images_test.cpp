// The Doom picture readers on the freedoom graphics, against a plain decoder
// written here from the lump layout.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "filesystem/filesystem.h"
#include "support/print_capture.h"
#include "textures/doom_images.h"
#include "textures/image.h"
#include "textures/palette.h"
#include "textures/special_colormaps.h"
#include "textures/image_test_support.h"

namespace
{
const std::filesystem::path Freedoom2 = std::filesystem::path(VELMOR_FREEDOOM_DIR) / "freedoom2.wad";

// Column-major palette indices of a patch, 0 where no post covers a texel.
std::vector<uint8_t> DecodePatch(const std::vector<uint8_t>& lump, int& width, int& height)
{
	auto u16 = [&](size_t at) { return int(lump.at(at) | (lump.at(at + 1) << 8)); };
	auto u32 = [&](size_t at) { return uint32_t(u16(at)) | (uint32_t(u16(at + 2)) << 16); };
	width = u16(0);
	height = u16(2);
	std::vector<uint8_t> texels(size_t(width) * height, 0);
	for (int x = 0; x < width; x++)
	{
		size_t at = u32(8 + 4 * size_t(x));
		int lastTop = -1;
		while (lump.at(at) != 0xFF)
		{
			int top = lump.at(at);
			top = top <= lastTop ? lastTop + top : top;
			lastTop = top;
			const int length = lump.at(at + 1);
			for (int i = 0; i < length && top + i < height; i++)
			{
				texels[size_t(x) * height + size_t(top + i)] = lump.at(at + 3 + size_t(i));
			}
			at += size_t(length) + 4;
		}
	}
	return texels;
}

std::vector<uint8_t> ReadLump(int lump)
{
	const FileSys::FileData data = fileSystem.ReadFile(lump);
	return std::vector<uint8_t>(data.bytes(), data.bytes() + data.size());
}

class FreedoomImages : public ::testing::Test
{
protected:
	void SetUp() override
	{
		if (!std::filesystem::exists(Freedoom2))
		{
			GTEST_SKIP() << "freedoom2.wad is not installed";
		}
		std::vector<std::string> names = { Freedoom2.string() };
		ASSERT_TRUE(fileSystem.InitMultipleFiles(names));
		FImageSource::ClearImages();
		InitPalette();
	}
	void TearDown() override
	{
		R_DeinitColormaps();
		FImageSource::ClearImages();
		fileSystem.DeleteAll();
	}

	// The remapped expectation of one decoded texel: uncovered texels are 0.
	static uint8_t Expected(uint8_t index, bool covered) { return covered ? GPalette.IndexRemap[index] : 0; }
};
} // namespace

TEST_F(FreedoomImages, PatchesMatchAPlainDecoder)
{
	// Named graphics, then every sprite between the sprite markers.
	std::vector<int> lumps;
	for (const char* name : { "TITLEPIC", "STBAR", "M_DOOM", "WIMAP0", "STTNUM0" })
	{
		const int lump = fileSystem.CheckNumForName(name);
		if (lump >= 0) lumps.push_back(lump);
	}
	ASSERT_GE(lumps.size(), 3u);
	const int spritesStart = fileSystem.CheckNumForName("S_START");
	const int spritesEnd = fileSystem.CheckNumForName("S_END");
	ASSERT_GT(spritesEnd, spritesStart);
	for (int lump = spritesStart + 1; lump < spritesEnd; lump++) lumps.push_back(lump);

	PrintCapture capture;
	for (int lump : lumps)
	{
		SCOPED_TRACE(fileSystem.GetFileShortName(lump));
		FImageSource* image = FImageSource::GetImage(lump, false);
		auto* patch = dynamic_cast<FPatchTexture*>(image);
		ASSERT_NE(patch, nullptr);
		const std::vector<uint8_t> data = ReadLump(lump);
		int width = 0;
		int height = 0;
		std::vector<uint8_t> covered;
		{
			// Mark the covered texels by decoding a copy whose pixels are all 1.
			std::vector<uint8_t> ones = data;
			int w = 0;
			int h = 0;
			const std::vector<uint8_t> plain = DecodePatch(data, width, height);
			for (int x = 0; x < width; x++)
			{
				size_t at = uint32_t(data[8 + 4 * x]) | uint32_t(data[9 + 4 * x]) << 8 |
					uint32_t(data[10 + 4 * x]) << 16 | uint32_t(data[11 + 4 * x]) << 24;
				while (ones[at] != 0xFF)
				{
					for (int i = 0; i < ones[at + 1]; i++) ones[at + 3 + size_t(i)] = 1;
					at += size_t(ones[at + 1]) + 4;
				}
			}
			covered = DecodePatch(ones, w, h);
			ASSERT_EQ(image->GetWidth(), width);
			ASSERT_EQ(image->GetHeight(), height);
			EXPECT_EQ(image->GetLeftOffset(), int16_t(data[4] | data[5] << 8));
			EXPECT_EQ(image->GetTopOffset(), int16_t(data[6] | data[7] << 8));
			const TArray<uint8_t> pixels = image->GetPalettedPixels(Conv_Normal);
			ASSERT_EQ(pixels.Size(), plain.size());
			size_t mismatches = 0;
			for (size_t i = 0; i < plain.size(); i++)
			{
				if (pixels[unsigned(i)] != Expected(plain[i], covered[i] != 0)) mismatches++;
			}
			EXPECT_EQ(mismatches, 0u);
		}

		// True colour: covered texels are opaque game colours, the rest clear.
		const FBitmap bitmap = image->GetCachedBitmap(nullptr, Conv_Normal);
		const int x = width / 2;
		for (int y = 0; y < height; y += 7)
		{
			const uint8_t* texel = bitmap.GetPixels() + y * bitmap.GetPitch() + x * 4;
			const size_t at = size_t(x) * height + size_t(y);
			if (covered[at] == 0)
			{
				EXPECT_EQ(texel[3], 0) << y;
				continue;
			}
			// Index 0 is the transparent index; the palette's remap moves
			// real black elsewhere when it has a duplicate for it.
			const uint8_t index = GPalette.IndexRemap[DecodePatch(data, width, height)[at]];
			EXPECT_EQ(texel[3], index == 0 ? 0 : 255) << y;
			if (index != 0)
			{
				EXPECT_EQ(texel[2], GPalette.GameColors[index].r) << y;
			}
		}
	}
	EXPECT_EQ(capture.Text().find("is damaged"), std::string::npos) << "the game's own patches are whole";
}

TEST_F(FreedoomImages, FlatsAreRowsOfPaletteIndices)
{
	const int flatsStart = fileSystem.CheckNumForName("F_START");
	const int flatsEnd = fileSystem.CheckNumForName("F_END");
	ASSERT_GT(flatsEnd, flatsStart);
	int checked = 0;
	for (int lump = flatsStart + 1; lump < flatsEnd && checked < 40; lump++)
	{
		if (fileSystem.FileLength(lump) != 4096) continue;
		SCOPED_TRACE(fileSystem.GetFileShortName(lump));
		FImageSource* image = FImageSource::GetImage(lump, true);
		ASSERT_NE(dynamic_cast<FFlatTexture*>(image), nullptr);
		const std::vector<uint8_t> data = ReadLump(lump);
		const TArray<uint8_t> pixels = image->GetPalettedPixels(Conv_Normal);
		ASSERT_EQ(pixels.Size(), 4096u);
		size_t mismatches = 0;
		for (int y = 0; y < 64; y++)
		{
			for (int x = 0; x < 64; x++)
			{
				if (pixels[unsigned(x * 64 + y)] != GPalette.IndexRemap[data[size_t(y * 64 + x)]]) mismatches++;
			}
		}
		EXPECT_EQ(mismatches, 0u);
		checked++;
	}
	EXPECT_GT(checked, 10);
}
