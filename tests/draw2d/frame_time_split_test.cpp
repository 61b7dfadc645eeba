#include <thread>

#include <gtest/gtest.h>

#include "draw2d/frame_time_split.h"
#include "utility/clock.h"

namespace
{

// A clock that stands still until the test moves it.
int64_t FakeNow = 0;
const ClockSource StillClock = {[] { return FakeNow; }, [](uint64_t milliseconds) { FakeNow += int64_t(milliseconds) * 1000000; }};

constexpr int64_t Millisecond = 1000000;

class FrameTimeSplit : public testing::Test
{
protected:
	void SetUp() override
	{
		saved = I_SetClockSource(&StillClock);
		FakeNow = 0;
		I_ResetClock();
		FrameTimeReset();
	}
	void TearDown() override
	{
		FrameTimeReset();
		I_SetClockSource(&saved);
		I_ResetClock();
	}

	static uint64_t Part(const FFrameTimeTotals& totals, EFramePart part) { return totals.nanoseconds[int(part)]; }

	ClockSource saved{};
};

}

// A back end inside the scene's call and a present inside the back end's
// (the software picture's copy, a device's present inside its submission):
// each part gets its own time only, and the parts add up to the frame.
TEST_F(FrameTimeSplit, NestedPartsTakeTheirTimeOutOfTheOuterOnes)
{
	for (int frame = 0; frame < 2; frame++)
	{
		{
			FFramePartScope scene(EFramePart::Scene);
			FakeNow += 4 * Millisecond;
			{
				FFramePartScope backEnd(EFramePart::BackEnd);
				FakeNow += 2 * Millisecond;
				{
					FFramePartScope present(EFramePart::Present);
					FakeNow += 1 * Millisecond;
				}
				FakeNow += 3 * Millisecond;
			}
			FakeNow += 5 * Millisecond;
		}
		FrameTimeCountFrame();
	}
	const FFrameTimeTotals totals = FrameTimeTotals();
	EXPECT_EQ(totals.frames, 2u);
	EXPECT_EQ(Part(totals, EFramePart::Scene), uint64_t(2 * 9 * Millisecond));
	EXPECT_EQ(Part(totals, EFramePart::BackEnd), uint64_t(2 * 5 * Millisecond));
	EXPECT_EQ(Part(totals, EFramePart::Present), uint64_t(2 * 1 * Millisecond));

	FrameTimeReset();
	const FFrameTimeTotals cleared = FrameTimeTotals();
	EXPECT_EQ(cleared.frames, 0u);
	for (uint64_t part : cleared.nanoseconds)
		EXPECT_EQ(part, 0u);
}

// A scope on another thread (a benchmark drawing on a thread of its own)
// adds to the totals but takes nothing out of the scope open on this one.
TEST_F(FrameTimeSplit, ScopesOfAnotherThreadDoNotNestIntoThisThreadsScope)
{
	{
		FFramePartScope scene(EFramePart::Scene);
		std::thread other([] {
			FFramePartScope backEnd(EFramePart::BackEnd);
			FakeNow += 3 * Millisecond;
		});
		other.join();
		FakeNow += 1 * Millisecond;
	}
	const FFrameTimeTotals totals = FrameTimeTotals();
	EXPECT_EQ(Part(totals, EFramePart::Scene), uint64_t(4 * Millisecond));
	EXPECT_EQ(Part(totals, EFramePart::BackEnd), uint64_t(3 * Millisecond));
}
