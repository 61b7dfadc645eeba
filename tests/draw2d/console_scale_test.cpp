#include <gtest/gtest.h>

#include "draw2d/draw.h"

namespace
{

TEST(ConsoleScale, AtLeastOne)
{
	const struct
	{
		int setting;
		int scale;
	} cases[] = {{-5, 1}, {0, 1}, {1, 1}, {3, 3}};
	for (const auto& c : cases)
	{
		EXPECT_EQ(GetConScale(nullptr, c.setting), c.scale) << c.setting;
	}
}

}
