// The engine clock, driven by a fake nanosecond source whose sleeps move it
// on, so no test waits.
#include <gtest/gtest.h>

#include <vector>

#include "utility/clock.h"

namespace
{

struct FakeClock
{
	static inline int64_t now = 0;
	static inline std::vector<uint64_t> sleeps;
	// Each read of the clock moves it on by this much, as a spinning wait
	// sees real time pass.
	static inline int64_t stepPerRead = 0;

	static int64_t Now()
	{
		const int64_t value = now;
		now += stepPerRead;
		return value;
	}
	static void Sleep(uint64_t milliseconds)
	{
		sleeps.push_back(milliseconds);
		now += int64_t(milliseconds) * 1000000;
	}
};

constexpr int64_t Ms = 1000000;

class Clock : public ::testing::Test
{
protected:
	void SetUp() override
	{
		const ClockSource fake = { &FakeClock::Now, &FakeClock::Sleep };
		previous = I_SetClockSource(&fake);
		FakeClock::now = 5000 * Ms;
		FakeClock::sleeps.clear();
		FakeClock::stepPerRead = 0;
		I_ResetClock();
		I_InitTime();
		// A frame start of 0 reads as "no frame yet", so the first frame
		// starts a little after the time base.
		FakeClock::now += 1 * Ms;
	}
	void TearDown() override
	{
		I_SetClockSource(&previous);
		I_ResetClock();
		I_InitTime();
	}

	ClockSource previous {};
};

TEST_F(Clock, FrameTimeStartsAtTheFirstFrame)
{
	EXPECT_EQ(I_msTimeFS(), 0u) << "no frame yet";
	EXPECT_EQ(I_msTime(), 1u);
	I_SetFrameTime();
	FakeClock::now += 100 * Ms;
	EXPECT_EQ(I_msTimeFS(), 100u);
	EXPECT_EQ(I_GetTime(35), 0) << "game time moves only with the frame start";
	I_SetFrameTime();
	EXPECT_EQ(I_GetTime(35), 3);
	EXPECT_EQ(I_GetTimeNS(), uint64_t(100 * Ms));
}

TEST_F(Clock, WaitVblSleepsWholeSeventiethsAndRefreshesTheFrame)
{
	I_SetFrameTime();
	struct Case
	{
		int count;
		std::vector<uint64_t> sleeps;
	};
	const Case cases[] = { { 1, { 14 } }, { 2, { 28 } }, { 0, {} }, { -1, {} } };
	for (const Case& test : cases)
	{
		FakeClock::sleeps.clear();
		FakeClock::now += 3 * Ms;
		const int64_t before = FakeClock::now;
		I_WaitVBL(test.count);
		EXPECT_EQ(FakeClock::sleeps, test.sleeps) << test.count;
		EXPECT_EQ(I_GetTimeNS(), uint64_t(FakeClock::now - 5001 * Ms)) << "frame start refreshed, " << test.count;
		EXPECT_GE(FakeClock::now, before);
	}
}

TEST_F(Clock, FrozenSpanIsNotGameTime)
{
	I_SetFrameTime();
	FakeClock::now += 100 * Ms;
	I_SetFrameTime();
	const int tic = I_GetTime(35);
	I_FreezeTime(true);
	FakeClock::now += 2000 * Ms;
	I_SetFrameTime();
	EXPECT_EQ(I_GetTime(35), tic) << "the frame start does not move while frozen";
	I_FreezeTime(false);
	EXPECT_EQ(I_GetTime(35), tic);
	EXPECT_EQ(I_GetTimeNS(), uint64_t(100 * Ms));

	// An unfreeze without a freeze keeps the game time it has.
	FakeClock::now += 10 * Ms;
	I_FreezeTime(false);
	EXPECT_EQ(I_GetTimeNS(), uint64_t(110 * Ms));
}

TEST_F(Clock, WaitForTicSleepsAllButTheLastMillisecondsThenSpins)
{
	struct Case
	{
		int64_t leftNs;
		std::vector<uint64_t> sleeps;
	};
	// Tic 1 at 35 Hz begins 28,571,428 ns after the first frame.
	const Case cases[] = { { 2500000, {} }, { 10700000, { 8 } } };
	for (const Case& test : cases)
	{
		I_ResetClock();
		I_InitTime();
		FakeClock::now += 1 * Ms;
		I_SetFrameTime();
		FakeClock::now += 28571428 - test.leftNs;
		I_SetFrameTime();
		FakeClock::sleeps.clear();
		FakeClock::stepPerRead = 100000;
		EXPECT_EQ(I_WaitForTic(0, 35), 1);
		FakeClock::stepPerRead = 0;
		EXPECT_EQ(FakeClock::sleeps, test.sleeps) << test.leftNs;
		EXPECT_EQ(I_GetTime(35), 1);
	}
	EXPECT_EQ(I_WaitForTic(0, 35), 1) << "a tic that has begun returns at once";
}

TEST_F(Clock, TimeFractionAndScale)
{
	I_SetFrameTime();
	// Tic 2 begins 57,142,857 ns in; a nanosecond later is clearly inside it.
	FakeClock::now += 57142858;
	I_SetFrameTime();
	const int tic = I_GetTime(35);
	// At the first nanosecond of a tic the fraction is (almost) 0.
	EXPECT_EQ(tic, 2);
	EXPECT_LT(I_GetTimeFrac(35), 1e-6);
	FakeClock::now += int64_t(1e9) / 70;
	I_SetFrameTime();
	EXPECT_NEAR(I_GetTimeFrac(35), 0.5, 1e-6);

	I_ResetClock();
	I_InitTime();
	FakeClock::now += 1 * Ms;
	I_SetFrameTime();
	EXPECT_EQ(I_GetTimeFrac(35), 0.0) << "at the first frame, a tic boundary";

	// Exactly 1.0 keeps nanoseconds; any other scale counts whole microseconds.
	FakeClock::now += 1999;
	EXPECT_EQ(I_nsTime(), uint64_t(1 * Ms + 1999));
	I_FreezeTime(true);
	I_SetTimeScale(0.5);
	I_FreezeTime(false);
	EXPECT_EQ(I_nsTime(), uint64_t((1 * Ms + 1000) / 2));
}

TEST_F(Clock, ResetFrameTimeKeepsTheTicAndItsFraction)
{
	I_SetFrameTime();
	FakeClock::now += 50 * Ms;
	I_SetFrameTime();
	const int tic = I_GetTime(35);
	const double fraction = I_GetTimeFrac(35);
	FakeClock::now += 300 * Ms;
	I_ResetFrameTime();
	EXPECT_EQ(I_GetTime(35), tic);
	EXPECT_DOUBLE_EQ(I_GetTimeFrac(35), fraction);
}

TEST_F(Clock, InputFractionCountsTicsSinceTheLastCall)
{
	I_ResetInputTime();
	FakeClock::now += 2 * (int64_t(1e9) / 35);
	EXPECT_NEAR(I_GetInputFrac(), 2.0, 1e-6);
	EXPECT_NEAR(I_GetInputFrac(), 0.0, 1e-9);
}

}
