#include <algorithm>
#include <gtest/gtest.h>

#include "registry.h"

TEST(Build, RecordFromUnreferencedObjectIsRegistered)
{
	auto& records = BuildCheckRegistry();
	EXPECT_NE(std::find(records.begin(), records.end(), "record_elsewhere"), records.end());
}

TEST(Build, FloatingPointIsNotContracted)
{
	// With contraction a*b+c would be one fused operation and keep the low
	// bits of the product; the engine must round the product first.
	volatile double a = 1.0 + 0x1p-30, b = 1.0 - 0x1p-30, c = -1.0;
	double result = a * b + c;
	EXPECT_EQ(result, 0.0);
}
