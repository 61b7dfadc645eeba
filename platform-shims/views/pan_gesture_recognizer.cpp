#include "views/pan_gesture_recognizer.h"

#include <cmath>

#include "views/view.h"

namespace
{

Point InView(Point windowPoint, const View* view)
{
	return view != nullptr ? view->convertFrom(windowPoint, nullptr) : windowPoint;
}

}

Point PanGestureRecognizer::translationIn(const View* view) const
{
	return InView(current, view) - InView(anchor, view);
}

void PanGestureRecognizer::setTranslation(Point translation, const View* view)
{
	const Point anchorInView = InView(current, view) - translation;
	anchor = view != nullptr ? view->convertTo(anchorInView, nullptr) : anchorInView;
}

Point PanGestureRecognizer::locationIn(const View* view) const
{
	return InView(current, view);
}

void PanGestureRecognizer::touchBegan(const Touch& touch)
{
	// One finger drives a pan; later fingers do not disturb it.
	if (watched != nullptr)
		return;
	watched = &touch;
	currentState = State::possible;
	start = anchor = current = touch.locationIn(nullptr);
}

bool PanGestureRecognizer::touchMoved(const Touch& touch)
{
	if (&touch != watched)
		return false;
	current = touch.locationIn(nullptr);
	if (currentState == State::possible)
	{
		if (std::hypot(current.x - start.x, current.y - start.y) < recognitionDistance)
			return false;
		currentState = State::began;
		report();
		return true;
	}
	currentState = State::changed;
	report();
	return false;
}

void PanGestureRecognizer::touchEnded(const Touch& touch)
{
	if (&touch != watched)
		return;
	current = touch.locationIn(nullptr);
	finish(State::ended);
}

void PanGestureRecognizer::touchCancelled(const Touch& touch)
{
	if (&touch != watched)
		return;
	finish(State::cancelled);
}

void PanGestureRecognizer::abandon(const Touch& touch)
{
	if (&touch != watched)
		return;
	watched = nullptr;
	currentState = State::possible;
}

void PanGestureRecognizer::finish(State state)
{
	watched = nullptr;
	if (currentState == State::possible)
	{
		currentState = State::failed;
		return;
	}
	currentState = state;
	report();
}

void PanGestureRecognizer::report()
{
	// A copy: the action may detach or release the recogniser.
	const Action run = action;
	if (run)
		run(*this);
}
