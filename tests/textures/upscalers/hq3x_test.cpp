// The hq3x scaler's outputs on windows with a chosen pattern.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hqx_fixture.h"
#include "textures/upscalers/hq3x.h"
#include "textures/upscalers/hqx_kernels.h"

namespace hq3xtest
{

using namespace hqxtest;

class Hq3x : public HqxTest
{
};

const Scaler hq3x{"hq3x", 3, hq3x_32, hq3x_32_rb};

TEST_F(Hq3x, RulesOfPatterns)
{
	struct Case
	{
		unsigned pattern;
		std::set<int> apart;
		// The block in reading order.
		std::vector<Output> outputs;
	} cases[] = {
		// P2 and P4 differ from P5 but not from each other.
		{0x0A, {},
			{Mix(Mix_2_7_7, 5, 2, 4), Mix(Mix_7_1, 5, 2), Mix(Mix_3_1, 5, 3), Mix(Mix_7_1, 5, 4), P5, Mix(Mix_3_1, 5, 6),
				Mix(Mix_3_1, 5, 7), Mix(Mix_3_1, 5, 8), Mix(Mix_2_1_1, 5, 6, 8)}},
		{0x0A, {2},
			{Mix(Mix_3_1, 5, 1), P5, Mix(Mix_3_1, 5, 3), P5, P5, Mix(Mix_3_1, 5, 6), Mix(Mix_3_1, 5, 7),
				Mix(Mix_3_1, 5, 8), Mix(Mix_2_1_1, 5, 6, 8)}},
		{0, {},
			{Mix(Mix_2_1_1, 5, 2, 4), Mix(Mix_3_1, 5, 2), Mix(Mix_2_1_1, 5, 2, 6), Mix(Mix_3_1, 5, 4), P5,
				Mix(Mix_3_1, 5, 6), Mix(Mix_2_1_1, 5, 8, 4), Mix(Mix_3_1, 5, 8), Mix(Mix_2_1_1, 5, 8, 6)}},
		// Corner code F (pattern 0x0B: P1, P2, P4) and edge code c.
		{0x0B, {}, {Mix(Mix_2_7_7, 5, 2, 4), Mix(Mix_7_1, 5, 2)}},
		{0x0B, {4}, {P5, P5}},
		// Corner code J (0x0F) and edge code e: P2 weighs three times.
		{0x0F, {}, {Mix(Mix_1_1, 2, 4), Mix(Mix_3_1, 2, 5)}},
		// Corner code M (0x13: P1, P2, P6): the pair P2, P6.
		{0x13, {}, {Mix(Mix_2_1_1, 5, 2, 4)}},
		{0x13, {6}, {Mix(Mix_3_1, 5, 4)}},
	};
	for (const Case& c : cases)
	{
		const std::string what = "pattern " + std::to_string(c.pattern) + ", " + std::to_string(c.apart.size()) + " apart";
		const Image window = WindowWithPattern(c.pattern, c.apart);
		ASSERT_EQ(PatternAt(window, 1, 1), c.pattern) << what;
		const std::array<uint32_t, 10> p = WindowOf(window);
		const Image target = hq3x(window);
		for (size_t i = 0; i < c.outputs.size(); i++)
		{
			const int row = int(i / 3);
			const int column = int(i % 3);
			EXPECT_EQ(target.at(3 + column, 3 + row), c.outputs[i].Of(p)) << what << ", output (" << row << ", " << column << ")";
		}
	}
}

// Alpha plays no part in the test, yet it is blended.
TEST_F(Hq3x, ColoursThatDifferOnlyInAlphaAreBlended)
{
	Image image(2, 1);
	image.at(0, 0) = 0xFF336699;
	image.at(1, 0) = 0x00336699;
	const Image target = hq3x(image);
	for (int row = 0; row < 3; row++)
	{
		const uint32_t alphas[] = {0xFF, 0xFF, 0xBF, 0x3F, 0x00, 0x00};
		for (int column = 0; column < 6; column++)
		{
			EXPECT_EQ(target.at(column, row), alphas[column] << 24 | 0x336699) << "(" << row << ", " << column << ")";
		}
	}
}

} // namespace hq3xtest
