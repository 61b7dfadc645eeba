// The hq4x scaler's outputs on windows with a chosen pattern.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hqx_fixture.h"
#include "textures/upscalers/hq4x.h"
#include "textures/upscalers/hqx_kernels.h"

namespace hq4xtest
{

using namespace hqxtest;

class Hq4x : public HqxTest
{
};

const Scaler hq4x{"hq4x", 4, hq4x_32, hq4x_32_rb};

TEST_F(Hq4x, RulesOfPatterns)
{
	struct Case
	{
		unsigned pattern;
		std::set<int> apart;
		// The block in reading order, its first rows, or (four outputs) the
		// top left quadrant.
		std::vector<Output> outputs;
	} cases[] = {
		{0, {},
			{Mix(Mix_2_1_1, 5, 2, 4), Mix(Mix_5_2_1, 5, 2, 4), Mix(Mix_5_2_1, 5, 2, 6), Mix(Mix_2_1_1, 5, 2, 6),
				Mix(Mix_5_2_1, 5, 4, 2), Mix(Mix_6_1_1, 5, 2, 4), Mix(Mix_6_1_1, 5, 2, 6), Mix(Mix_5_2_1, 5, 6, 2),
				Mix(Mix_5_2_1, 5, 4, 8), Mix(Mix_6_1_1, 5, 4, 8), Mix(Mix_6_1_1, 5, 6, 8), Mix(Mix_5_2_1, 5, 6, 8),
				Mix(Mix_2_1_1, 5, 4, 8), Mix(Mix_5_2_1, 5, 8, 4), Mix(Mix_5_2_1, 5, 8, 6), Mix(Mix_2_1_1, 5, 6, 8)}},
		// All pairs similar, then P2 apart: the pairs with P2 differ.
		{255, {},
			{Mix(Mix_2_1_1, 5, 2, 4), P5, P5, Mix(Mix_2_1_1, 5, 2, 6), P5, P5, P5, P5, P5, P5, P5, P5,
				Mix(Mix_2_1_1, 5, 8, 4), P5, P5, Mix(Mix_2_1_1, 5, 8, 6)}},
		{255, {2}, {P5, P5, P5, P5, P5, P5, P5, P5, P5, P5, P5, P5, Mix(Mix_2_1_1, 5, 8, 4), P5, P5, Mix(Mix_2_1_1, 5, 8, 6)}},
		{255, {2, 8}, std::vector<Output>(16, P5)},
		// P2 and P4 differ from P5 but not from each other: K8, K5, K2, K1.
		{0x0A, {},
			{Mix(Mix_1_1, 2, 4), Mix(Mix_1_1, 2, 5), Mix(Mix_3_1, 5, 3), Mix(Mix_5_3, 5, 3),
				Mix(Mix_1_1, 4, 5), P5, Mix(Mix_7_1, 5, 3), Mix(Mix_5_2_1, 5, 6, 3),
				Mix(Mix_3_1, 5, 7), Mix(Mix_7_1, 5, 7), Mix(Mix_6_1_1, 5, 8, 6), Mix(Mix_5_2_1, 5, 6, 8),
				Mix(Mix_5_3, 5, 7), Mix(Mix_5_2_1, 5, 8, 7), Mix(Mix_5_2_1, 5, 8, 6), Mix(Mix_2_1_1, 5, 8, 6)}},
		// ... and from each other: the top left quadrant as K12.
		{0x0A, {2},
			{Mix(Mix_5_3, 5, 1), Mix(Mix_3_1, 5, 1), Mix(Mix_3_1, 5, 3), Mix(Mix_5_3, 5, 3),
				Mix(Mix_3_1, 5, 1), Mix(Mix_7_1, 5, 1), Mix(Mix_7_1, 5, 3), Mix(Mix_5_2_1, 5, 6, 3)}},
		// K4 (0x49: P1, P4, P8 differ): the pair P4, P8; as K3 when it differs.
		{0x49, {}, {Mix(Mix_3_1, 5, 4), Mix(Mix_5_3, 5, 2), Mix(Mix_3_1, 4, 5), Mix(Mix_7_1, 5, 2)}},
		{0x49, {4}, {Mix(Mix_5_3, 5, 2), Mix(Mix_5_3, 5, 2), Mix(Mix_7_1, 5, 2), Mix(Mix_7_1, 5, 2)}},
	};
	for (const Case& c : cases)
	{
		const std::string what = "pattern " + std::to_string(c.pattern) + ", " + std::to_string(c.apart.size()) + " apart";
		const Image window = WindowWithPattern(c.pattern, c.apart);
		ASSERT_EQ(PatternAt(window, 1, 1), c.pattern) << what;
		const std::array<uint32_t, 10> p = WindowOf(window);
		const Image target = hq4x(window);
		for (size_t i = 0; i < c.outputs.size(); i++)
		{
			const int row = c.outputs.size() == 4 ? int(i / 2) : int(i / 4);
			const int column = c.outputs.size() == 4 ? int(i % 2) : int(i % 4);
			EXPECT_EQ(target.at(4 + column, 4 + row), c.outputs[i].Of(p)) << what << ", output (" << row << ", " << column << ")";
		}
	}
}

TEST_F(Hq4x, ColoursThatDifferOnlyInAlphaAreBlended)
{
	Image image(2, 1);
	image.at(0, 0) = 0xFF336699;
	image.at(1, 0) = 0x00336699;
	const Image target = hq4x(image);
	for (int row = 0; row < 4; row++)
	{
		const uint32_t alphas[] = {0xFF, 0xFF, 0xDF, 0xBF, 0x3F, 0x1F, 0x00, 0x00};
		for (int column = 0; column < 8; column++)
		{
			EXPECT_EQ(target.at(column, row), alphas[column] << 24 | 0x336699) << "(" << row << ", " << column << ")";
		}
	}
}

} // namespace hq4xtest
