#pragma once
// Images for the hqNx tests: windows with a chosen difference pattern, a
// picture in which the centres of 3 × 3 tiles show every one of the 256
// patterns, random words, the eight symmetries of the square and the
// edge-repeating frame that the scalers' border rule stands for.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <set>
#include <vector>

#include "textures/upscalers/yuv_table.h"

namespace hqxtest
{

using Pixels = std::vector<uint32_t>;

constexpr uint32_t Canary = 0xDEADBEEF;

struct Image
{
	Image(int width, int height, uint32_t fill = 0) : width(width), height(height), pixels(size_t(width) * height, fill) {}

	uint32_t& at(int x, int y) { return pixels[size_t(y) * width + x]; }
	uint32_t at(int x, int y) const { return pixels[size_t(y) * width + x]; }

	bool operator==(const Image&) const = default;

	int width;
	int height;
	Pixels pixels;
};

inline uint32_t Grey(uint32_t level, uint32_t alpha = 0xFF)
{
	return alpha << 24 | level * 0x010101;
}

// Window positions 1-9 in reading order, as offsets from the centre.
constexpr int ColumnOf(int position)
{
	return (position - 1) % 3 - 1;
}
constexpr int RowOf(int position)
{
	return (position - 1) / 3 - 1;
}
constexpr int BitOf(int position)
{
	return position < 5 ? position - 1 : position - 2;
}

// A 3 × 3 image whose centre (black) has the pattern: a neighbour whose bit
// is set is a light grey (200 + its position), or a middle grey (100 + its
// position) when it is in `apart`, so that two differing neighbours differ
// from each other exactly when one of them is in `apart`. A neighbour whose
// bit is clear is a dark grey (4 · its position), similar to the centre
// without being equal. Every word is distinct.
inline Image WindowWithPattern(unsigned pattern, std::set<int> apart = {})
{
	Image image(3, 3);
	for (int position = 1; position <= 9; position++)
	{
		uint32_t colour = Grey(0);
		if (position != 5)
		{
			const bool differs = (pattern >> BitOf(position) & 1) != 0;
			colour = !differs ? Grey(4 * position) : apart.count(position) != 0 ? Grey(100 + position) : Grey(200 + position);
		}
		image.at(1 + ColumnOf(position), 1 + RowOf(position)) = colour;
	}
	return image;
}

// The pattern of the pixel at (x, y) by the rules as written: a neighbour
// differs when its word is not the centre's and YuvDiffers holds.
inline unsigned PatternAt(const Image& image, int x, int y)
{
	const uint32_t centre = image.at(x, y);
	unsigned pattern = 0;
	for (int position = 1; position <= 9; position++)
	{
		if (position == 5)
		{
			continue;
		}
		const int nx = std::clamp(x + ColumnOf(position), 0, image.width - 1);
		const int ny = std::clamp(y + RowOf(position), 0, image.height - 1);
		const uint32_t neighbour = image.at(nx, ny);
		if (neighbour != centre && YuvDiffers(neighbour, centre))
		{
			pattern |= 1u << BitOf(position);
		}
	}
	return pattern;
}

// 16 × 16 tiles of 3 × 3 pixels; the centre of tile p has pattern p. The
// colours are drawn at random, alpha included: similar neighbours are
// near the centre's colour (sometimes its very word, or its colour with
// another alpha), differing ones far from it, and two differing neighbours
// may or may not differ from each other.
inline Image EveryPattern(uint32_t seed)
{
	std::mt19937 random(seed);
	const auto below = [&random](uint32_t limit) { return uint32_t(random() % limit); };
	Image image(48, 48);
	for (unsigned pattern = 0; pattern < 256; pattern++)
	{
		const int tileX = int(pattern % 16) * 3;
		const int tileY = int(pattern / 16) * 3;
		const uint32_t level = 40 + below(20);
		const uint32_t centre = Grey(level, below(256));
		for (int position = 1; position <= 9; position++)
		{
			uint32_t colour = centre;
			if (position != 5)
			{
				const uint32_t alpha = below(256);
				if ((pattern >> BitOf(position) & 1) != 0)
				{
					// Far above or below the centre's luma, or as light but blue.
					const uint32_t kind = below(3);
					colour = kind == 0 ? Grey(level + 60 + below(40), alpha) : kind == 1 ? Grey(level + 150 + below(40), alpha)
																					   : alpha << 24 | (level << 16) | (level << 8) | 0xFF;
				}
				else
				{
					const uint32_t kind = below(4);
					colour = kind == 0 ? centre : kind == 1 ? (centre & 0xFFFFFF) | alpha << 24 : Grey(level - 10 + below(20), alpha);
				}
			}
			image.at(tileX + 1 + ColumnOf(position), tileY + 1 + RowOf(position)) = colour;
		}
	}
	return image;
}

inline Image RandomWords(int width, int height, uint32_t seed)
{
	std::mt19937 random(seed);
	Image image(width, height);
	for (uint32_t& pixel : image.pixels)
	{
		pixel = uint32_t(random());
	}
	return image;
}

// One of the eight symmetries of the square: bit 0 mirrors left-right, bit 1
// top-bottom, bit 2 then transposes.
inline Image Transformed(const Image& image, int symmetry)
{
	const bool transpose = (symmetry & 4) != 0;
	Image result(transpose ? image.height : image.width, transpose ? image.width : image.height);
	for (int y = 0; y < image.height; y++)
	{
		for (int x = 0; x < image.width; x++)
		{
			int tx = (symmetry & 1) != 0 ? image.width - 1 - x : x;
			int ty = (symmetry & 2) != 0 ? image.height - 1 - y : y;
			if (transpose)
			{
				std::swap(tx, ty);
			}
			result.at(tx, ty) = image.at(x, y);
		}
	}
	return result;
}

// The image in a frame one pixel wide that repeats its edge rows and
// columns: the inner pixels' windows are what the border rule makes of the
// image's own.
inline Image Framed(const Image& image)
{
	Image result(image.width + 2, image.height + 2);
	for (int y = 0; y < result.height; y++)
	{
		for (int x = 0; x < result.width; x++)
		{
			result.at(x, y) = image.at(std::clamp(x - 1, 0, image.width - 1), std::clamp(y - 1, 0, image.height - 1));
		}
	}
	return result;
}

inline Image Cropped(const Image& image, int left, int top, int width, int height)
{
	Image result(width, height);
	for (int y = 0; y < height; y++)
	{
		for (int x = 0; x < width; x++)
		{
			result.at(x, y) = image.at(left + x, top + y);
		}
	}
	return result;
}

// An expected output: P k itself, or a kernel of window positions.
struct Output
{
	uint32_t (*two)(uint32_t, uint32_t) = nullptr;
	uint32_t (*three)(uint32_t, uint32_t, uint32_t) = nullptr;
	int a = 5;
	int b = 0;
	int c = 0;

	uint32_t Of(const std::array<uint32_t, 10>& p) const
	{
		return two != nullptr ? two(p[a], p[b]) : three != nullptr ? three(p[a], p[b], p[c]) : p[a];
	}
};

inline const Output P5{};
inline Output Mix(uint32_t (*kernel)(uint32_t, uint32_t), int a, int b)
{
	return Output{kernel, nullptr, a, b};
}
inline Output Mix(uint32_t (*kernel)(uint32_t, uint32_t, uint32_t), int a, int b, int c)
{
	return Output{nullptr, kernel, a, b, c};
}

// The window P1 … P9 of the centre of a 3 × 3 image, at indices 1-9.
inline std::array<uint32_t, 10> WindowOf(const Image& image)
{
	std::array<uint32_t, 10> p{};
	for (int position = 1; position <= 9; position++)
	{
		p[position] = image.at(1 + ColumnOf(position), 1 + RowOf(position));
	}
	return p;
}

// An hqNx scaler with packed rows and its form with pitches.
struct Scaler
{
	const char* name;
	int factor;
	void (*packed)(const uint32_t*, uint32_t*, int, int);
	void (*pitched)(const uint32_t*, uint32_t, uint32_t*, uint32_t, int, int);

	Image operator()(const Image& image) const
	{
		Image target(image.width * factor, image.height * factor, Canary);
		packed(image.pixels.data(), target.pixels.data(), image.width, image.height);
		return target;
	}
};

// The table is built once for the tests that need it.
class HqxTest : public ::testing::Test
{
protected:
	void SetUp() override { RequireYuvTable(); }
};

} // namespace hqxtest
