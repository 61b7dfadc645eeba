// The aim area on a fake clock: look deltas from drags, the idle wait, taps
// and double taps.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "app/controls/touch_fixture.h"
#include "controls/aim_controls_view.h"
#include "controls/control_options.h"
#include "controls/input_holders.h"

namespace
{

// Answers as the overlay does: moves become the holder's look deltas, a
// lifted or resting finger clears them.
class AimingDelegate final : public AimControlsDelegate
{
public:
	void aimControlsDidBeginTouch() override { reports.push_back("began"); }
	void aimControlsDidMove(float dx, float dy) override
	{
		reports.push_back("moved " + std::to_string(dx) + " " + std::to_string(dy));
		MouseInputHolder::shared().setTouchAimDeltas(dx, dy, ControlOptionsViewModel::shared().aimSensitivity.get());
	}
	void aimControlsDidTapOnce() override { reports.push_back("tapped once"); }
	void aimControlsDidEndTouch() override
	{
		reports.push_back("ended");
		MouseInputHolder::shared().clearTouchAimDeltas();
	}
	void aimControlsDidStopMoving() override
	{
		reports.push_back("stopped");
		MouseInputHolder::shared().clearTouchAimDeltas();
	}

	std::vector<std::string> reports;
};

class AimTest : public TouchFixture
{
protected:
	void SetUp() override
	{
		MouseInputHolder::shared() = MouseInputHolder();
		ControlOptionsViewModel::shared().aimSensitivity.set(1.4f);
		aim = Place(std::make_shared<AimControlsView>(Rect(), loop), Rect(422, 0, 422, 390));
		aim->setDelegate(delegate);
	}
	void TearDown() override
	{
		MouseInputHolder::shared() = MouseInputHolder();
		ControlOptionsViewModel::shared().aimSensitivity.set(1.0f);
	}

	static int64_t DeltaX() { return MouseInputHolder::shared().deltaX; }
	static int64_t DeltaY() { return MouseInputHolder::shared().deltaY; }

	std::shared_ptr<AimingDelegate> delegate = std::make_shared<AimingDelegate>();
	std::shared_ptr<AimControlsView> aim;
};

TEST_F(AimTest, MovesBecomeWholePointsTimesTheSensitivity)
{
	struct Step
	{
		float sensitivity;
		Point to;
		int64_t x, y;
	};
	const Step steps[] = {
		{1.4f, {601, 102}, 1, 2},
		{1.4f, {603, 100}, 2, -2},
		{0.5f, {604, 100}, 0, 0},
		{1.0f, {603.7, 100}, -1, 0},
		{1.0f, {603.7, 100.3}, 0, 1},
		{3.0f, {593.7, 130.3}, -30, 90},
	};
	window->touchBegan(1, {600, 100});
	for (const Step& step : steps)
	{
		ControlOptionsViewModel::shared().aimSensitivity.set(step.sensitivity);
		window->touchMoved(1, step.to);
		EXPECT_EQ(DeltaX(), step.x) << step.to.x << "," << step.to.y;
		EXPECT_EQ(DeltaY(), step.y) << step.to.x << "," << step.to.y;
	}
	EXPECT_TRUE(aim->isMoving());
	window->touchEnded(1, {593.7, 130.3});
	EXPECT_EQ(DeltaX(), 0);
	EXPECT_EQ(DeltaY(), 0);
	EXPECT_FALSE(aim->isMoving());
}

TEST_F(AimTest, TheDeltasFallBackToZeroTenMillisecondsAfterTheLastMove)
{
	window->touchBegan(1, {600, 100});
	for (int i = 1; i <= 5; i++)
	{
		window->touchMoved(1, {600.0 + 4 * i, 100});
		clock.advance(0.004);
		loop.runOnce(0);
		EXPECT_EQ(DeltaX(), 5) << i;
	}
	loop.runOnce(0.0059);
	EXPECT_EQ(DeltaX(), 5);
	loop.runOnce(0.0001);
	EXPECT_EQ(DeltaX(), 0);
	EXPECT_EQ(delegate->reports.back(), "stopped");
	EXPECT_EQ(std::count(delegate->reports.begin(), delegate->reports.end(), "stopped"), 1);

	// The finger is still down: the next move aims again.
	window->touchMoved(1, {630, 100});
	EXPECT_EQ(DeltaX(), 14);
}

TEST_F(AimTest, ASingleTapIsReportedOnlyWhenNoSecondTapOrMoveCame)
{
	// A lone tap: reported 0.2 s after it touched down.
	Tap({600, 100});
	loop.runOnce(0.09);
	EXPECT_EQ(std::count(delegate->reports.begin(), delegate->reports.end(), "tapped once"), 0);
	loop.runOnce(0.2);
	EXPECT_EQ(std::count(delegate->reports.begin(), delegate->reports.end(), "tapped once"), 1);

	// A touch that moves in the wait is no tap.
	delegate->reports.clear();
	clock.advance(1);
	window->touchBegan(1, {600, 100});
	window->touchMoved(1, {610, 100});
	loop.runOnce(0.5);
	EXPECT_EQ(std::count(delegate->reports.begin(), delegate->reports.end(), "tapped once"), 0);
	window->touchEnded(1, {610, 100});

	// The second tap of a double tap still down when the check runs
	// suppresses it; the flag goes when it lifts.
	delegate->reports.clear();
	clock.advance(1);
	Tap({600, 100});
	window->touchBegan(1, {600, 100});
	EXPECT_TRUE(aim->isDoubleTap());
	loop.runOnce(0.5);
	EXPECT_EQ(std::count(delegate->reports.begin(), delegate->reports.end(), "tapped once"), 0);
	window->touchEnded(1, {600, 100});
	EXPECT_FALSE(aim->isDoubleTap());
}

TEST_F(AimTest, TheThirdTapOfATripleTapSchedulesNothing)
{
	Tap({600, 100});
	Tap({600, 100});
	const size_t scheduled = loop.timerCount();
	window->touchBegan(1, {600, 100});
	EXPECT_EQ(loop.timerCount(), scheduled);
	EXPECT_FALSE(aim->isDoubleTap());
	window->touchEnded(1, {600, 100});
	// Only the first tap's check runs, and with the second lifted before it
	// it reports a single tap.
	loop.runOnce(0.5);
	EXPECT_EQ(std::count(delegate->reports.begin(), delegate->reports.end(), "tapped once"), 1);
}

TEST_F(AimTest, TheTapCheckKeepsTheViewUntilItHasRun)
{
	Tap({600, 100});
	const std::weak_ptr<AimControlsView> watched = aim;
	aim->removeFromSuperview();
	aim.reset();
	EXPECT_FALSE(watched.expired());
	loop.runOnce(0.5);
	EXPECT_TRUE(watched.expired());
	EXPECT_EQ(std::count(delegate->reports.begin(), delegate->reports.end(), "tapped once"), 1);
}

TEST_F(AimTest, PencilsPointersAndEmptySetsChangeNothing)
{
	for (TouchType type : {TouchType::pencil, TouchType::indirect})
	{
		window->touchBegan(1, {600, 100}, type);
		window->touchMoved(1, {650, 150});
		window->touchCancelled(1);
	}
	aim->touchesBegan({}, nullptr);
	aim->touchesMoved({}, nullptr);
	aim->touchesEnded({}, nullptr);
	aim->touchesCancelled({}, nullptr);
	loop.runOnce(0.5);
	EXPECT_TRUE(delegate->reports.empty());
	EXPECT_FALSE(aim->isMoving());
	EXPECT_EQ(DeltaX(), 0);
	EXPECT_EQ(loop.timerCount(), 0u);
}

TEST_F(AimTest, ACancelledTouchEndsLikeALiftedOne)
{
	window->touchBegan(1, {600, 100});
	window->touchMoved(1, {620, 100});
	window->touchCancelled(1);
	EXPECT_EQ(DeltaX(), 0);
	EXPECT_FALSE(aim->isMoving());
	EXPECT_EQ(delegate->reports.back(), "ended");
}

TEST(TouchAimDelta, WholePointsAwayFromZeroTimesTheSensitivityWithinThirtyTwoBits)
{
	const float infinity = std::numeric_limits<float>::infinity();
	struct Case
	{
		float points, sensitivity;
		int64_t delta;
	};
	const Case cases[] = {{1, 1.4f, 1}, {2, 1.4f, 2}, {1, 0.5f, 0}, {-0.3f, 1, -1}, {0.3f, 1, 1}, {0, 5, 0},
		{-2, 1.4f, -2}, {std::nanf(""), 1, 0}, {1, std::nanf(""), 0}, {infinity, 1, 2147483520},
		{-infinity, 1, INT32_MIN}, {1e30f, 1e30f, 2147483520}, {0, infinity, 0}};
	for (const Case& c : cases)
		EXPECT_EQ(TouchAimDelta(c.points, c.sensitivity), c.delta) << c.points << " x " << c.sensitivity;
}

}
