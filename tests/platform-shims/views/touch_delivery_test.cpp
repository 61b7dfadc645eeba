// Touches from the window to the views they began in, the responder chain,
// tap counts, cancellation, and the pan recogniser, on a fake clock.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "views/button.h"
#include "views/pan_gesture_recognizer.h"
#include "views/window.h"

namespace
{

// Writes one line per report: the phase, the location in its own
// coordinates, and what else the test asks to see.
class LoggingView : public View
{
public:
	LoggingView(const Rect& frame, std::vector<std::string>& log, std::string name)
		: View(frame), log(log), name(std::move(name))
	{
	}

	void touchesBegan(const TouchSet& touches, const Event* event) override { record("began", touches, event); }
	void touchesMoved(const TouchSet& touches, const Event* event) override { record("moved", touches, event); }
	void touchesEnded(const TouchSet& touches, const Event* event) override { record("ended", touches, event); }
	void touchesCancelled(const TouchSet& touches, const Event* event) override
	{
		record("cancelled", touches, event);
	}

	std::vector<int> tapCounts;
	std::vector<Point> previous;
	// Whether the view was still in the tree when told.
	std::vector<bool> inTree;

private:
	void record(const char* phase, const TouchSet& touches, const Event* event)
	{
		ASSERT_EQ(touches.size(), 1u);
		ASSERT_NE(event, nullptr);
		const Touch& touch = *touches.front();
		const Point at = touch.locationIn(this);
		log.push_back(name + " " + phase + " " + std::to_string(int(at.x)) + "," + std::to_string(int(at.y)));
		tapCounts.push_back(touch.tapCount());
		previous.push_back(touch.previousLocationIn(this));
		inTree.push_back(window() != nullptr);
	}

	std::vector<std::string>& log;
	std::string name;
};

// Passes everything on, as a plain view does, to a controller that logs.
class LoggingController final : public Responder
{
public:
	explicit LoggingController(std::vector<std::string>& log) : log(log) {}
	Responder* nextResponder() const override { return nullptr; }
	void touchesBegan(const TouchSet&, const Event*) override { log.push_back("controller began"); }
	void touchesEnded(const TouchSet&, const Event*) override { log.push_back("controller ended"); }

private:
	std::vector<std::string>& log;
};

class TouchDelivery : public ::testing::Test
{
protected:
	void SetUp() override
	{
		window = std::make_shared<Window>(Rect(0, 0, 400, 300), clock);
		left = std::make_shared<LoggingView>(Rect(0, 0, 200, 300), log, "left");
		right = std::make_shared<LoggingView>(Rect(200, 0, 200, 300), log, "right");
		window->addSubview(left);
		window->addSubview(right);
	}

	std::vector<std::string> Take()
	{
		std::vector<std::string> taken;
		taken.swap(log);
		return taken;
	}

	FakeClock clock;
	std::vector<std::string> log;
	std::shared_ptr<Window> window;
	std::shared_ptr<LoggingView> left;
	std::shared_ptr<LoggingView> right;
};

TEST_F(TouchDelivery, EveryPhaseGoesToTheViewTheTouchBeganIn)
{
	window->touchBegan(1, {50, 60});
	window->touchMoved(1, {150, 60});
	window->touchMoved(1, {150, 60});
	window->touchMoved(1, {250, 70});
	window->touchEnded(1, {260, 80});
	EXPECT_EQ(Take(), (std::vector<std::string>{"left began 50,60", "left moved 150,60", "left moved 250,70",
						  "left ended 260,80"}));
	EXPECT_EQ(left->previous, (std::vector<Point>{{50, 60}, {50, 60}, {150, 60}, {250, 70}}));

	// Two fingers at once, each to its own view; reports of touches that are
	// not down, and a second touch-down of one that is, go nowhere.
	window->touchBegan(1, {210, 10});
	window->touchBegan(2, {10, 10});
	window->touchBegan(2, {220, 10});
	window->touchMoved(3, {5, 5});
	window->touchEnded(3, {5, 5});
	window->touchCancelled(3);
	EXPECT_EQ(window->activeTouchCount(), 2u);
	window->touchEnded(2, {20, 10});
	window->touchEnded(1, {230, 10});
	EXPECT_EQ(Take(), (std::vector<std::string>{"right began 10,10", "left began 10,10", "left ended 20,10",
						  "right ended 30,10"}));
	EXPECT_EQ(window->activeTouchCount(), 0u);
}

TEST_F(TouchDelivery, WhatAViewDoesNotHandleGoesUpTheResponderChain)
{
	auto plain = std::make_shared<View>(Rect(10, 10, 50, 50));
	left->addSubview(plain);
	window->touchBegan(1, {20, 20});
	window->touchEnded(1, {20, 20});
	EXPECT_EQ(Take(), (std::vector<std::string>{"left began 20,20", "left ended 20,20"}));

	LoggingController controller(log);
	plain->setNextResponder(&controller);
	window->touchBegan(2, {20, 20});
	window->touchEnded(2, {20, 20});
	EXPECT_EQ(Take(), (std::vector<std::string>{"controller began", "controller ended"}));

	// A touch on no view at all reaches nobody.
	window->touchBegan(3, {500, 20});
	window->touchEnded(3, {500, 20});
	EXPECT_TRUE(Take().empty());
}

TEST_F(TouchDelivery, TapsCloseInTimeAndPlaceCountUp)
{
	struct Step
	{
		double waitBefore;
		Point at;
		Point liftAt;
		int expected;
	};
	const Step steps[] = {
		{0, {100, 100}, {100, 100}, 1},
		{0.1, {105, 100}, {105, 100}, 2},
		{0.3, {100, 110}, {100, 110}, 3},
		// Too late.
		{0.4, {100, 100}, {100, 100}, 1},
		// Too far away.
		{0.1, {190, 100}, {190, 100}, 1},
		{0.1, {190, 100}, {190, 100}, 2},
		// A drag is no tap: the next touch starts again.
		{0.1, {190, 100}, {100, 250}, 3},
		{0.1, {100, 250}, {100, 250}, 1},
	};
	for (const Step& step : steps)
	{
		clock.advance(step.waitBefore);
		window->touchBegan(1, step.at);
		window->touchEnded(1, step.liftAt);
		EXPECT_EQ(left->tapCounts.front(), step.expected) << step.at.x << "," << step.at.y;
		left->tapCounts.clear();
	}
	// A cancelled touch ends the series too.
	window->touchBegan(1, {100, 100});
	window->touchCancelled(1);
	window->touchBegan(1, {100, 100});
	EXPECT_EQ(left->tapCounts.back(), 1);
}

TEST_F(TouchDelivery, AViewThatLeavesTheTreeHasItsTouchesCancelledFirst)
{
	auto inner = std::make_shared<LoggingView>(Rect(10, 10, 50, 50), log, "inner");
	left->addSubview(inner);
	window->touchBegan(1, {20, 20});
	window->touchBegan(2, {300, 20});
	// Taking out the inner view's superview takes the inner view's touch.
	left->removeFromSuperview();
	window->touchMoved(1, {30, 30});
	window->touchEnded(1, {30, 30});
	window->touchEnded(2, {300, 30});
	EXPECT_EQ(Take(), (std::vector<std::string>{"inner began 10,10", "right began 100,20", "inner cancelled 10,10",
						  "right ended 100,30"}));
	EXPECT_EQ(inner->inTree, (std::vector<bool>{true, true}));
	EXPECT_EQ(window->activeTouchCount(), 0u);

	// The window losing its touches cancels every one.
	window->touchBegan(3, {300, 20});
	window->touchBegan(4, {310, 20});
	window->cancelAllTouches();
	EXPECT_EQ(Take(),
		(std::vector<std::string>{"right began 100,20", "right began 110,20", "right cancelled 100,20",
			"right cancelled 110,20"}));
	EXPECT_EQ(window->activeTouchCount(), 0u);
}

// Takes itself out of the tree when a touch ends on it.
class SelfRemovingView final : public View
{
public:
	using View::View;
	void touchesEnded(const TouchSet&, const Event*) override
	{
		ended++;
		removeFromSuperview();
	}
	void touchesCancelled(const TouchSet&, const Event*) override { cancelled++; }
	int ended = 0;
	int cancelled = 0;
};

TEST_F(TouchDelivery, AViewMayLeaveTheTreeWhileItHandlesItsTouch)
{
	auto kept = std::make_shared<SelfRemovingView>(Rect(10, 10, 50, 50));
	left->addSubview(kept);
	window->touchBegan(1, {20, 20});
	window->touchEnded(1, {20, 20});
	// Ended once, not cancelled as well on its way out.
	EXPECT_EQ(kept->ended, 1);
	EXPECT_EQ(kept->cancelled, 0);
	EXPECT_EQ(kept->superview(), nullptr);

	// The tree held the last reference: the window keeps the view for the
	// rest of its handler and lets it go afterwards.
	auto released = std::make_shared<SelfRemovingView>(Rect(10, 10, 50, 50));
	left->addSubview(released);
	const std::weak_ptr<SelfRemovingView> watched = released;
	released.reset();
	window->touchBegan(2, {20, 20});
	window->touchEnded(2, {20, 20});
	EXPECT_TRUE(watched.expired());
}

TEST(ButtonTaps, ActionsRunWhenATouchLiftsInside)
{
	FakeClock clock;
	auto window = std::make_shared<Window>(Rect(0, 0, 300, 300), clock);
	auto button = std::make_shared<Button>(Rect(100, 100, 50, 50));
	window->addSubview(button);
	int taps = 0;
	button->addTouchUpInsideAction([&](Button&) { taps++; });

	window->touchBegan(1, {120, 120});
	EXPECT_TRUE(button->isHighlighted());
	window->touchMoved(1, {200, 200});
	EXPECT_FALSE(button->isHighlighted());
	window->touchEnded(1, {200, 200});
	EXPECT_EQ(taps, 0);

	window->touchBegan(1, {120, 120});
	window->touchMoved(1, {200, 200});
	window->touchEnded(1, {149, 149});
	EXPECT_EQ(taps, 1);

	window->touchBegan(1, {120, 120});
	window->touchCancelled(1);
	EXPECT_EQ(taps, 1);
	EXPECT_FALSE(button->isHighlighted());
}

class PanTest : public TouchDelivery
{
protected:
	void SetUp() override
	{
		TouchDelivery::SetUp();
		pan = std::make_shared<PanGestureRecognizer>([this](PanGestureRecognizer& recognizer) {
			const Point moved = recognizer.translationIn(nullptr);
			states.push_back(recognizer.state());
			translations.push_back(moved);
		});
		left->addGestureRecognizer(pan);
	}

	std::shared_ptr<PanGestureRecognizer> pan;
	std::vector<PanGestureRecognizer::State> states;
	std::vector<Point> translations;
};

using State = PanGestureRecognizer::State;

TEST_F(PanTest, ATapStaysWithTheViewAndIsNoPan)
{
	window->touchBegan(1, {50, 50});
	window->touchMoved(1, {55, 52});
	window->touchEnded(1, {55, 52});
	EXPECT_TRUE(states.empty());
	EXPECT_EQ(pan->state(), State::failed);
	EXPECT_EQ(Take(), (std::vector<std::string>{"left began 50,50", "left moved 55,52", "left ended 55,52"}));
}

TEST_F(PanTest, ADragBecomesAPanAndTheViewLosesTheTouch)
{
	window->touchBegan(1, {50, 50});
	window->touchMoved(1, {56, 50});
	window->touchMoved(1, {62, 50});
	window->touchMoved(1, {70, 60});
	window->touchEnded(1, {80, 60});
	EXPECT_EQ(states, (std::vector<State>{State::began, State::changed, State::ended}));
	EXPECT_EQ(translations, (std::vector<Point>{{12, 0}, {20, 10}, {30, 10}}));
	EXPECT_EQ(Take(), (std::vector<std::string>{"left began 50,50", "left moved 56,50", "left cancelled 62,50"}));
	EXPECT_EQ(pan->view(), left.get());
}

TEST_F(PanTest, TranslationIsMeasuredInTheViewAskedAndCanBeReset)
{
	auto scaled = std::make_shared<View>(Rect(0, 0, 100, 100));
	scaled->setTransform(Transform::scale(2, 2));
	window->addSubview(scaled);
	std::vector<Point> inScaled;
	auto resetting = std::make_shared<PanGestureRecognizer>([&](PanGestureRecognizer& recognizer) {
		inScaled.push_back(recognizer.translationIn(scaled.get()));
		recognizer.setTranslation({}, scaled.get());
	});
	right->addGestureRecognizer(resetting);
	window->touchBegan(1, {250, 50});
	window->touchMoved(1, {270, 50});
	window->touchMoved(1, {270, 80});
	EXPECT_EQ(inScaled, (std::vector<Point>{{10, 0}, {0, 15}}));
	EXPECT_EQ(resetting->locationIn(nullptr), (Point{270, 80}));
	EXPECT_EQ(resetting->locationIn(right.get()), (Point{70, 80}));
}

TEST_F(PanTest, ACancelledTouchCancelsThePan)
{
	window->touchBegan(1, {50, 50});
	window->touchMoved(1, {80, 50});
	window->touchCancelled(1);
	EXPECT_EQ(states, (std::vector<State>{State::began, State::cancelled}));

	// So does taking its view out of the tree mid-drag.
	states.clear();
	window->touchBegan(2, {50, 50});
	window->touchMoved(2, {80, 50});
	left->removeFromSuperview();
	window->touchMoved(2, {90, 50});
	window->touchEnded(2, {90, 50});
	EXPECT_EQ(states, (std::vector<State>{State::began, State::cancelled}));
	EXPECT_EQ(window->activeTouchCount(), 0u);
}

TEST_F(PanTest, ARecogniserOutlivingItsWindowWithAFingerDownTakesTheNextTouch)
{
	auto kept = left;
	window->touchBegan(1, {50, 50});
	window->touchMoved(1, {80, 50});
	window.reset();
	states.clear();
	auto next = std::make_shared<Window>(Rect(0, 0, 400, 300), clock);
	next->addSubview(kept);
	next->touchBegan(1, {50, 50});
	next->touchMoved(1, {80, 50});
	next->touchEnded(1, {80, 50});
	EXPECT_EQ(states, (std::vector<State>{State::began, State::ended}));
}

}
