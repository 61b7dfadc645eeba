#include "views/finger_adapter.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace
{

std::vector<int64_t> SDLTouchDevices()
{
	std::vector<int64_t> devices;
	const int count = SDL_GetNumTouchDevices();
	for (int i = 0; i < count; i++)
		devices.push_back(int64_t(SDL_GetTouchDevice(i)));
	return devices;
}

// A finger reached an adapter in this process.
bool fingerSeen = false;

double Fraction(float value)
{
	return std::isfinite(value) ? std::clamp(double(value), 0.0, 1.0) : 0.0;
}

}

FingerAdapter::FingerAdapter(std::weak_ptr<Window> window, DeviceList devices)
	: tree(std::move(window)), listDevices(devices ? std::move(devices) : DeviceList(SDLTouchDevices))
{
}

void FingerAdapter::enableMouseTouches()
{
	SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "1");
}

bool FingerAdapter::touchesAvailable()
{
	if (fingerSeen)
		return true;
	// A touch screen; a touchpad moves the pointer and is no place for
	// controls drawn on the window.
	const int count = SDL_GetNumTouchDevices();
	for (int i = 0; i < count; i++)
		if (SDL_GetTouchDeviceType(SDL_GetTouchDevice(i)) == SDL_TOUCH_DEVICE_DIRECT)
			return true;
	return false;
}

FingerAdapter::Finger* FingerAdapter::find(int64_t device, int64_t finger)
{
	auto found = std::find_if(fingers.begin(), fingers.end(),
		[&](const Finger& known) { return known.device == device && known.finger == finger; });
	return found != fingers.end() ? &*found : nullptr;
}

Point FingerAdapter::toPoints(const Window& window, float x, float y) const
{
	const Rect& area = window.bounds();
	// Just inside the far edges: a point on them would be outside every view.
	const double right = std::max(area.minX(), std::nextafter(area.maxX(), area.minX()));
	const double bottom = std::max(area.minY(), std::nextafter(area.maxY(), area.minY()));
	return {std::min(area.minX() + Fraction(x) * area.size.width, right),
		std::min(area.minY() + Fraction(y) * area.size.height, bottom)};
}

void FingerAdapter::cancelAll(Window& window)
{
	fingers.clear();
	window.cancelAllTouches();
}

void FingerAdapter::checkDevices(Window& window)
{
	const std::vector<int64_t> present = listDevices();
	bool gone = false;
	for (int64_t device : knownDevices)
		if (std::find(present.begin(), present.end(), device) == present.end())
			gone = gone || std::any_of(fingers.begin(), fingers.end(), [&](const Finger& f) { return f.device == device; });
	knownDevices = present;
	if (gone)
		cancelAll(window);
}

bool FingerAdapter::handle(const SDL_Event& event)
{
	std::shared_ptr<Window> window = tree.lock();
	if (window == nullptr)
		return false;
	if (event.type == SDL_WINDOWEVENT)
	{
		if (event.window.event != SDL_WINDOWEVENT_FOCUS_LOST)
			return false;
		cancelAll(*window);
		return true;
	}
	if (event.type != SDL_FINGERDOWN && event.type != SDL_FINGERMOTION && event.type != SDL_FINGERUP)
	{
		checkDevices(*window);
		return false;
	}
	checkDevices(*window);
	fingerSeen = true;
	const SDL_TouchFingerEvent& report = event.tfinger;
	const int64_t device = int64_t(report.touchId);
	const int64_t fingerId = int64_t(report.fingerId);
	const Point location = toPoints(*window, report.x, report.y);
	Finger* finger = find(device, fingerId);
	switch (event.type)
	{
	case SDL_FINGERDOWN:
		// A second down of a finger that is down: the first one's up got
		// lost, so it ends where the new one starts.
		if (finger != nullptr)
		{
			window->touchEnded(finger->touch, location);
			finger->touch = nextTouch++;
			window->touchBegan(finger->touch, location, TouchType::direct);
			break;
		}
		fingers.push_back({device, fingerId, nextTouch++});
		window->touchBegan(fingers.back().touch, location, TouchType::direct);
		break;
	case SDL_FINGERMOTION:
		if (finger != nullptr)
			window->touchMoved(finger->touch, location);
		break;
	case SDL_FINGERUP:
		if (finger != nullptr)
		{
			const Window::TouchId touch = finger->touch;
			fingers.erase(fingers.begin() + (finger - fingers.data()));
			window->touchEnded(touch, location);
		}
		break;
	}
	return true;
}
