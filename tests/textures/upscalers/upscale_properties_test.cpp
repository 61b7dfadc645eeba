// Properties every scaler must have, on freedoom art and on small made-up
// images: the scalers equal their reference models on every flat and on two
// 512 × 512 sheets; they commute with the eight symmetries of the square; the
// Scale2x family makes no new colour; hqNx and xBRZ blend only within each
// channel's range over the source pixel's window; one colour stays one
// colour; and hqNx with wide destination rows touches nothing past its
// images (guard pages on both sides).

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#include "freedoom_sheets.h"
#include "textures/upscalers/hq2x.h"
#include "textures/upscalers/hq3x.h"
#include "textures/upscalers/hq4x.h"
#include "textures/upscalers/simple_scalers.h"
#include "textures/upscalers/xbrz.h"
#include "textures/upscalers/yuv_table.h"
#include "upscale_reference_models.h"

namespace upscale_properties
{

using upsheets::Image;

struct Scaler
{
	std::string name;
	int factor;
	std::function<void(const uint32_t*, uint32_t*, int, int)> run;
};

std::vector<Scaler> ScalersWithSymmetry()
{
	std::vector<Scaler> scalers;
	for (int factor = 2; factor <= 6; factor++)
	{
		scalers.push_back({"replication x" + std::to_string(factor), factor,
			[factor](const uint32_t* s, uint32_t* d, int w, int h) { replicatePixels(s, d, w, h, factor); }});
	}
	scalers.push_back({"Scale2x", 2, edgeScale2x});
	scalers.push_back({"Scale3x", 3, edgeScale3x});
	scalers.push_back({"Scale4x", 4, edgeScale4x});
	scalers.push_back({"hq2x", 2, hq2x_32});
	scalers.push_back({"hq3x", 3, hq3x_32});
	scalers.push_back({"hq4x", 4, hq4x_32});
	return scalers;
}

std::vector<Scaler> XbrzScalers()
{
	std::vector<Scaler> scalers;
	for (const auto format : {xbrz::ColorFormat::Opaque, xbrz::ColorFormat::Alpha, xbrz::ColorFormat::AlphaUnbuffered})
	{
		for (int factor = 2; factor <= 6; factor++)
		{
			scalers.push_back({"xBRZ format " + std::to_string(int(format)) + " x" + std::to_string(factor), factor,
				[factor, format](const uint32_t* s, uint32_t* d, int w, int h) {
					xbrz::scale(size_t(factor), s, d, w, h, format, xbrz::ScalerCfg{}, 0, h);
				}});
		}
	}
	return scalers;
}

Image Scaled(const Scaler& scaler, const Image& image)
{
	RequireYuvTable();
	Image output{image.width * scaler.factor, image.height * scaler.factor,
		std::vector<uint32_t>(image.pixels.size() * size_t(scaler.factor) * size_t(scaler.factor), 0xDEADBEEF)};
	scaler.run(image.pixels.data(), output.pixels.data(), image.width, image.height);
	return output;
}

// Where pixel (x, y) of the picture turned by symmetry s comes from in a
// picture of width × height: transposed when bit 2 of s is set, then
// mirrored left-right (bit 0) and top-bottom (bit 1).
size_t SourceIndex(int width, int height, int s, int x, int y)
{
	const bool transpose = (s & 4) != 0;
	const int turnedWidth = transpose ? height : width;
	const int turnedHeight = transpose ? width : height;
	const int u = (s & 1) != 0 ? turnedWidth - 1 - x : x;
	const int v = (s & 2) != 0 ? turnedHeight - 1 - y : y;
	return transpose ? size_t(u) * size_t(width) + size_t(v) : size_t(v) * size_t(width) + size_t(u);
}

Image Transformed(const Image& image, int s)
{
	const bool transpose = (s & 4) != 0;
	Image result{transpose ? image.height : image.width, transpose ? image.width : image.height, {}};
	result.pixels.resize(image.pixels.size());
	for (int y = 0; y < result.height; y++)
	{
		for (int x = 0; x < result.width; x++)
		{
			result.pixels[size_t(y) * size_t(result.width) + size_t(x)] =
				image.pixels[SourceIndex(image.width, image.height, s, x, y)];
		}
	}
	return result;
}

// Whether `turned` is `image` turned by symmetry s, without making the turn.
bool IsTurned(const Image& image, const Image& turned, int s)
{
	for (int y = 0; y < turned.height; y++)
	{
		for (int x = 0; x < turned.width; x++)
		{
			if (turned.pixels[size_t(y) * size_t(turned.width) + size_t(x)] !=
				image.pixels[SourceIndex(image.width, image.height, s, x, y)])
			{
				return false;
			}
		}
	}
	return true;
}

class FreedoomSheets : public ::testing::Test
{
protected:
	static void SetUpTestSuite()
	{
		if (auto loaded = upsheets::LoadFreedoomArt())
		{
			art = new upsheets::FreedoomArt(std::move(*loaded));
			sheets = new std::vector<Image>{upsheets::FlatSheet(*art), upsheets::SpriteSheet(*art)};
		}
	}
	static void TearDownTestSuite()
	{
		delete art;
		delete sheets;
		art = nullptr;
		sheets = nullptr;
	}
	void SetUp() override
	{
		if (art == nullptr)
		{
			GTEST_SKIP() << upsheets::Freedoom2Wad() << " is not installed";
		}
		ASSERT_GE(art->flats.size(), 64u);
		ASSERT_GE(art->sprites.size(), 100u);
	}

	static inline upsheets::FreedoomArt* art = nullptr;
	static inline std::vector<Image>* sheets = nullptr;
};

TEST_F(FreedoomSheets, SheetsAreMadeOfTheArt)
{
	const Image& flats = (*sheets)[0];
	const Image& sprites = (*sheets)[1];
	EXPECT_EQ(flats.pixels[0], art->flats[0].pixels[0]);
	EXPECT_EQ(flats.pixels[size_t(511) * 512 + 511], art->flats[63].pixels[4095]);
	EXPECT_TRUE(std::all_of(flats.pixels.begin(), flats.pixels.end(), [](uint32_t p) { return p >> 24 == 0xFF; }));
	const auto transparent = std::count(sprites.pixels.begin(), sprites.pixels.end(), 0u);
	EXPECT_GT(transparent, 512 * 512 / 10);
	EXPECT_LT(transparent, 512 * 512 * 9 / 10);
}

TEST_F(FreedoomSheets, ScalersEqualTheirModels)
{
	struct Modelled
	{
		Scaler scaler;
		std::function<upref::Pixels(const upref::Pixels&, int, int)> model;
	};
	std::vector<Modelled> modelled;
	for (const Scaler& scaler : ScalersWithSymmetry())
	{
		const int f = scaler.factor;
		std::function<upref::Pixels(const upref::Pixels&, int, int)> model;
		if (scaler.name.rfind("replication", 0) == 0)
		{
			model = [f](const upref::Pixels& s, int w, int h) { return upref::Replicate(s, w, h, f); };
		}
		else if (scaler.name.rfind("hq", 0) == 0)
		{
			model = [f](const upref::Pixels& s, int w, int h) { return upref::Hqx(f, s, w, h); };
		}
		else
		{
			model = f == 2 ? upref::Scale2x : f == 3 ? upref::Scale3x : upref::Scale4x;
		}
		modelled.push_back({scaler, model});
	}
	for (const Modelled& m : modelled)
	{
		for (size_t i = 0; i < sheets->size(); i++)
		{
			const Image& sheet = (*sheets)[i];
			EXPECT_TRUE(Scaled(m.scaler, sheet).pixels == m.model(sheet.pixels, sheet.width, sheet.height))
				<< m.scaler.name << " on sheet " << i;
		}
	}
	// Every other flat through the hqNx scalers (the sheet holds the first 64).
	for (size_t i = 64; i < art->flats.size(); i++)
	{
		for (const Modelled& m : modelled)
		{
			if (m.scaler.name.rfind("hq", 0) == 0)
			{
				const Image& flat = art->flats[i];
				EXPECT_TRUE(Scaled(m.scaler, flat).pixels == m.model(flat.pixels, 64, 64)) << m.scaler.name << " on flat " << i;
			}
		}
	}
}

TEST_F(FreedoomSheets, SymmetriesOfTheSquareCommuteWithScaling)
{
	for (const Scaler& scaler : ScalersWithSymmetry())
	{
		for (size_t i = 0; i < sheets->size(); i++)
		{
			const Image& sheet = (*sheets)[i];
			const Image scaled = Scaled(scaler, sheet);
			// The left-right mirror and the transposition generate all eight
			// symmetries: a scaler that commutes with both commutes with each.
			for (const int s : {1, 4})
			{
				EXPECT_TRUE(IsTurned(scaled, Scaled(scaler, Transformed(sheet, s)), s))
					<< scaler.name << " on sheet " << i << ", symmetry " << s;
			}
		}
	}
}

TEST_F(FreedoomSheets, Scale2xFamilyMakesNoNewColour)
{
	for (const Scaler& scaler : ScalersWithSymmetry())
	{
		if (scaler.name.rfind("Scale", 0) != 0)
		{
			continue;
		}
		for (const Image& sheet : *sheets)
		{
			const std::unordered_set<uint32_t> colours(sheet.pixels.begin(), sheet.pixels.end());
			const Image scaled = Scaled(scaler, sheet);
			EXPECT_TRUE(std::all_of(scaled.pixels.begin(), scaled.pixels.end(), [&](uint32_t p) { return colours.count(p) != 0; }))
				<< scaler.name;
		}
	}
}

// Every channel of every output pixel lies within that channel's range over
// the source pixel's 3 × 3 window. `outsideIsTransparent`: positions beyond
// the image read as 0 (the xBRZ alpha formats), and a cell of exactly 0 is
// allowed; otherwise the window is clamped to the image.
int CountOutOfRange(const Image& source, const Image& scaled, int factor, bool outsideIsTransparent)
{
	// Per source pixel, the window's lowest and highest value of each channel
	// packed into words.
	std::vector<uint32_t> lows(source.pixels.size());
	std::vector<uint32_t> highs(source.pixels.size());
	for (int sy = 0; sy < source.height; sy++)
	{
		for (int sx = 0; sx < source.width; sx++)
		{
			uint32_t low = 0;
			uint32_t high = 0;
			for (int shift = 0; shift < 32; shift += 8)
			{
				uint32_t lowest = 255;
				uint32_t highest = 0;
				for (int dy = -1; dy <= 1; dy++)
				{
					for (int dx = -1; dx <= 1; dx++)
					{
						int wx = sx + dx;
						int wy = sy + dy;
						const bool outside = wx < 0 || wy < 0 || wx >= source.width || wy >= source.height;
						wx = std::clamp(wx, 0, source.width - 1);
						wy = std::clamp(wy, 0, source.height - 1);
						const uint32_t colour = outside && outsideIsTransparent
							? 0
							: source.pixels[size_t(wy) * size_t(source.width) + size_t(wx)];
						lowest = std::min(lowest, colour >> shift & 0xFF);
						highest = std::max(highest, colour >> shift & 0xFF);
					}
				}
				low |= lowest << shift;
				high |= highest << shift;
			}
			lows[size_t(sy) * size_t(source.width) + size_t(sx)] = low;
			highs[size_t(sy) * size_t(source.width) + size_t(sx)] = high;
		}
	}
	int outside = 0;
	for (int y = 0; y < scaled.height; y++)
	{
		for (int x = 0; x < scaled.width; x++)
		{
			const uint32_t cell = scaled.pixels[size_t(y) * size_t(scaled.width) + size_t(x)];
			if (outsideIsTransparent && cell == 0)
			{
				continue;
			}
			const size_t at = size_t(y / factor) * size_t(source.width) + size_t(x / factor);
			for (int shift = 0; shift < 32; shift += 8)
			{
				const uint32_t channel = cell >> shift & 0xFF;
				if (channel < (lows[at] >> shift & 0xFF) || channel > (highs[at] >> shift & 0xFF))
				{
					outside++;
					break;
				}
			}
		}
	}
	return outside;
}

TEST_F(FreedoomSheets, BlendsStayWithinTheSourceWindow)
{
	std::vector<Scaler> scalers = XbrzScalers();
	for (const Scaler& scaler : ScalersWithSymmetry())
	{
		if (scaler.name.rfind("hq", 0) == 0)
		{
			scalers.push_back(scaler);
		}
	}
	for (const Scaler& scaler : scalers)
	{
		const bool alphaFormat = scaler.name.find("format 1") != std::string::npos ||
			scaler.name.find("format 2") != std::string::npos;
		for (size_t i = 0; i < sheets->size(); i++)
		{
			const Image& sheet = (*sheets)[i];
			EXPECT_EQ(CountOutOfRange(sheet, Scaled(scaler, sheet), scaler.factor, alphaFormat), 0)
				<< scaler.name << " on sheet " << i;
		}
	}
}

TEST(UpscaleProperties, OneColourStaysOneColour)
{
	std::vector<Scaler> scalers = ScalersWithSymmetry();
	const std::vector<Scaler> xbrzScalers = XbrzScalers();
	scalers.insert(scalers.end(), xbrzScalers.begin(), xbrzScalers.end());
	for (const uint32_t colour : {0xFF3A7C21u, 0x80C0C0C0u, 0x00000000u, 0xFFFFFFFFu})
	{
		for (const auto& [width, height] : std::vector<std::pair<int, int>>{{1, 1}, {5, 4}, {1, 6}, {7, 1}})
		{
			const Image image{width, height, std::vector<uint32_t>(size_t(width) * size_t(height), colour)};
			for (const Scaler& scaler : scalers)
			{
				SCOPED_TRACE(scaler.name + " " + std::to_string(width) + "x" + std::to_string(height));
				const Image scaled = Scaled(scaler, image);
				const bool alphaFormat = scaler.name.find("format 1") != std::string::npos ||
					scaler.name.find("format 2") != std::string::npos;
				for (int y = 0; y < scaled.height; y++)
				{
					for (int x = 0; x < scaled.width; x++)
					{
						const uint32_t cell = scaled.pixels[size_t(y) * size_t(scaled.width) + size_t(x)];
						const int sx = x / scaler.factor;
						const int sy = y / scaler.factor;
						const bool imageCorner = (sx == 0 || sx == width - 1) && (sy == 0 || sy == height - 1);
						if (alphaFormat && imageCorner)
						{
							// The transparent outside blends into the corners' alpha only.
							ASSERT_EQ(cell & 0xFFFFFF, colour & 0xFFFFFF) << x << ", " << y;
						}
						else
						{
							ASSERT_EQ(cell, colour) << x << ", " << y;
						}
					}
				}
			}
		}
	}
}

// Pages with a guard page after them; the data ends exactly at the guard.
class GuardedBytes
{
public:
	explicit GuardedBytes(size_t bytes)
	{
		const size_t page = size_t(sysconf(_SC_PAGESIZE));
		mapped = (bytes + page - 1) / page * page + page;
		base = static_cast<uint8_t*>(mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
		if (base == MAP_FAILED)
		{
			base = nullptr;
			return;
		}
		mprotect(base + mapped - page, page, PROT_NONE);
		data = reinterpret_cast<uint32_t*>(base + mapped - page - bytes);
	}
	~GuardedBytes()
	{
		if (base != nullptr)
		{
			munmap(base, mapped);
		}
	}
	GuardedBytes(const GuardedBytes&) = delete;
	GuardedBytes& operator=(const GuardedBytes&) = delete;

	uint32_t* data = nullptr;

private:
	uint8_t* base = nullptr;
	size_t mapped = 0;
};

TEST(UpscaleProperties, WideDestinationRowsStayInsideTheirImages)
{
	RequireYuvTable();
	using RowScaler = void (*)(const uint32_t*, uint32_t, uint32_t*, uint32_t, int, int);
	const std::array<std::pair<int, RowScaler>, 3> scalers = {{{2, hq2x_32_rb}, {3, hq3x_32_rb}, {4, hq4x_32_rb}}};
	std::mt19937 random(17);
	for (const auto& [factor, scale] : scalers)
	{
		for (const auto& [width, height] : std::vector<std::pair<int, int>>{{1, 1}, {7, 5}, {16, 3}, {5, 16}})
		{
			for (const int extra : {1, 3, 64})
			{
				SCOPED_TRACE(std::to_string(factor) + " " + std::to_string(width) + "x" + std::to_string(height) +
					" +" + std::to_string(extra));
				const size_t pixels = size_t(width) * size_t(height);
				GuardedBytes source(pixels * 4);
				ASSERT_NE(source.data, nullptr);
				for (size_t i = 0; i < pixels; i++)
				{
					source.data[i] = 0xFF000000u | (random() % 4) * 0x3F3F3F;
				}
				// Destination rows `extra` pixels wider than the block rows; the
				// last row ends where the image does, at the guard page.
				const size_t pitch = size_t(width * factor + extra);
				const size_t rows = size_t(height * factor);
				const size_t total = (rows - 1) * pitch + size_t(width * factor);
				GuardedBytes target(total * 4);
				ASSERT_NE(target.data, nullptr);
				std::fill_n(target.data, total, 0xDEADBEEFu);
				scale(source.data, uint32_t(width * 4), target.data, uint32_t(pitch * 4), width, height);
				const upref::Pixels expected =
					upref::Hqx(factor, upref::Pixels(source.data, source.data + pixels), width, height);
				for (size_t y = 0; y < rows; y++)
				{
					for (size_t x = 0; x < pitch && y * pitch + x < total; x++)
					{
						const uint32_t cell = target.data[y * pitch + x];
						if (x < size_t(width * factor))
						{
							ASSERT_EQ(cell, expected[y * size_t(width * factor) + x]) << x << ", " << y;
						}
						else
						{
							ASSERT_EQ(cell, 0xDEADBEEFu) << x << ", " << y;
						}
					}
				}
			}
		}
	}
}

} // namespace upscale_properties
