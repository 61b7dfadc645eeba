// The virtual stick: axes through the dead zone, the knob, what it draws,
// and letting go.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/controls/touch_fixture.h"
#include "controls/control_options.h"
#include "controls/input_holders.h"
#include "controls/joystick_view.h"
#include "support/recording_painter.h"

namespace
{

class RecordingStickDelegate final : public JoystickDelegate
{
public:
	void joystickDidBegin() override { reports.push_back("began"); }
	void joystickDidEnd() override { reports.push_back("ended"); }

	std::vector<std::string> reports;
};

class JoystickTest : public TouchFixture
{
protected:
	void SetUp() override
	{
		ControlOptionsViewModel::shared().touchJoystickDeadzone.set(10);
		JoystickInputHolder::shared() = JoystickInputHolder();
		stick = Place(std::make_shared<JoystickView>(), Rect(0, 0, 422, 390));
		stick->setDelegate(delegate);
	}
	void TearDown() override
	{
		ControlOptionsViewModel::shared().touchJoystickDeadzone.set(10);
		JoystickInputHolder::shared() = JoystickInputHolder();
	}

	static float AxisX() { return JoystickInputHolder::shared().axisX; }
	static float AxisY() { return JoystickInputHolder::shared().axisY; }

	const Point c{200, 200};
	std::shared_ptr<RecordingStickDelegate> delegate = std::make_shared<RecordingStickDelegate>();
	std::shared_ptr<JoystickView> stick;
};

TEST_F(JoystickTest, TheFingersOffsetBecomesTheAxes)
{
	struct Case
	{
		Point offset;
		float x, y;
		Point knobOffset;
	};
	const double rim = 50 / std::sqrt(2.0);
	const Case cases[] = {
		// Inside the dead zone on x: that axis is 0, the knob follows the finger.
		{{8, 30}, 0, 0.6f, {8, 30}},
		{{100, 0}, 1, 0, {50, 0}},
		{{-100, 0}, -1, 0, {-50, 0}},
		{{40, 40}, 0.8f, 0.8f, {rim, rim}},
		// A diagonal beyond the rim: each axis is clamped on its own.
		{{80, -80}, 1, -1, {rim, -rim}},
		{{10, -10}, 0, 0, {10, -10}},
		{{11, 0}, 0.22f, 0, {11, 0}},
	};
	window->touchBegan(1, c);
	EXPECT_EQ(delegate->reports, (std::vector<std::string>{"began"}));
	EXPECT_EQ(stick->joystickCenter(), c);
	for (const Case& k : cases)
	{
		window->touchMoved(1, c + k.offset);
		EXPECT_FLOAT_EQ(AxisX(), k.x) << k.offset.x << "," << k.offset.y;
		EXPECT_FLOAT_EQ(AxisY(), k.y) << k.offset.x << "," << k.offset.y;
		EXPECT_NEAR(stick->knobCenter().x, c.x + k.knobOffset.x, 1e-9);
		EXPECT_NEAR(stick->knobCenter().y, c.y + k.knobOffset.y, 1e-9);
	}
	// The moves are not reported.
	EXPECT_EQ(delegate->reports.size(), 1u);

	// The dead zone is read at every move.
	ControlOptionsViewModel::shared().touchJoystickDeadzone.set(40);
	window->touchMoved(1, c + Point{30, 45});
	EXPECT_FLOAT_EQ(AxisX(), 0);
	EXPECT_FLOAT_EQ(AxisY(), 0.9f);
}

TEST_F(JoystickTest, WhileTouchedItDrawsTheBaseAndTheKnob)
{
	testsupport::RecordingPainter idle;
	window->paint(idle);
	EXPECT_TRUE(idle.calls.empty());

	window->touchBegan(1, c);
	window->touchMoved(1, c + Point{100, 0});
	testsupport::RecordingPainter touched;
	window->paint(touched);
	ASSERT_EQ(touched.calls.size(), 2u);
	EXPECT_EQ(touched.calls[0].kind, testsupport::PaintCall::Kind::ellipse);
	EXPECT_EQ(touched.calls[0].rect, Rect(150, 150, 100, 100));
	EXPECT_EQ(touched.calls[0].color, Color::black().withAlpha(0.5));
	EXPECT_EQ(touched.calls[1].rect, Rect(230, 180, 40, 40));
	EXPECT_EQ(touched.calls[1].color, Color::gray());

	window->touchEnded(1, c + Point{100, 0});
	testsupport::RecordingPainter lifted;
	window->paint(lifted);
	EXPECT_TRUE(lifted.calls.empty());
}

TEST_F(JoystickTest, LiftingOrLosingTheFingerZeroesTheAxesAtOnce)
{
	for (bool cancelled : {false, true})
	{
		delegate->reports.clear();
		window->touchBegan(1, c);
		window->touchMoved(1, c + Point{-60, 20});
		EXPECT_FLOAT_EQ(AxisX(), -1);
		if (cancelled)
			window->touchCancelled(1);
		else
			window->touchEnded(1, c + Point{-60, 20});
		EXPECT_EQ(AxisX(), 0) << cancelled;
		EXPECT_EQ(AxisY(), 0) << cancelled;
		EXPECT_FALSE(stick->isTouching());
		EXPECT_EQ(delegate->reports, (std::vector<std::string>{"began", "ended"})) << cancelled;
	}
}

TEST_F(JoystickTest, PencilsPointersAndEmptySetsChangeNothing)
{
	for (TouchType type : {TouchType::pencil, TouchType::indirect})
	{
		window->touchBegan(1, c, type);
		window->touchMoved(1, c + Point{100, 100});
		testsupport::RecordingPainter painter;
		window->paint(painter);
		EXPECT_TRUE(painter.calls.empty());
		window->touchEnded(1, c + Point{100, 100});
	}
	stick->touchesBegan({}, nullptr);
	stick->touchesMoved({}, nullptr);
	stick->touchesEnded({}, nullptr);
	stick->touchesCancelled({}, nullptr);
	EXPECT_TRUE(delegate->reports.empty());
	EXPECT_EQ(AxisX(), 0);
	EXPECT_EQ(AxisY(), 0);
	EXPECT_FALSE(stick->isTouching());
}

}
