#pragma once
// One finger (or pencil, or pointer) on the screen from the moment it touches
// down until it lifts or the system cancels it. The window owns touches and
// hands them to views in sets: a view keeps none beyond the call.

#include <memory>
#include <vector>

#include "runloop/clock.h"
#include "views/geometry.h"

class View;
class Window;

enum class TouchType
{
	// A finger on the screen.
	direct,
	pencil,
	// A pointer device moving a cursor.
	indirect,
};

enum class TouchPhase
{
	began,
	moved,
	stationary,
	ended,
	cancelled,
};

class Touch
{
public:
	TouchType type() const { return kind; }
	TouchPhase phase() const { return currentPhase; }
	// 1 for a single tap, 2 for the second of a double tap, and so on.
	int tapCount() const { return taps; }
	Clock::TimePoint timestamp() const { return time; }

	// Where the touch is, in the view's coordinates; a null view means
	// window points.
	Point locationIn(const View* view) const;
	// Where it was before the last move.
	Point previousLocationIn(const View* view) const;
	// The view it began in; null when it began on no view or that view has
	// been released.
	View* view() const { return target.lock().get(); }

private:
	friend class Window;

	TouchType kind = TouchType::direct;
	TouchPhase currentPhase = TouchPhase::began;
	int taps = 1;
	Clock::TimePoint time{};
	Point location;
	Point previousLocation;
	std::weak_ptr<View> target;
};

// The touches of one report, the first one first. Their order carries no
// meaning: a view that looks at one touch looks at the first.
using TouchSet = std::vector<Touch*>;

// The first touch of the set when it is a finger on the screen; none for an
// empty set or a pencil or pointer touch.
inline const Touch* FirstFinger(const TouchSet& touches)
{
	if (touches.empty() || touches.front()->type() != TouchType::direct)
		return nullptr;
	return touches.front();
}

// The report a set of touches comes with.
class Event
{
public:
	Event(TouchSet touches, Clock::TimePoint timestamp) : touches(std::move(touches)), time(timestamp) {}

	// Every touch on the window at the moment of the report.
	const TouchSet& allTouches() const { return touches; }
	Clock::TimePoint timestamp() const { return time; }

private:
	TouchSet touches;
	Clock::TimePoint time;
};
