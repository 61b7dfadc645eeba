// What hq3x and hq4x share: flat images, the border rule and one-row and
// one-column images, pitches, sizes that write nothing, random words, the
// eight symmetries of the square over all patterns, and pair tests made at
// most once per source pixel.

#include <gtest/gtest.h>

#include <set>

#include "hqx_fixture.h"
#include "textures/upscalers/hq3x.h"
#include "textures/upscalers/hq4x.h"
#include "textures/upscalers/hqx_rules.h"

namespace hqxscalerstest
{

using namespace hqxtest;

class HqxScalers : public HqxTest
{
};

const Scaler scalers[] = {{"hq3x", 3, hq3x_32, hq3x_32_rb}, {"hq4x", 4, hq4x_32, hq4x_32_rb}};

TEST_F(HqxScalers, FlatImagesStayFlat)
{
	for (const Scaler& scale : scalers)
	{
		for (const Image& image : {Image(1, 1, 0x80123456), Image(5, 3, 0xFFFFFFFF), Image(4, 1, 0), Image(1, 6, 0x7F00FF00)})
		{
			EXPECT_EQ(scale(image), Image(scale.factor * image.width, scale.factor * image.height, image.pixels[0]))
				<< scale.name << ", " << image.width << " x " << image.height;
		}
	}
}

// Beyond the image the window repeats the edge rows and columns; the corner
// blocks of the output start with the source's corner pixels; in one row
// (column) every block's rows (columns) are equal.
TEST_F(HqxScalers, BorderRepeatsTheEdges)
{
	const Image art = EveryPattern(8);
	struct Size
	{
		int width;
		int height;
	} sizes[] = {{1, 1}, {1, 7}, {7, 1}, {2, 2}, {3, 5}, {13, 11}};
	for (const Scaler& scale : scalers)
	{
		const int f = scale.factor;
		for (const Size& size : sizes)
		{
			const Image image = Cropped(art, 1, 2, size.width, size.height);
			const Image target = scale(image);
			EXPECT_EQ(target, Cropped(scale(Framed(image)), f, f, f * size.width, f * size.height))
				<< scale.name << ", " << size.width << " x " << size.height;
			EXPECT_EQ(target.at(0, 0), image.at(0, 0)) << scale.name;
			EXPECT_EQ(target.at(target.width - 1, target.height - 1), image.at(size.width - 1, size.height - 1))
				<< scale.name;
			for (int y = 0; y < target.height; y++)
			{
				for (int x = 0; x < target.width; x++)
				{
					if (size.height == 1)
					{
						ASSERT_EQ(target.at(x, y), target.at(x, 0)) << scale.name << ", one row, (" << x << ", " << y << ")";
					}
					if (size.width == 1)
					{
						ASSERT_EQ(target.at(x, y), target.at(0, y)) << scale.name << ", one column, (" << x << ", " << y << ")";
					}
				}
			}
		}
	}
}

TEST_F(HqxScalers, FollowThePitches)
{
	const Image image = EveryPattern(3);
	const int width = 9;
	const int height = 7;
	const Image wideSource = Cropped(image, 4, 5, 13, height);
	for (const Scaler& scale : scalers)
	{
		const int f = scale.factor;
		const Image packed = scale(Cropped(image, 4, 5, width, height));
		const int targetRow = f * width + 5;
		Pixels target(size_t(targetRow) * f * height, Canary);
		scale.pitched(wideSource.pixels.data(), 13 * 4, target.data(), uint32_t(targetRow) * 4, width, height);
		for (int y = 0; y < f * height; y++)
		{
			for (int x = 0; x < targetRow; x++)
			{
				const uint32_t expected = x < f * width ? packed.at(x, y) : Canary;
				ASSERT_EQ(target[size_t(y) * targetRow + x], expected) << scale.name << ", (" << x << ", " << y << ")";
			}
		}
	}
}

TEST_F(HqxScalers, SizesBelowOneWriteNothing)
{
	const Pixels source(16, 0xFF808080);
	for (const Scaler& scale : scalers)
	{
		for (const auto& [width, height] : {std::pair{0, 4}, {4, 0}, {-1, 4}, {4, -1}, {-5, -5}})
		{
			Pixels target(256, Canary);
			scale.packed(source.data(), target.data(), width, height);
			scale.pitched(source.data(), 16, target.data(), 64, width, height);
			EXPECT_EQ(target, Pixels(256, Canary)) << scale.name << ", " << width << " x " << height;
		}
	}
}

// Any word is a colour: random words read nothing outside the source and
// write nothing outside the target (exact sizes, watched by the sanitizers).
TEST_F(HqxScalers, RandomWords)
{
	for (const Scaler& scale : scalers)
	{
		for (const auto& [width, height] : {std::pair{1, 64}, {64, 1}, {63, 65}})
		{
			const Image image = RandomWords(width, height, 77);
			const Image target = scale(image);
			const int f = scale.factor;
			EXPECT_EQ(target, Cropped(scale(Framed(image)), f, f, f * width, f * height)) << scale.name << ", " << width << " x " << height;
			EXPECT_EQ(scale(Transformed(image, 6)), Transformed(target, 6)) << scale.name << ", " << width << " x " << height;
		}
	}
}

TEST_F(HqxScalers, FollowTheSymmetriesOfTheSquare)
{
	for (uint32_t seed : {1u, 2u, 3u})
	{
		const Image image = EveryPattern(seed);
		std::set<unsigned> patterns;
		for (int y = 1; y < image.height; y += 3)
		{
			for (int x = 1; x < image.width; x += 3)
			{
				patterns.insert(PatternAt(image, x, y));
			}
		}
		ASSERT_EQ(patterns.size(), 256u) << "seed " << seed;
		for (const Scaler& scale : scalers)
		{
			const Image target = scale(image);
			for (int symmetry = 1; symmetry < 8; symmetry++)
			{
				EXPECT_EQ(scale(Transformed(image, symmetry)), Transformed(target, symmetry))
					<< scale.name << ", seed " << seed << ", symmetry " << symmetry;
			}
		}
	}
}

TEST_F(HqxScalers, EachPairIsTestedAtMostOncePerSourcePixel)
{
#if defined(VELMOR_CHECKED)
	for (const Scaler& scale : scalers)
	{
		hqx::pairTestCount = {};
		scale(EveryPattern(4));
		EXPECT_GT(hqx::pairTestCount.tests, 0) << scale.name;
		EXPECT_EQ(hqx::pairTestCount.mostOfOnePairInABlock, 1) << scale.name;
	}
#else
	GTEST_SKIP() << "pair tests are counted in checked (debug) builds only";
#endif
}

} // namespace hqxscalerstest
