#include <gtest/gtest.h>

#include "utility/cycle_timer.h"

TEST(CycleTimer, AccumulatesBracketedStretches)
{
	CycleTimer timer;
	EXPECT_EQ(timer.GetRawCounter(), 0);

	timer.Clock();
	const int64_t start = GetClockCycle();
	while (GetClockCycle() == start)
	{
	}
	timer.Unclock();
	const int64_t once = timer.GetRawCounter();
	EXPECT_GT(once, 0) << "the counter moved while the timer ran";

	timer.Clock();
	timer.Unclock();
	EXPECT_GE(timer.GetRawCounter(), once) << "a second stretch adds to the first";

	EXPECT_DOUBLE_EQ(timer.TimeMS(), double(timer.GetRawCounter()) * MillisecondsPerCycle);
	EXPECT_DOUBLE_EQ(timer.Time(), double(timer.GetRawCounter()) * SecondsPerCycle);
	timer.Reset();
	EXPECT_EQ(timer.GetRawCounter(), 0);
}

TEST(CycleTimer, CountsNanoseconds)
{
	EXPECT_DOUBLE_EQ(MillisecondsPerCycle, 1e-6);
	EXPECT_DOUBLE_EQ(SecondsPerCycle, 1e-9);
	timespec now;
	clock_gettime(CLOCK_MONOTONIC, &now);
	const int64_t before = int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
	const int64_t reading = GetClockCycle();
	EXPECT_GE(reading, before);
	EXPECT_LT(reading - before, int64_t(60) * 1000000000) << "same clock, same unit";
}
