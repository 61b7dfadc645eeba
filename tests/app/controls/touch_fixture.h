#pragma once
// A window of 844 x 390 points on a fake clock, with the controls under test
// placed in it, and a finger to drive them.

#include <gtest/gtest.h>

#include <memory>

#include "runloop/run_loop.h"
#include "views/window.h"

class TouchFixture : public ::testing::Test
{
protected:
	// The view placed by frame in the window, laid out.
	template <typename ViewType>
	std::shared_ptr<ViewType> Place(std::shared_ptr<ViewType> view, const Rect& frame)
	{
		view->setPlacedByFrame(true);
		view->setFrame(frame);
		window->addSubview(view);
		window->layoutIfNeeded();
		return view;
	}

	// A finger that touches down and lifts where it touched, a moment later.
	void Tap(Point at, Window::TouchId id = 1)
	{
		window->touchBegan(id, at);
		clock.advance(0.05);
		window->touchEnded(id, at);
		clock.advance(0.05);
	}

	// Window points of a point in a view.
	static Point InWindow(const View& view, Point local) { return view.convertTo(local, nullptr); }

	FakeClock clock;
	RunLoop loop{clock};
	std::shared_ptr<Window> window = std::make_shared<Window>(Rect(0, 0, 844, 390), clock);
};
