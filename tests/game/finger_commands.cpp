// The probe's finger on the touch layer, for the program on SDL (the
// headless platform has no touch layer):
//   fingerdrag <x0> <y0> <x1> <y1>
//                 puts one finger down at the first point (fractions of the
//                 window) and moves it in ten steps to the second, where it
//                 stays: SDL's own finger events, which the input pump hands
//                 to the touch layer
//   fingerlift    lifts that finger
//   keypress [name]
//                 presses and releases a key of the keyboard (SDL's key
//                 name, "Left Shift" without one), as a player's first key
//                 press does: it also hides the touch controls

#include <SDL.h>

#include <cstdint>
#include <cstdlib>

#include "console/dispatch.h"
#include "utility/printf.h"

namespace
{

// One finger of a touch device SDL does not list, as an injected touch is.
void PushFinger(uint32_t type, float x, float y, float dx, float dy)
{
	SDL_Event event{};
	event.type = type;
	event.tfinger.timestamp = SDL_GetTicks();
	event.tfinger.touchId = 1;
	event.tfinger.fingerId = 1;
	event.tfinger.x = x;
	event.tfinger.y = y;
	event.tfinger.dx = dx;
	event.tfinger.dy = dy;
	event.tfinger.pressure = 1.0f;
	SDL_PushEvent(&event);
}

float FingerX = 0;
float FingerY = 0;

} // namespace

CCMD(fingerdrag)
{
	if (argv.argc() < 5)
	{
		Printf("usage: fingerdrag <x0> <y0> <x1> <y1>\n");
		return;
	}
	const float x0 = float(atof(argv[1])), y0 = float(atof(argv[2]));
	const float x1 = float(atof(argv[3])), y1 = float(atof(argv[4]));
	PushFinger(SDL_FINGERDOWN, x0, y0, 0, 0);
	constexpr int Steps = 10;
	for (int step = 1; step <= Steps; step++)
		PushFinger(SDL_FINGERMOTION, x0 + (x1 - x0) * float(step) / Steps, y0 + (y1 - y0) * float(step) / Steps,
			(x1 - x0) / Steps, (y1 - y0) / Steps);
	FingerX = x1;
	FingerY = y1;
}

CCMD(fingerlift)
{
	PushFinger(SDL_FINGERUP, FingerX, FingerY, 0, 0);
}


CCMD(keypress)
{
	const SDL_Keycode pressed = SDL_GetKeyFromName(argv.argc() > 1 ? argv[1] : "Left Shift");
	if (pressed == SDLK_UNKNOWN)
	{
		Printf("keypress: no key named %s\n", argv[1]);
		return;
	}
	for (const uint32_t type : {uint32_t(SDL_KEYDOWN), uint32_t(SDL_KEYUP)})
	{
		SDL_Event event{};
		event.type = type;
		event.key.timestamp = SDL_GetTicks();
		event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
		event.key.keysym.sym = pressed;
		event.key.keysym.scancode = SDL_GetScancodeFromKey(pressed);
		SDL_PushEvent(&event);
	}
}
