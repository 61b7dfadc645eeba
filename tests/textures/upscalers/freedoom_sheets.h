#pragma once
// Freedoom art as 32-bit images for the upscaler tests and benchmarks, read
// straight from the WAD's directory: the flats between F_START and F_END
// (64 × 64 palette indices), the sprites between S_START and S_END (column
// posts) through PLAYPAL with uncovered texels as 0, and two 512 × 512 sheets
// made of them: 64 flats in an 8 × 8 grid, and sprites packed on shelves over
// a transparent ground.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace upsheets
{

struct Image
{
	int width = 0;
	int height = 0;
	std::vector<uint32_t> pixels;
};

struct FreedoomArt
{
	std::vector<Image> flats;
	std::vector<Image> sprites;
};

inline std::filesystem::path Freedoom2Wad()
{
	return std::filesystem::path(VELMOR_FREEDOOM_DIR) / "freedoom2.wad";
}

namespace detail
{

inline uint32_t Little32(const std::vector<uint8_t>& bytes, size_t at)
{
	return uint32_t(bytes.at(at)) | uint32_t(bytes.at(at + 1)) << 8 | uint32_t(bytes.at(at + 2)) << 16 |
		uint32_t(bytes.at(at + 3)) << 24;
}

inline int Little16(const std::vector<uint8_t>& bytes, size_t at)
{
	return int(bytes.at(at) | bytes.at(at + 1) << 8);
}

struct Lump
{
	std::string name;
	std::vector<uint8_t> bytes;
};

inline Image DecodePatch(const std::vector<uint8_t>& lump, const uint32_t (&palette)[256])
{
	Image image;
	image.width = Little16(lump, 0);
	image.height = Little16(lump, 2);
	image.pixels.assign(size_t(image.width) * size_t(image.height), 0);
	for (int x = 0; x < image.width; x++)
	{
		size_t at = Little32(lump, 8 + 4 * size_t(x));
		int lastTop = -1;
		while (lump.at(at) != 0xFF)
		{
			int top = lump.at(at);
			top = top <= lastTop ? lastTop + top : top; // tall patches
			lastTop = top;
			const int length = lump.at(at + 1);
			for (int i = 0; i < length && top + i < image.height; i++)
			{
				image.pixels[size_t(top + i) * size_t(image.width) + size_t(x)] = palette[lump.at(at + 3 + size_t(i))];
			}
			at += size_t(length) + 4;
		}
	}
	return image;
}

} // namespace detail

// Empty when the WAD is not installed.
inline std::optional<FreedoomArt> LoadFreedoomArt()
{
	std::ifstream file(Freedoom2Wad(), std::ios::binary);
	if (!file)
	{
		return std::nullopt;
	}
	std::vector<uint8_t> wad(std::filesystem::file_size(Freedoom2Wad()));
	file.read(reinterpret_cast<char*>(wad.data()), std::streamsize(wad.size()));
	const uint32_t count = detail::Little32(wad, 4);
	const uint32_t directory = detail::Little32(wad, 8);
	std::vector<detail::Lump> lumps;
	for (uint32_t i = 0; i < count; i++)
	{
		const size_t entry = directory + 16 * size_t(i);
		const uint32_t offset = detail::Little32(wad, entry);
		const uint32_t size = detail::Little32(wad, entry + 4);
		char name[9] = {};
		std::memcpy(name, &wad.at(entry + 8), 8);
		lumps.push_back({name, std::vector<uint8_t>(wad.begin() + offset, wad.begin() + offset + size)});
	}
	uint32_t palette[256] = {};
	for (const detail::Lump& lump : lumps)
	{
		if (lump.name == "PLAYPAL")
		{
			for (int i = 0; i < 256; i++)
			{
				palette[i] = 0xFF000000u | uint32_t(lump.bytes.at(3 * size_t(i))) << 16 |
					uint32_t(lump.bytes.at(3 * size_t(i) + 1)) << 8 | lump.bytes.at(3 * size_t(i) + 2);
			}
			break;
		}
	}
	FreedoomArt art;
	enum { Outside, Flats, Sprites } section = Outside;
	for (const detail::Lump& lump : lumps)
	{
		if (lump.name == "F_START" || lump.name == "FF_START")
		{
			section = Flats;
		}
		else if (lump.name == "S_START" || lump.name == "SS_START")
		{
			section = Sprites;
		}
		else if (lump.name == "F_END" || lump.name == "FF_END" || lump.name == "S_END" || lump.name == "SS_END")
		{
			section = Outside;
		}
		else if (section == Flats && lump.bytes.size() == 4096)
		{
			Image flat{64, 64, std::vector<uint32_t>(4096)};
			std::transform(lump.bytes.begin(), lump.bytes.end(), flat.pixels.begin(), [&](uint8_t i) { return palette[i]; });
			art.flats.push_back(std::move(flat));
		}
		else if (section == Sprites && lump.bytes.size() >= 8)
		{
			art.sprites.push_back(detail::DecodePatch(lump.bytes, palette));
		}
	}
	return art;
}

inline void Paste(Image& sheet, const Image& image, int left, int top)
{
	for (int y = 0; y < image.height; y++)
	{
		std::copy_n(&image.pixels[size_t(y) * size_t(image.width)], image.width,
			&sheet.pixels[size_t(top + y) * size_t(sheet.width) + size_t(left)]);
	}
}

// 64 flats (repeated if there are fewer) in an 8 × 8 grid.
inline Image FlatSheet(const FreedoomArt& art)
{
	Image sheet{512, 512, std::vector<uint32_t>(512 * 512)};
	for (size_t i = 0; i < 64 && !art.flats.empty(); i++)
	{
		Paste(sheet, art.flats[i % art.flats.size()], int(i % 8) * 64, int(i / 8) * 64);
	}
	return sheet;
}

// Sprites in WAD order on shelves, left to right, until the sheet is full.
inline Image SpriteSheet(const FreedoomArt& art)
{
	Image sheet{512, 512, std::vector<uint32_t>(512 * 512, 0)};
	int left = 0;
	int top = 0;
	int shelf = 0;
	for (const Image& sprite : art.sprites)
	{
		if (sprite.width > 512 || sprite.height > 512)
		{
			continue;
		}
		if (left + sprite.width > 512)
		{
			left = 0;
			top += shelf;
			shelf = 0;
		}
		if (top + sprite.height > 512)
		{
			continue;
		}
		Paste(sheet, sprite, left, top);
		left += sprite.width;
		shelf = std::max(shelf, sprite.height);
	}
	return sheet;
}

} // namespace upsheets
