// The hqNx scalers against their reference models: on 3 × 3 images drawn
// around the visibility thresholds until every combination of the centre's
// difference pattern and the outcomes of the pair tests its rules consult has
// been seen, byte for byte, with the coverage printed per scaler.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <map>
#include <random>
#include <set>
#include <vector>

#include "hqx_coverage_palette.h"
#include "textures/upscalers/hq2x.h"
#include "textures/upscalers/hq3x.h"
#include "textures/upscalers/hq4x.h"
#include "textures/upscalers/yuv_table.h"
#include "upscale_reference_models.h"

namespace hqx_reference
{

using upref::Pixels;

Pixels RunHqx(int factor, const Pixels& source, int width, int height)
{
	RequireYuvTable();
	Pixels output(source.size() * size_t(factor) * size_t(factor), 0xDEADBEEF);
	auto* scale = factor == 2 ? hq2x_32 : factor == 3 ? hq3x_32 : hq4x_32;
	scale(source.data(), output.data(), width, height);
	return output;
}

TEST(HqxReference, PaletteSitsOnTheThresholds)
{
	RequireYuvTable();
	for (const upref::PaletteColour& colour : upref::ThresholdPalette)
	{
		const upref::Yuv model = upref::YuvOf(colour.word);
		EXPECT_EQ(model.y, colour.y) << std::hex << colour.word;
		EXPECT_EQ(model.u, colour.u) << std::hex << colour.word;
		EXPECT_EQ(model.v, colour.v) << std::hex << colour.word;
		const uint32_t entry = yuvEntry(colour.word);
		EXPECT_EQ(entry, uint32_t(colour.y << 16 | colour.u << 8 | colour.v)) << std::hex << colour.word;
	}
	// Exactly at a threshold is similar, one past it differs, in the model
	// and in the scalers' test alike.
	const uint32_t centre = 0xFF636563;
	const std::array<std::pair<uint32_t, bool>, 7> cases = {{{0xFF939593, false}, {0xFF949694, true},
		{0xFF636271, false}, {0xFF636273, true}, {0xFF6D6063, false}, {0xFF6E5F64, true}, {0x80636563, false}}};
	for (const auto& [other, differs] : cases)
	{
		EXPECT_EQ(upref::Differs(centre, other), differs) << std::hex << other;
		EXPECT_EQ(YuvDiffers(centre, other), differs) << std::hex << other;
	}
}

// For each palette colour, the palette colours similar to it (its own word
// first) and those that differ.
struct Sides
{
	std::vector<uint32_t> similar;
	std::vector<uint32_t> different;
};

std::vector<Sides> PaletteSides()
{
	std::vector<Sides> sides;
	for (const upref::PaletteColour& centre : upref::ThresholdPalette)
	{
		Sides side{{centre.word}, {}};
		for (const upref::PaletteColour& colour : upref::ThresholdPalette)
		{
			(upref::Differs(colour.word, centre.word) ? side.different : side.similar).push_back(colour.word);
		}
		sides.push_back(std::move(side));
	}
	return sides;
}

// A 3 × 3 image whose centre's neighbours are similar or different as the
// drawn bits say: the neighbour is the centre's own word, or a palette colour
// on the chosen side of the thresholds.
void DrawWindow(std::mt19937& random, const std::vector<Sides>& sides, Pixels& image)
{
	const size_t centre = random() % sides.size();
	image[4] = upref::ThresholdPalette[centre].word;
	for (size_t i = 0; i < 9; i++)
	{
		if (i != 4)
		{
			const std::vector<uint32_t>& side = (random() & 1) != 0 ? sides[centre].different : sides[centre].similar;
			image[i] = side[random() % side.size()];
		}
	}
}

// Pattern -> pairs its rules consult, and the outcomes seen.
struct Coverage
{
	std::map<unsigned, unsigned> consultedByPattern;
	std::map<unsigned, std::set<unsigned>> outcomesByPattern;
	size_t reachable = 0;
	size_t hit = 0;

	void Note(const upref::HqxProbe& probe)
	{
		if (consultedByPattern.emplace(probe.pattern, probe.consulted).second)
		{
			reachable += size_t(1) << __builtin_popcount(probe.consulted);
		}
		hit += outcomesByPattern[probe.pattern].insert(probe.outcomes).second ? 1 : 0;
	}
	bool Complete() const { return consultedByPattern.size() == 256 && hit == reachable; }
};

TEST(HqxReference, CoverageHarnessEqualsTheModels)
{
	for (const int factor : {2, 3, 4})
	{
		SCOPED_TRACE(factor);
		std::mt19937 random(0x5CA1E + unsigned(factor));
		Coverage coverage;
		const std::vector<Sides> sides = PaletteSides();
		Pixels image(9);
		int images = 0;
		int mismatches = 0;
		constexpr int Limit = 200000;
		for (; images < Limit && !coverage.Complete(); images++)
		{
			DrawWindow(random, sides, image);
			std::vector<upref::HqxProbe> probes;
			const Pixels expected = upref::Hqx(factor, image, 3, 3, &probes);
			if (RunHqx(factor, image, 3, 3) != expected && ++mismatches <= 5)
			{
				ADD_FAILURE() << "image " << images << " differs from the model, centre pattern "
							  << probes[4].pattern;
			}
			const upref::HqxProbe& centre = probes[4];
			coverage.Note(centre);
			// Which pairs are consulted follows from the pattern alone.
			EXPECT_EQ(coverage.consultedByPattern[centre.pattern], centre.consulted) << "pattern " << centre.pattern;
		}
		std::printf("hq%dx coverage: %zu patterns, %zu of %zu pattern and pair-outcome combinations after %d images\n",
			factor, coverage.consultedByPattern.size(), coverage.hit, coverage.reachable, images);
		EXPECT_EQ(mismatches, 0);
		EXPECT_TRUE(coverage.Complete());
		for (const auto& [pattern, consulted] : coverage.consultedByPattern)
		{
			const size_t reachable = size_t(1) << __builtin_popcount(consulted);
			EXPECT_EQ(coverage.outcomesByPattern[pattern].size(), reachable) << "pattern " << pattern;
		}
	}
}

} // namespace hqx_reference
