#pragma once
// The retained view tree: rectangles on the screen, each drawn over its
// superview in subview order, that receive touches and lay out their
// subviews. There is no constraint solver: a view that the device lays out
// by constraints computes its subviews' frames in layoutSubviews.
//
// Views are shared: a superview holds its subviews, and whoever else needs a
// view (a controller's field, a delayed task that must keep it alive) holds
// it too. Everything here belongs to the main thread.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "views/animation.h"
#include "views/appearance.h"
#include "views/geometry.h"
#include "views/touch.h"

class DrawingContext;
class PanGestureRecognizer;
class Window;

// Something that handles touches, or passes them on to the next in line.
class Responder
{
public:
	virtual ~Responder() = default;

	// The one that gets what this one does not handle: a view's controller,
	// else its superview; none at the end of the line.
	virtual Responder* nextResponder() const = 0;

	// Each passes the touches on to the next responder unless overridden.
	virtual void touchesBegan(const TouchSet& touches, const Event* event);
	virtual void touchesMoved(const TouchSet& touches, const Event* event);
	virtual void touchesEnded(const TouchSet& touches, const Event* event);
	// The system took the touches away (the view left the tree, a gesture
	// took them over, the window lost them): no end follows.
	virtual void touchesCancelled(const TouchSet& touches, const Event* event);
};

class View : public Responder, public std::enable_shared_from_this<View>
{
public:
	View() = default;
	explicit View(const Rect& frame);
	~View() override;
	View(const View&) = delete;
	View& operator=(const View&) = delete;

	// Geometry. The frame and the centre are in the superview's coordinates,
	// the bounds in the view's own. The transform applies about the centre;
	// with one in place the frame is the rectangle the transformed bounds
	// span, and setting it sets the bounds' size and the centre.
	Rect frame() const;
	void setFrame(const Rect& frame);
	const Rect& bounds() const { return boundsRect; }
	void setBounds(const Rect& bounds);
	Point center() const { return centerPoint; }
	void setCenter(Point center) { centerPoint = center; }
	const Transform& transform() const { return viewTransform; }
	void setTransform(const Transform& transform) { viewTransform = transform; }

	// A hidden view, or one with alpha 0, is neither drawn nor touched, nor
	// are its subviews.
	bool isHidden() const { return hidden; }
	void setHidden(bool value) { hidden = value; }
	double alpha() const { return opacity; }
	void setAlpha(double value);
	intptr_t tag() const { return viewTag; }
	void setTag(intptr_t value) { viewTag = value; }
	// Off: touches pass through the view and its subviews to what lies
	// beneath.
	bool isUserInteractionEnabled() const { return interactive; }
	void setUserInteractionEnabled(bool value) { interactive = value; }
	// On: the subviews show only inside the view's bounds.
	bool clipsToBounds() const { return clipping; }
	void setClipsToBounds(bool value) { clipping = value; }
	// None is clear.
	const std::optional<Color>& backgroundColor() const { return background; }
	void setBackgroundColor(std::optional<Color> color) { background = color; }
	// Whether the view's frame is set from outside (the device's
	// autoresizing-mask translation) rather than by constraints; a view
	// made in code starts placed by frame.
	bool placedByFrame() const { return byFrame; }
	void setPlacedByFrame(bool value) { byFrame = value; }

	// The tree.
	View* superview() const { return parent; }
	const std::vector<std::shared_ptr<View>>& subviews() const { return children; }
	// On top of the other subviews; a view that has a superview leaves it
	// first. Adding a view to itself or to one of its own subviews is
	// refused.
	void addSubview(std::shared_ptr<View> view);
	void insertSubview(std::shared_ptr<View> view, size_t index);
	void bringSubviewToFront(const View& view);
	// Touches the view or its subviews hold are cancelled first.
	void removeFromSuperview();
	bool isDescendantOf(const View& view) const;
	// This view or the first of its descendants, depth first, with the tag.
	View* viewWithTag(intptr_t tag);
	// The window at the root of the tree, if the tree has one.
	Window* window() const;

	// Points between this view's coordinates and another's in the same tree;
	// a null view means the coordinates of the tree's root (window points).
	Point convertTo(Point point, const View* view) const;
	Point convertFrom(Point point, const View* view) const;
	// This view's coordinates onto its superview's.
	Transform toSuperview() const;

	// Hit testing, in the view's own coordinates. pointInside: within the
	// bounds. hitTest: nothing for a hidden, transparent or non-interactive
	// view or a point outside it; otherwise the frontmost subview's hit, else
	// the view itself. Subclasses widen either one.
	virtual bool pointInside(Point point, const Event* event) const;
	virtual View* hitTest(Point point, const Event* event);

	Responder* nextResponder() const override;
	// The responder after this view instead of its superview: the
	// controller whose root view it is.
	void setNextResponder(Responder* responder) { controller = responder; }

	// Layout: a change of the bounds' size, or a new subview, asks for it;
	// layoutIfNeeded runs layoutSubviews on the views that asked, from this
	// one down. The window does so before it delivers touches and draws.
	void setNeedsLayout() { layoutNeeded = true; }
	bool needsLayout() const { return layoutNeeded; }
	void layoutIfNeeded();
	virtual void layoutSubviews() {}

	// The view's own content over its background, in its own coordinates,
	// under its subviews. The window draws the whole tree every frame.
	virtual void draw(DrawingContext& context) const;

	// Animations by key; another under the same key replaces it.
	void addAnimation(const std::string& key, BasicAnimation animation);
	void removeAnimation(const std::string& key) { animations.erase(key); }
	const BasicAnimation* animation(const std::string& key) const;
	// The value of the first running animation of the key path at the time,
	// starting any that had not started; none when nothing animates it.
	std::optional<double> animatedValue(const std::string& keyPath, Clock::TimePoint now) const;

	// Gesture recognisers see the touches that begin on the view or its
	// subviews before the views do.
	void addGestureRecognizer(std::shared_ptr<PanGestureRecognizer> recognizer);
	void removeGestureRecognizer(const PanGestureRecognizer& recognizer);
	const std::vector<std::shared_ptr<PanGestureRecognizer>>& gestureRecognizers() const { return recognizers; }

private:
	void attachSubview(std::shared_ptr<View> view, size_t index);
	void detachFromSuperview();
	const View* root() const;
	// This view's coordinates onto the root's.
	Transform toRoot() const;

	Rect boundsRect;
	Point centerPoint;
	Transform viewTransform;
	bool hidden = false;
	double opacity = 1;
	intptr_t viewTag = 0;
	bool interactive = true;
	bool clipping = false;
	std::optional<Color> background;
	bool byFrame = true;
	bool layoutNeeded = true;
	View* parent = nullptr;
	Responder* controller = nullptr;
	std::vector<std::shared_ptr<View>> children;
	// Started lazily, while drawing.
	mutable std::map<std::string, BasicAnimation> animations;
	std::vector<std::shared_ptr<PanGestureRecognizer>> recognizers;
};
