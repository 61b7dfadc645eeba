#pragma once
// Recognises a finger dragged across a view: once it has moved far enough
// from where it touched down, the recogniser takes the touch over (the views
// get it cancelled) and reports every move until the finger lifts. A touch
// that lifts before that was no pan, and the views keep it.

#include <functional>

#include "views/touch.h"

class PanGestureRecognizer
{
public:
	enum class State
	{
		// Waiting for a touch, or watching one that has not moved far enough.
		possible,
		began,
		changed,
		ended,
		cancelled,
		// The watched touch lifted before it was a pan.
		failed,
	};
	using Action = std::function<void(PanGestureRecognizer&)>;

	// How far (window points) a touch moves before it is a pan.
	static constexpr double recognitionDistance = 10;

	// The action runs at every change of state but failed, and at every move.
	explicit PanGestureRecognizer(Action action) : action(std::move(action)) {}
	PanGestureRecognizer(const PanGestureRecognizer&) = delete;
	PanGestureRecognizer& operator=(const PanGestureRecognizer&) = delete;

	State state() const { return currentState; }
	// The view it is attached to.
	View* view() const { return attached; }

	// How far the finger moved since it touched down or since the last
	// setTranslation, measured in the view's coordinates (a null view means
	// window points).
	Point translationIn(const View* view) const;
	void setTranslation(Point translation, const View* view);
	// Where the finger is now.
	Point locationIn(const View* view) const;

private:
	friend class View;
	friend class Window;

	// From the window: the watched touch. Each answers whether the views
	// lose the touch now.
	void touchBegan(const Touch& touch);
	bool touchMoved(const Touch& touch);
	void touchEnded(const Touch& touch);
	void touchCancelled(const Touch& touch);
	// The window goes with the touch still down: wait for the next one,
	// telling nobody.
	void abandon(const Touch& touch);
	void finish(State state);
	void report();

	Action action;
	View* attached = nullptr;
	State currentState = State::possible;
	const Touch* watched = nullptr;
	// Window points.
	Point start;
	Point anchor;
	Point current;
};
