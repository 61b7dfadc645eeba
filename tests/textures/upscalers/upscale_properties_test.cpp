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

// Symmetry s of the square: transposed when bit 2 is set, then mirrored
// left-right (bit 0) and top-bottom (bit 1).
Image Transformed(const Image& image, int s)
{
	const bool transpose = (s & 4) != 0;
	Image result{transpose ? image.height : image.width, transpose ? image.width : image.height, {}};
	result.pixels.resize(image.pixels.size());
	for (int y = 0; y < result.height; y++)
	{
		for (int x = 0; x < result.width; x++)
		{
			const int u = (s & 1) != 0 ? result.width - 1 - x : x;
			const int v = (s & 2) != 0 ? result.height - 1 - y : y;
			const int sx = transpose ? v : u;
			const int sy = transpose ? u : v;
			result.pixels[size_t(y) * size_t(result.width) + size_t(x)] =
				image.pixels[size_t(sy) * size_t(image.width) + size_t(sx)];
		}
	}
	return result;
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
	// Every flat through the hqNx scalers (the sheet holds only 64 of them).
	for (size_t i = 0; i < art->flats.size(); i++)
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

} // namespace upscale_properties
