#pragma once
// The floating virtual thumbstick over the left half of the overlay: where a
// finger touches down becomes the stick's centre, and the finger's offset
// from it, past a dead zone, becomes two axes between -1 and 1, written into
// JoystickInputHolder for the engine to poll. While the finger is down the
// view draws a translucent base and the knob.

#include <memory>

#include "views/view.h"

class JoystickDelegate
{
public:
	virtual ~JoystickDelegate() = default;

	virtual void joystickDidBegin() = 0;
	// The finger lifted, or the system took it away.
	virtual void joystickDidEnd() = 0;
};

class JoystickView final : public View
{
public:
	// Also the distance of full deflection.
	static constexpr double baseRadius = 50;
	static constexpr double knobRadius = 20;

	explicit JoystickView(const Rect& frame = Rect());

	// Where the current touch went down, in the view's coordinates.
	Point joystickCenter() const { return centre; }
	Point knobCenter() const { return knob; }
	// A finger is on the stick; only then is it drawn.
	bool isTouching() const { return touching; }
	std::weak_ptr<JoystickDelegate> delegate() const { return reports; }
	void setDelegate(std::weak_ptr<JoystickDelegate> delegate) { reports = std::move(delegate); }

	// Only fingers drive the stick: the first touch of each set counts, and a
	// pencil or pointer touch changes nothing.
	void touchesBegan(const TouchSet& touches, const Event* event) override;
	void touchesMoved(const TouchSet& touches, const Event* event) override;
	void touchesEnded(const TouchSet& touches, const Event* event) override;
	// A touch the system took away lets go of the stick as a lifted one
	// does, so no direction stays held.
	void touchesCancelled(const TouchSet& touches, const Event* event) override;
	void draw(DrawingContext& context) const override;

private:
	void letGo();

	Point centre;
	Point knob;
	bool touching = false;
	std::weak_ptr<JoystickDelegate> reports;
};
