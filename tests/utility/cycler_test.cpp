#include <gtest/gtest.h>

#include <cmath>

#include "utility/cycler.h"

namespace
{

FCycler Make(int type, double start, double end, double cycle)
{
	FCycler cycler;
	cycler.SetParams(start, end, cycle);
	cycler.SetCycleType(type);
	cycler.ShouldCycle(true);
	return cycler;
}

TEST(FCycler, LinearSweepsUpAndBack)
{
	FCycler cycler = Make(CYCLE_Linear, 0, 10, 1);
	struct Step { double seconds; double value; bool increment; };
	const Step steps[] = {
		{ 0.25, 2.5, true },
		{ 0.75, 10.0, false },
		{ 0.25, 7.5, false },
		{ 0.75, 0.0, true },
		{ 0.5, 5.0, true },
	};
	for (const Step& step : steps)
	{
		cycler.Update(step.seconds);
		EXPECT_DOUBLE_EQ(cycler.GetVal(), step.value);
		EXPECT_EQ(cycler.increment, step.increment);
	}
}

TEST(FCycler, LongStepsAreClampedToOneSweep)
{
	FCycler cycler = Make(CYCLE_Linear, 0, 10, 1);
	cycler.Update(5);
	EXPECT_EQ(cycler.GetVal(), 10.0);
	EXPECT_FALSE(cycler.increment);
	EXPECT_EQ(cycler.time, 0.0);
}

TEST(FCycler, WaveShapes)
{
	struct Case { const char* what; int type; double seconds; double value; };
	const Case cases[] = {
		{ "sine at 0", CYCLE_Sin, 0.0, 1.0 },
		{ "sine at 1/4", CYCLE_Sin, 0.25, 2.0 },
		{ "sine at 1/2", CYCLE_Sin, 0.5, 1.0 },
		{ "sine at 3/4", CYCLE_Sin, 0.75, 0.0 },
		{ "cosine at 0", CYCLE_Cos, 0.0, 2.0 },
		{ "cosine at 1/2", CYCLE_Cos, 0.5, 0.0 },
		{ "sawtooth at 1/4", CYCLE_SawTooth, 0.25, 0.5 },
		{ "square at 1/4", CYCLE_Square, 0.25, 0.0 },
		{ "unknown type", 9, 0.25, 0.0 },
	};
	for (const Case& c : cases)
	{
		FCycler cycler = Make(c.type, 0, 2, 1);
		cycler.Update(c.seconds);
		EXPECT_NEAR(cycler.GetVal(), c.value, 1e-6) << c.what;
	}

	// The sawtooth climbs again after a flip; the square wave jumps.
	FCycler saw = Make(CYCLE_SawTooth, 0, 2, 1), square = Make(CYCLE_Square, 0, 2, 1);
	saw.Update(1);
	square.Update(1);
	saw.Update(0.25);
	square.Update(0.25);
	EXPECT_DOUBLE_EQ(saw.GetVal(), 0.5);
	EXPECT_EQ(square.GetVal(), 2.0);
}

TEST(FCycler, StoppedCyclerKeepsItsValue)
{
	FCycler cycler = Make(CYCLE_Linear, 0, 10, 1);
	cycler.ShouldCycle(false);
	cycler.Update(0.5);
	EXPECT_EQ(cycler.GetVal(), 0.0);
	EXPECT_EQ(cycler.time, 0.0);
}

TEST(FCycler, SetParamsKeepsThePhase)
{
	FCycler cycler = Make(CYCLE_Linear, 0, 10, 1);
	cycler.Update(0.5);
	ASSERT_EQ(cycler.GetVal(), 5.0);
	cycler.SetParams(0, 20, 1, true);
	EXPECT_EQ(cycler.GetVal(), 10.0);
	EXPECT_EQ(cycler.time, 0.5);

	// A new period starts over.
	cycler.SetParams(0, 20, 2, true);
	EXPECT_EQ(cycler.GetVal(), 0.0);
	EXPECT_EQ(cycler.time, 0.0);
	EXPECT_TRUE(cycler.increment);
}

TEST(FCycler, DegenerateParametersStayFinite)
{
	// Equal old bounds have no phase to keep.
	FCycler flat = Make(CYCLE_Linear, 3, 3, 1);
	flat.SetParams(4, 8, 1, true);
	EXPECT_EQ(flat.GetVal(), 4.0);

	struct Case { const char* what; int type; double cycle; double seconds; double value; };
	const Case cases[] = {
		{ "zero cycle, linear", CYCLE_Linear, 0.0, 0.1, 10.0 },
		{ "zero cycle, no time", CYCLE_Linear, 0.0, 0.0, 10.0 },
		{ "negative cycle", CYCLE_SawTooth, -1.0, 0.1, 10.0 },
		{ "NaN cycle", CYCLE_Linear, NAN, 0.1, 10.0 },
		{ "NaN step", CYCLE_Linear, 1.0, NAN, 10.0 },
		{ "zero cycle, sine", CYCLE_Sin, 0.0, 0.1, 5.0 },
	};
	for (const Case& c : cases)
	{
		FCycler cycler = Make(c.type, 0, 10, c.cycle);
		cycler.Update(c.seconds);
		EXPECT_TRUE(std::isfinite(cycler.GetVal())) << c.what;
		EXPECT_TRUE(std::isfinite(cycler.time)) << c.what;
		EXPECT_NEAR(cycler.GetVal(), c.value, 1e-6) << c.what;
		EXPECT_FALSE(cycler.increment) << c.what << ": the sweep ends at once";
	}
}

} // namespace
