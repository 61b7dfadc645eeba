#pragma once
// SDL's finger reports as direct touches on a view tree. A finger's place
// comes as a fraction of the window, which becomes window points (clamped to
// the window, since SDL can report a little past its edges); each finger
// keeps one touch from its down to its up. When the window loses the focus,
// or the touch device a finger is on goes away, every finger on the tree is
// cancelled, so no control stays pressed by a finger that will never lift.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "views/window.h"

union SDL_Event;

class FingerAdapter
{
public:
	// The ids of the touch devices present now.
	using DeviceList = std::function<std::vector<int64_t>()>;

	// The devices come from SDL unless given.
	explicit FingerAdapter(std::weak_ptr<Window> window, DeviceList devices = {});

	// Lets a mouse drive the tree: SDL then also reports the left button's
	// presses and drags as a finger. Before SDL's video starts.
	static void enableMouseTouches();
	// Whether touches come on this machine: SDL lists a touch screen, or a
	// finger has reached an adapter (from any device). Touch controls wait
	// for this before they show.
	static bool touchesAvailable();

	// True when the event was one for the tree (a finger, or the window
	// losing the focus).
	bool handle(const SDL_Event& event);

	size_t activeFingerCount() const { return fingers.size(); }

private:
	struct Finger
	{
		int64_t device;
		int64_t finger;
		Window::TouchId touch;
	};

	Finger* find(int64_t device, int64_t finger);
	Point toPoints(const Window& window, float x, float y) const;
	void cancelAll(Window& window);
	// Fingers on a device that was present and is gone are cancelled.
	void checkDevices(Window& window);

	std::weak_ptr<Window> tree;
	DeviceList listDevices;
	std::vector<Finger> fingers;
	std::vector<int64_t> knownDevices;
	Window::TouchId nextTouch = 1;
};
