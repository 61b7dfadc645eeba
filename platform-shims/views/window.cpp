#include "views/window.h"

#include <algorithm>
#include <cmath>

#include "views/drawing_context.h"
#include "views/painter.h"
#include "views/pan_gesture_recognizer.h"

struct Window::ActiveTouch
{
	TouchId id = 0;
	// Owned here so that its address stays put while views look at it.
	std::unique_ptr<Touch> touch;
	Point startLocation;
	// Still the view's: no gesture took it over and the view did not leave.
	bool toView = true;
	std::vector<std::weak_ptr<PanGestureRecognizer>> recognizers;
};

namespace
{

// The view's coordinates onto its superview's, as drawn: an animation of
// "transform.scale" scales the drawing about the view's centre.
Transform DrawnToSuperview(const View& view, Clock::TimePoint now)
{
	const std::optional<double> pulse = view.animatedValue("transform.scale", now);
	if (!pulse)
		return view.toSuperview();
	const Transform& own = view.transform();
	const Point middle = view.bounds().center();
	const double sx = own.scaleX * *pulse;
	const double sy = own.scaleY * *pulse;
	return {sx, sy, view.center().x + own.translateX - sx * middle.x,
		view.center().y + own.translateY - sy * middle.y};
}

void PaintView(const View& view, const Transform& toWindow, PaintState state, Painter& painter,
	Clock::TimePoint now)
{
	if (view.isHidden() || view.alpha() <= 0)
		return;
	state.alpha *= view.alpha();
	DrawingContext context(painter, toWindow, state, now);
	if (view.backgroundColor())
		context.fillRect(view.bounds(), *view.backgroundColor());
	view.draw(context);
	if (view.clipsToBounds())
	{
		const Rect own = toWindow.apply(view.bounds());
		state.clip = state.clip ? state.clip->intersection(own) : own;
	}
	for (const std::shared_ptr<View>& child : view.subviews())
		PaintView(*child, toWindow.after(DrawnToSuperview(*child, now)), state, painter, now);
}

}

Window::Window(const Rect& frame, Clock& clock) : View(frame), time(clock)
{
}

Window::~Window()
{
	// No view is told while the tree goes, but a recogniser that outlives the
	// window must not keep waiting for a touch that will never end.
	for (const std::unique_ptr<ActiveTouch>& active : touches)
	{
		for (const std::weak_ptr<PanGestureRecognizer>& held : active->recognizers)
		{
			if (auto recognizer = held.lock())
				recognizer->abandon(*active->touch);
		}
	}
}

Window::ActiveTouch* Window::find(TouchId id)
{
	for (const std::unique_ptr<ActiveTouch>& active : touches)
	{
		if (active->id == id)
			return active.get();
	}
	return nullptr;
}

std::unique_ptr<Window::ActiveTouch> Window::takeOut(TouchId id)
{
	auto place = std::find_if(
		touches.begin(), touches.end(), [&](const std::unique_ptr<ActiveTouch>& active) { return active->id == id; });
	if (place == touches.end())
		return nullptr;
	std::unique_ptr<ActiveTouch> taken = std::move(*place);
	touches.erase(place);
	return taken;
}

Event Window::eventFor() const
{
	TouchSet all;
	for (const std::unique_ptr<ActiveTouch>& active : touches)
		all.push_back(active->touch.get());
	return Event(std::move(all), time.now());
}

int Window::tapCountAt(Point location) const
{
	if (!lastTap || ToSeconds(time.now() - lastTap->time) > multipleTapInterval)
		return 1;
	if (std::hypot(location.x - lastTap->location.x, location.y - lastTap->location.y) > multipleTapDistance)
		return 1;
	return lastTap->count + 1;
}

void Window::deliver(ActiveTouch& active, void (Responder::*callback)(const TouchSet&, const Event*))
{
	if (active.toView)
		send(*active.touch, callback);
}

void Window::send(Touch& touch, void (Responder::*callback)(const TouchSet&, const Event*))
{
	// Held for the call: the view may take itself out of the tree.
	std::shared_ptr<View> target = touch.target.lock();
	if (target == nullptr)
		return;
	const Event event = eventFor();
	const TouchSet set{&touch};
	(target.get()->*callback)(set, &event);
}

void Window::takeFromView(TouchId id)
{
	ActiveTouch* active = find(id);
	if (active == nullptr || !active->toView)
		return;
	// Marked first, so that a handler that removes views meanwhile does not
	// cancel the touch a second time.
	active->toView = false;
	Touch& touch = *active->touch;
	const TouchPhase phase = touch.currentPhase;
	touch.currentPhase = TouchPhase::cancelled;
	send(touch, &Responder::touchesCancelled);
	if ((active = find(id)) != nullptr)
		active->touch->currentPhase = phase;
}

void Window::touchBegan(TouchId id, Point location, TouchType type)
{
	if (find(id) != nullptr)
		return;
	layoutIfNeeded();
	auto active = std::make_unique<ActiveTouch>();
	active->id = id;
	active->touch.reset(new Touch);
	Touch& touch = *active->touch;
	touch.kind = type;
	touch.currentPhase = TouchPhase::began;
	touch.taps = tapCountAt(location);
	touch.time = time.now();
	touch.location = touch.previousLocation = location;
	active->startLocation = location;
	const Point local = Transform::translation(-bounds().origin.x, -bounds().origin.y).unapply(location);
	if (View* hit = hitTest(local, nullptr))
	{
		touch.target = hit->weak_from_this();
		for (View* holder = hit; holder != nullptr; holder = holder->superview())
		{
			for (const std::shared_ptr<PanGestureRecognizer>& recognizer : holder->gestureRecognizers())
				active->recognizers.push_back(recognizer);
		}
	}
	ActiveTouch& added = *active;
	touches.push_back(std::move(active));
	for (const std::weak_ptr<PanGestureRecognizer>& held : added.recognizers)
	{
		if (auto recognizer = held.lock())
			recognizer->touchBegan(touch);
	}
	deliver(added, &Responder::touchesBegan);
}

void Window::touchMoved(TouchId id, Point location)
{
	layoutIfNeeded();
	ActiveTouch* active = find(id);
	if (active == nullptr || active->touch->location == location)
		return;
	Touch& touch = *active->touch;
	touch.previousLocation = touch.location;
	touch.location = location;
	touch.currentPhase = TouchPhase::moved;
	touch.time = time.now();
	// Every handler below may end this touch or others; the touch is looked
	// up again after each.
	const auto recognizers = active->recognizers;
	for (const std::weak_ptr<PanGestureRecognizer>& held : recognizers)
	{
		auto recognizer = held.lock();
		if (recognizer == nullptr || (active = find(id)) == nullptr)
			continue;
		// A gesture that takes the touch over takes it from the view.
		if (recognizer->touchMoved(*active->touch))
			takeFromView(id);
	}
	if ((active = find(id)) != nullptr)
		deliver(*active, &Responder::touchesMoved);
}

void Window::touchEnded(TouchId id, Point location)
{
	std::unique_ptr<ActiveTouch> active = takeOut(id);
	if (active == nullptr)
		return;
	layoutIfNeeded();
	Touch& touch = *active->touch;
	if (touch.location != location)
	{
		touch.previousLocation = touch.location;
		touch.location = location;
	}
	touch.currentPhase = TouchPhase::ended;
	touch.time = time.now();
	const Point start = active->startLocation;
	if (std::hypot(location.x - start.x, location.y - start.y) <= multipleTapDistance)
		lastTap = LastTap{start, touch.time, touch.taps};
	else
		lastTap.reset();
	for (const std::weak_ptr<PanGestureRecognizer>& held : active->recognizers)
	{
		if (auto recognizer = held.lock())
			recognizer->touchEnded(touch);
	}
	deliver(*active, &Responder::touchesEnded);
}

void Window::cancel(std::unique_ptr<ActiveTouch> active)
{
	Touch& touch = *active->touch;
	touch.currentPhase = TouchPhase::cancelled;
	touch.time = time.now();
	lastTap.reset();
	for (const std::weak_ptr<PanGestureRecognizer>& held : active->recognizers)
	{
		if (auto recognizer = held.lock())
			recognizer->touchCancelled(touch);
	}
	deliver(*active, &Responder::touchesCancelled);
}

void Window::touchCancelled(TouchId id)
{
	if (std::unique_ptr<ActiveTouch> active = takeOut(id))
		cancel(std::move(active));
}

void Window::cancelAllTouches()
{
	std::vector<std::unique_ptr<ActiveTouch>> all = std::move(touches);
	touches.clear();
	for (std::unique_ptr<ActiveTouch>& active : all)
		cancel(std::move(active));
}

void Window::cancelTouchesIn(const View& subtree)
{
	// By id, each looked up again after every handler: a handler may end
	// touches while it is told.
	std::vector<TouchId> ids;
	for (const std::unique_ptr<ActiveTouch>& active : touches)
		ids.push_back(active->id);
	for (TouchId id : ids)
	{
		ActiveTouch* active = find(id);
		if (active == nullptr)
			continue;
		const auto recognizers = active->recognizers;
		for (const std::weak_ptr<PanGestureRecognizer>& held : recognizers)
		{
			auto recognizer = held.lock();
			if (recognizer == nullptr || recognizer->view() == nullptr || !recognizer->view()->isDescendantOf(subtree))
				continue;
			if ((active = find(id)) == nullptr)
				break;
			std::erase_if(active->recognizers,
				[&](const std::weak_ptr<PanGestureRecognizer>& other) { return other.lock() == recognizer; });
			recognizer->touchCancelled(*active->touch);
		}
		if ((active = find(id)) == nullptr)
			continue;
		View* target = active->touch->view();
		if (target != nullptr && target->isDescendantOf(subtree))
			takeFromView(id);
	}
}

void Window::paint(Painter& painter)
{
	layoutIfNeeded();
	const Transform toWindow = Transform::translation(-bounds().origin.x, -bounds().origin.y);
	PaintView(*this, toWindow, PaintState{}, painter, time.now());
}
