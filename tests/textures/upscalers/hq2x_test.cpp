// The hq2x scaler: the outputs of each kind of rule on windows with a chosen
// pattern, the border rule, flat images, pitches, sizes that write nothing,
// random words, and the eight symmetries of the square over all patterns.

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>
#include <vector>

#include "hqx_fixture.h"
#include "textures/upscalers/hq2x.h"
#include "textures/upscalers/hqx_kernels.h"

namespace hq2xtest
{

using namespace hqxtest;

class Hq2x : public HqxTest
{
};

Image Scaled(const Image& image)
{
	Image target(image.width * 2, image.height * 2, Canary);
	hq2x_32(image.pixels.data(), target.pixels.data(), image.width, image.height);
	return target;
}

TEST_F(Hq2x, RulesOfPatterns)
{
	struct Case
	{
		unsigned pattern;
		std::set<int> apart;
		// (0, 0), then (0, 1), (1, 0) and (1, 1) where the case gives them.
		std::vector<Output> outputs;
	} cases[] = {
		{0, {}, {Mix(Mix_2_1_1, 5, 2, 4), Mix(Mix_2_1_1, 5, 2, 6), Mix(Mix_2_1_1, 5, 4, 8), Mix(Mix_2_1_1, 5, 6, 8)}},
		{255, {}, {Mix(Mix_14_1_1, 5, 2, 4), Mix(Mix_14_1_1, 5, 2, 6), Mix(Mix_14_1_1, 5, 8, 4), Mix(Mix_14_1_1, 5, 8, 6)}},
		{255, {2, 8}, {P5, P5, P5, P5}},
		{255, {2}, {P5, P5, Mix(Mix_14_1_1, 5, 8, 4), Mix(Mix_14_1_1, 5, 8, 6)}},
		{10, {}, {Mix(Mix_2_1_1, 5, 2, 4), Mix(Mix_2_1_1, 5, 3, 6), Mix(Mix_2_1_1, 5, 7, 8), Mix(Mix_2_1_1, 5, 6, 8)}},
		{10, {2}, {Mix(Mix_3_1, 5, 1), Mix(Mix_2_1_1, 5, 3, 6), Mix(Mix_2_1_1, 5, 7, 8), Mix(Mix_2_1_1, 5, 6, 8)}},
		{26, {}, {Mix(Mix_2_1_1, 5, 2, 4), Mix(Mix_2_1_1, 5, 2, 6), Mix(Mix_2_1_1, 5, 7, 8), Mix(Mix_2_1_1, 5, 8, 9)}},
		{26, {2}, {P5, P5, Mix(Mix_2_1_1, 5, 7, 8), Mix(Mix_2_1_1, 5, 8, 9)}},
		// One of P2 and P4 differs: with P1 similar, P1 and the similar one.
		{18, {}, {Mix(Mix_2_1_1, 5, 1, 4)}},
		{3, {}, {Mix(Mix_3_1, 5, 4)}},
		// P1 differs too and the edge runs on along P2: the pair P2, P6.
		{19, {}, {Mix(Mix_5_2_1, 5, 2, 4)}},
		{19, {2}, {Mix(Mix_3_1, 5, 4)}},
		{119, {}, {Mix(Mix_5_2_1, 5, 2, 4)}},
		{83, {}, {Mix(Mix_3_1, 5, 4)}},
		// The same along P4: the pair P4, P8.
		{73, {}, {Mix(Mix_5_2_1, 5, 4, 2)}},
		{73, {4}, {Mix(Mix_3_1, 5, 2)}},
		// P1, P2 and P4 differ: P5 when P2 and P4 differ from each other.
		{43, {}, {Mix(Mix_2_3_3, 5, 2, 4)}},
		{43, {2}, {P5}},
		{59, {}, {Mix(Mix_2_1_1, 5, 2, 4)}},
		{187, {}, {Mix(Mix_2_3_3, 5, 2, 4)}},
		{47, {}, {Mix(Mix_14_1_1, 5, 2, 4)}},
		// P2 and P4 differ, P1 is similar.
		{90, {}, {Mix(Mix_6_1_1, 5, 2, 4)}},
		{90, {2}, {Mix(Mix_3_1, 5, 1)}},
		{74, {}, {Mix(Mix_2_1_1, 5, 2, 4)}},
		{74, {2}, {P5}},
		{202, {}, {Mix(Mix_6_1_1, 5, 2, 4)}},
		{202, {2}, {Mix(Mix_3_1, 5, 1)}},
		{106, {}, {Mix(Mix_3_1, 5, 1)}},
		{234, {}, {Mix(Mix_6_1_1, 5, 2, 4)}},
		{234, {4}, {Mix(Mix_3_1, 5, 1)}},
		{110, {}, {Mix(Mix_3_1, 5, 1)}},
	};
	for (const Case& c : cases)
	{
		const std::string what = "pattern " + std::to_string(c.pattern) + ", " + std::to_string(c.apart.size()) + " apart";
		const Image window = WindowWithPattern(c.pattern, c.apart);
		ASSERT_EQ(PatternAt(window, 1, 1), c.pattern) << what;
		const std::array<uint32_t, 10> p = WindowOf(window);
		const Image target = Scaled(window);
		for (size_t i = 0; i < c.outputs.size(); i++)
		{
			const int row = int(i / 2);
			const int column = int(i % 2);
			EXPECT_EQ(target.at(2 + column, 2 + row), c.outputs[i].Of(p))
				<< what << ", output (" << row << ", " << column << ")";
		}
	}
}

TEST_F(Hq2x, FlatImagesStayFlat)
{
	struct Case
	{
		int width;
		int height;
		uint32_t colour;
	} cases[] = {{1, 1, 0x80123456}, {1, 1, 0}, {5, 3, 0xFFFFFFFF}, {4, 1, 0x00FF0000}, {1, 6, 0x7F00FF00}};
	for (const Case& c : cases)
	{
		const Image target = Scaled(Image(c.width, c.height, c.colour));
		EXPECT_EQ(target, Image(2 * c.width, 2 * c.height, c.colour)) << c.width << " x " << c.height;
	}

	Image twoColours(2, 1);
	twoColours.at(0, 0) = 0xFF000000;
	twoColours.at(1, 0) = 0xFFFFFFFF;
	const Image target = Scaled(twoColours);
	EXPECT_EQ(target.pixels, (Pixels{0xFF000000, 0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF000000, 0xFF000000,
								 0xFFFFFFFF, 0xFFFFFFFF}));
}

// Beyond the image the window repeats the edge rows and columns: scaling the
// image equals the inner part of scaling it in a frame of its repeated edges.
TEST_F(Hq2x, BorderRepeatsTheEdges)
{
	const Image art = EveryPattern(7);
	struct Size
	{
		int width;
		int height;
	} sizes[] = {{1, 1}, {1, 7}, {7, 1}, {2, 2}, {3, 5}, {5, 3}, {13, 11}, {48, 48}};
	for (const Size& size : sizes)
	{
		for (const Image& image :
			{Cropped(art, 1, 2, size.width, size.height), Cropped(art, 0, 0, size.width, size.height),
				RandomWords(size.width, size.height, uint32_t(size.width * 100 + size.height))})
		{
			const Image framed = Scaled(Framed(image));
			EXPECT_EQ(Scaled(image), Cropped(framed, 2, 2, 2 * size.width, 2 * size.height))
				<< size.width << " x " << size.height;
		}
	}
}

TEST_F(Hq2x, FollowsThePitches)
{
	const Image image = EveryPattern(3);
	const int width = 9;
	const int height = 7;
	const Image packed = Scaled(Cropped(image, 4, 5, width, height));

	// Source rows of 13 pixels, target rows of 23.
	const uint32_t sourcePitch = 13 * 4;
	const uint32_t targetPitch = 23 * 4;
	const Image wideSource = Cropped(image, 4, 5, 13, height);
	Pixels target(size_t(23) * 2 * height, Canary);
	hq2x_32_rb(wideSource.pixels.data(), sourcePitch, target.data(), targetPitch, width, height);
	for (int y = 0; y < 2 * height; y++)
	{
		for (int x = 0; x < 23; x++)
		{
			const uint32_t expected = x < 2 * width ? packed.at(x, y) : Canary;
			ASSERT_EQ(target[size_t(y) * 23 + x], expected) << "(" << x << ", " << y << ")";
		}
	}
}

TEST_F(Hq2x, SizesBelowOneWriteNothing)
{
	const Pixels source(16, 0xFF808080);
	struct Size
	{
		int width;
		int height;
	} sizes[] = {{0, 4}, {4, 0}, {-1, 4}, {4, -1}, {0, 0}, {-5, -5}};
	for (const Size& size : sizes)
	{
		Pixels target(64, Canary);
		hq2x_32(source.data(), target.data(), size.width, size.height);
		hq2x_32_rb(source.data(), 16, target.data(), 32, size.width, size.height);
		EXPECT_EQ(target, Pixels(64, Canary)) << size.width << " x " << size.height;
	}
}

// Any word is a colour: random words, alpha included, read nothing outside
// the source and fill the target (every array has its exact size, so the
// sanitizers see any stray access).
TEST_F(Hq2x, RandomWords)
{
	struct Size
	{
		int width;
		int height;
	} sizes[] = {{64, 64}, {1, 64}, {64, 1}, {63, 65}};
	for (const Size& size : sizes)
	{
		const Image image = RandomWords(size.width, size.height, 99);
		const Image target = Scaled(image);
		const Image framed = Scaled(Framed(image));
		EXPECT_EQ(target, Cropped(framed, 2, 2, 2 * size.width, 2 * size.height)) << size.width << " x " << size.height;
		EXPECT_EQ(Scaled(Transformed(image, 5)), Transformed(target, 5)) << size.width << " x " << size.height;
	}
}

// Turning or mirroring the image turns or mirrors the output alike, over
// pictures in which all 256 patterns occur.
TEST_F(Hq2x, FollowsTheSymmetriesOfTheSquare)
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
		const Image target = Scaled(image);
		for (int symmetry = 1; symmetry < 8; symmetry++)
		{
			EXPECT_EQ(Scaled(Transformed(image, symmetry)), Transformed(target, symmetry))
				<< "seed " << seed << ", symmetry " << symmetry;
		}
	}
}

} // namespace hq2xtest
