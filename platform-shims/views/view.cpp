#include "views/view.h"

#include <algorithm>
#include <cmath>

#include "views/drawing_context.h"
#include "views/pan_gesture_recognizer.h"
#include "views/window.h"

void Responder::touchesBegan(const TouchSet& touches, const Event* event)
{
	if (Responder* next = nextResponder())
		next->touchesBegan(touches, event);
}

void Responder::touchesMoved(const TouchSet& touches, const Event* event)
{
	if (Responder* next = nextResponder())
		next->touchesMoved(touches, event);
}

void Responder::touchesEnded(const TouchSet& touches, const Event* event)
{
	if (Responder* next = nextResponder())
		next->touchesEnded(touches, event);
}

void Responder::touchesCancelled(const TouchSet& touches, const Event* event)
{
	if (Responder* next = nextResponder())
		next->touchesCancelled(touches, event);
}

View::View(const Rect& frame)
{
	setFrame(frame);
}

View::~View()
{
	// Subviews that others still hold outlive their superview.
	for (const std::shared_ptr<View>& child : children)
		child->parent = nullptr;
	for (const std::shared_ptr<PanGestureRecognizer>& recognizer : recognizers)
		recognizer->attached = nullptr;
}

Transform View::toSuperview() const
{
	const Point middle = boundsRect.center();
	const double sx = viewTransform.scaleX;
	const double sy = viewTransform.scaleY;
	return {sx, sy, centerPoint.x + viewTransform.translateX - sx * middle.x,
		centerPoint.y + viewTransform.translateY - sy * middle.y};
}

Rect View::frame() const
{
	return toSuperview().apply(boundsRect);
}

void View::setFrame(const Rect& frame)
{
	// A frame of the device's kind: a negative size counts from the far edge.
	const Rect standard(frame.minX(), frame.minY(), frame.maxX() - frame.minX(), frame.maxY() - frame.minY());
	Size size = standard.size;
	if (viewTransform.scaleX != 0)
		size.width /= std::fabs(viewTransform.scaleX);
	if (viewTransform.scaleY != 0)
		size.height /= std::fabs(viewTransform.scaleY);
	setBounds(Rect(boundsRect.origin, size));
	centerPoint = {standard.midX() - viewTransform.translateX, standard.midY() - viewTransform.translateY};
}

void View::setBounds(const Rect& bounds)
{
	if (bounds.size != boundsRect.size)
		layoutNeeded = true;
	boundsRect = bounds;
}

void View::setAlpha(double value)
{
	opacity = std::isnan(value) ? 0 : std::clamp(value, 0.0, 1.0);
}

void View::addSubview(std::shared_ptr<View> view)
{
	if (view == nullptr)
		return;
	attachSubview(std::move(view), children.size());
}

void View::insertSubview(std::shared_ptr<View> view, size_t index)
{
	if (view == nullptr)
		return;
	attachSubview(std::move(view), index);
}

void View::attachSubview(std::shared_ptr<View> view, size_t index)
{
	// A view inside its own subtree would make the tree a loop.
	if (view.get() == this || isDescendantOf(*view))
		return;
	if (view->parent == this)
	{
		// Moving within the same superview: no touches are lost.
		auto place = std::find(children.begin(), children.end(), view);
		const size_t from = size_t(place - children.begin());
		children.erase(place);
		if (index > from)
			index--;
	}
	else if (view->parent != nullptr)
	{
		view->removeFromSuperview();
	}
	index = std::min(index, children.size());
	view->parent = this;
	children.insert(children.begin() + ptrdiff_t(index), std::move(view));
	layoutNeeded = true;
}

void View::bringSubviewToFront(const View& view)
{
	auto place = std::find_if(children.begin(), children.end(),
		[&](const std::shared_ptr<View>& child) { return child.get() == &view; });
	if (place == children.end())
		return;
	std::shared_ptr<View> held = *place;
	children.erase(place);
	children.push_back(std::move(held));
}

void View::removeFromSuperview()
{
	if (parent == nullptr)
		return;
	// Held while it leaves: the superview's reference may be the last one.
	std::shared_ptr<View> self = shared_from_this();
	if (Window* host = window())
		host->cancelTouchesIn(*this);
	// A cancelled touch's handler may have taken the view out already.
	if (parent != nullptr)
		detachFromSuperview();
}

void View::detachFromSuperview()
{
	auto& siblings = parent->children;
	siblings.erase(std::remove_if(siblings.begin(), siblings.end(),
					   [&](const std::shared_ptr<View>& child) { return child.get() == this; }),
		siblings.end());
	parent = nullptr;
}

bool View::isDescendantOf(const View& view) const
{
	for (const View* current = this; current != nullptr; current = current->parent)
	{
		if (current == &view)
			return true;
	}
	return false;
}

View* View::viewWithTag(intptr_t tag)
{
	if (viewTag == tag)
		return this;
	for (const std::shared_ptr<View>& child : children)
	{
		if (View* found = child->viewWithTag(tag))
			return found;
	}
	return nullptr;
}

const View* View::root() const
{
	const View* current = this;
	while (current->parent != nullptr)
		current = current->parent;
	return current;
}

Window* View::window() const
{
	return dynamic_cast<Window*>(const_cast<View*>(root()));
}

Transform View::toRoot() const
{
	Transform mapping;
	for (const View* current = this; current->parent != nullptr; current = current->parent)
		mapping = current->toSuperview().after(mapping);
	// The root's own bounds may be scrolled.
	return Transform::translation(-root()->boundsRect.origin.x, -root()->boundsRect.origin.y).after(mapping);
}

Point View::convertTo(Point point, const View* view) const
{
	const Point inRoot = toRoot().apply(point);
	return view != nullptr ? view->toRoot().unapply(inRoot) : inRoot;
}

Point View::convertFrom(Point point, const View* view) const
{
	const Point inRoot = view != nullptr ? view->toRoot().apply(point) : point;
	return toRoot().unapply(inRoot);
}

bool View::pointInside(Point point, const Event*) const
{
	return boundsRect.contains(point);
}

View* View::hitTest(Point point, const Event* event)
{
	if (hidden || !interactive || opacity < 0.01 || !pointInside(point, event))
		return nullptr;
	// A copy: a subview's hit test may change the tree.
	const std::vector<std::shared_ptr<View>> front = children;
	for (auto child = front.rbegin(); child != front.rend(); ++child)
	{
		const Point local = (*child)->toSuperview().unapply(point);
		if (View* hit = (*child)->hitTest(local, event))
			return hit;
	}
	return this;
}

Responder* View::nextResponder() const
{
	if (controller != nullptr)
		return controller;
	return parent;
}

void View::layoutIfNeeded()
{
	if (layoutNeeded)
	{
		layoutNeeded = false;
		layoutSubviews();
	}
	const std::vector<std::shared_ptr<View>> current = children;
	for (const std::shared_ptr<View>& child : current)
		child->layoutIfNeeded();
}

void View::draw(DrawingContext&) const
{
}

void View::addAnimation(const std::string& key, BasicAnimation animation)
{
	animations[key] = std::move(animation);
}

const BasicAnimation* View::animation(const std::string& key) const
{
	auto found = animations.find(key);
	return found != animations.end() ? &found->second : nullptr;
}

std::optional<double> View::animatedValue(const std::string& keyPath, Clock::TimePoint now) const
{
	for (auto entry = animations.begin(); entry != animations.end();)
	{
		BasicAnimation& running = entry->second;
		if (running.keyPath != keyPath)
		{
			++entry;
			continue;
		}
		if (!running.beginTime)
			running.beginTime = now;
		if (std::optional<double> value = running.valueAt(now))
			return value;
		// A finished animation leaves the model value showing.
		entry = animations.erase(entry);
	}
	return std::nullopt;
}

void View::addGestureRecognizer(std::shared_ptr<PanGestureRecognizer> recognizer)
{
	if (recognizer == nullptr)
		return;
	if (recognizer->attached != nullptr && recognizer->attached != this)
		recognizer->attached->removeGestureRecognizer(*recognizer);
	if (recognizer->attached == this)
		return;
	recognizer->attached = this;
	recognizers.push_back(std::move(recognizer));
}

void View::removeGestureRecognizer(const PanGestureRecognizer& recognizer)
{
	auto place = std::find_if(recognizers.begin(), recognizers.end(),
		[&](const std::shared_ptr<PanGestureRecognizer>& held) { return held.get() == &recognizer; });
	if (place == recognizers.end())
		return;
	(*place)->attached = nullptr;
	recognizers.erase(place);
}
