#pragma once
// Shared by the image and texture tests: fixture WADs mounted as the game
// data, a known palette, and the Doom picture encodings built by hand.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "filesystem/filesystem.h"
#include "support/fixtures.h"
#include "support/tempdir.h"
#include "textures/image.h"
#include "textures/palette.h"
#include "textures/textures.h"

namespace imagetest
{

using Lumps = std::vector<std::pair<std::string, std::vector<uint8_t>>>;

// Palette colour i is (i, 255 - i, i / 2): all different, so the remap of the
// palette is the identity and every index means itself.
inline void SetTestPalette()
{
	uint8_t colors[768];
	for (int i = 0; i < 256; i++)
	{
		colors[i * 3] = uint8_t(i);
		colors[i * 3 + 1] = uint8_t(255 - i);
		colors[i * 3 + 2] = uint8_t(i / 2);
	}
	GPalette.Init(TTABLE_Count, nullptr);
	GPalette.SetPalette(colors, 0);
}

class ImageFixture : public ::testing::Test
{
protected:
	void SetUp() override
	{
		FImageSource::ClearImages();
		SetTestPalette();
	}
	void TearDown() override
	{
		FImageSource::ClearImages();
		fileSystem.DeleteAll();
	}

	// Mounts the lumps as one WAD; returns false when it cannot be loaded.
	bool Mount(const Lumps& lumps)
	{
		testsupport::WadBuilder wad;
		for (const auto& [name, data] : lumps)
		{
			wad.lump(name, data);
		}
		std::vector<std::string> names = { folder.write("fixture.wad", wad.build()).string() };
		return fileSystem.InitMultipleFiles(names);
	}

	int Lump(const char* name) const { return fileSystem.CheckNumForName(name); }

	// Forgets the images and the mounted files, for the next Mount.
	void Unmount()
	{
		FImageSource::ClearImages();
		fileSystem.DeleteAll();
	}

	testsupport::TempDir folder;
};

// A patch of the given size whose columns hold the given post bytes (each
// column's posts and its end byte 255, written as given).
inline std::vector<uint8_t> MakePatch(int width, int height, const std::vector<std::vector<uint8_t>>& columns,
	int left = 0, int top = 0)
{
	std::vector<uint8_t> data;
	testsupport::putLE16(data, uint16_t(width));
	testsupport::putLE16(data, uint16_t(height));
	testsupport::putLE16(data, uint16_t(left));
	testsupport::putLE16(data, uint16_t(top));
	uint32_t offset = uint32_t(8 + 4 * width);
	for (const auto& column : columns)
	{
		testsupport::putLE32(data, offset);
		offset += uint32_t(column.size());
	}
	for (const auto& column : columns)
	{
		data.insert(data.end(), column.begin(), column.end());
	}
	return data;
}

// One post: top delta, the pixels, with the two unused bytes around them.
inline std::vector<uint8_t> Post(uint8_t delta, const std::vector<uint8_t>& pixels)
{
	std::vector<uint8_t> post = { delta, uint8_t(pixels.size()), 0 };
	post.insert(post.end(), pixels.begin(), pixels.end());
	post.push_back(0);
	return post;
}

inline std::vector<uint8_t> Column(std::initializer_list<std::vector<uint8_t>> posts)
{
	std::vector<uint8_t> column;
	for (const auto& post : posts)
	{
		column.insert(column.end(), post.begin(), post.end());
	}
	column.push_back(255);
	return column;
}

} // namespace imagetest
