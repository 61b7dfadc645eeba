#pragma once
// The root of a view tree: it takes the platform's touches in window points,
// finds the view each begins on, and delivers its moves and its end to that
// view (and to the gesture recognisers above it); it lays the tree out and
// draws it through a painter. Make it with std::make_shared, like any view.

#include <memory>
#include <vector>

#include "runloop/clock.h"
#include "views/view.h"

class Painter;

class Window : public View
{
public:
	using TouchId = int64_t;

	// A touch that begins within this time after a tap ended, and this close
	// to it, continues its tap count.
	static constexpr TimeInterval multipleTapInterval = 0.35;
	static constexpr double multipleTapDistance = 40;

	explicit Window(const Rect& frame, Clock& clock = SteadyClock::shared());
	~Window() override;

	Clock& clock() const { return time; }

	// The platform's touches, each known by its id from touch-down to lift.
	// A touch-down of an id that is already down, and reports of ids that are
	// not, are ignored; so is a move that goes nowhere.
	void touchBegan(TouchId id, Point location, TouchType type = TouchType::direct);
	void touchMoved(TouchId id, Point location);
	void touchEnded(TouchId id, Point location);
	void touchCancelled(TouchId id);
	// The window lost its touches (it lost the focus, the touch device went).
	void cancelAllTouches();
	size_t activeTouchCount() const { return touches.size(); }

	// Lays the tree out and draws every visible view, back to front.
	void paint(Painter& painter);

private:
	friend class View;
	struct ActiveTouch;

	// A view leaves the tree: the touches it and its subviews hold are
	// cancelled for them, and so are the recognisers in it.
	void cancelTouchesIn(const View& subtree);

	ActiveTouch* find(TouchId id);
	std::unique_ptr<ActiveTouch> takeOut(TouchId id);
	Event eventFor() const;
	int tapCountAt(Point location) const;
	void deliver(ActiveTouch& active, void (Responder::*callback)(const TouchSet&, const Event*));
	void send(Touch& touch, void (Responder::*callback)(const TouchSet&, const Event*));
	// The touch's view gets it cancelled and nothing of it afterwards.
	void takeFromView(TouchId id);
	void cancel(std::unique_ptr<ActiveTouch> active);

	Clock& time;
	std::vector<std::unique_ptr<ActiveTouch>> touches;
	struct LastTap
	{
		Point location;
		Clock::TimePoint time;
		int count = 0;
	};
	std::optional<LastTap> lastTap;
};
