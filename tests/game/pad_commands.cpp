// The probe's game controller, for the program on SDL: a virtual pad that
// SDL opens as a game controller, so that its events come out of SDL's own
// joystick and controller layers into the engine's input pump, as a plugged
// in pad's do.
//   padattach     plugs the pad in (SDL reports it as added)
//   padaxis <axis> <value>
//                 moves an axis of SDL's controller names (leftx, lefty,
//                 rightx, righty, lefttrigger, righttrigger) to the raw
//                 value, -32768 to 32767 (y grows downwards; a trigger
//                 rests at -32768)
//   padbutton <button> <0|1>
//                 presses (1) or releases (0) a button of SDL's controller
//                 names (a, b, x, y, start, ...)
//   paddetach     pulls the pad out

#include <SDL.h>

#include <algorithm>
#include <cstdlib>

#include "console/dispatch.h"
#include "utility/printf.h"

namespace
{

// The probe's own handle on the pad it plugged in: the values are set
// through it, and SDL updates the game controller the engine opened.
SDL_Joystick* Pad = nullptr;

bool HavePad(const char* command)
{
	if (Pad == nullptr)
		Printf("%s: no pad is attached (padattach)\n", command);
	return Pad != nullptr;
}

} // namespace

CCMD(padattach)
{
	if (Pad != nullptr)
	{
		Printf("padattach: a pad is attached already\n");
		return;
	}
	if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0)
	{
		Printf("padattach: SDL's game controllers have not been started\n");
		return;
	}
	const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
		SDL_CONTROLLER_BUTTON_MAX, 0);
	Pad = index < 0 ? nullptr : SDL_JoystickOpen(index);
	if (Pad == nullptr)
	{
		Printf("padattach: SDL has no virtual pad: %s\n", SDL_GetError());
		if (index >= 0)
			SDL_JoystickDetachVirtual(index);
		return;
	}
	Printf("padattach: %s\n", SDL_JoystickName(Pad));
}

CCMD(padaxis)
{
	if (argv.argc() < 3)
	{
		Printf("usage: padaxis <axis> <value>\n");
		return;
	}
	const SDL_GameControllerAxis axis = SDL_GameControllerGetAxisFromString(argv[1]);
	if (axis == SDL_CONTROLLER_AXIS_INVALID)
	{
		Printf("padaxis: no axis named %s\n", argv[1]);
		return;
	}
	if (HavePad("padaxis"))
		SDL_JoystickSetVirtualAxis(Pad, axis, Sint16(std::clamp(atoi(argv[2]), -32768, 32767)));
}

CCMD(padbutton)
{
	if (argv.argc() < 3)
	{
		Printf("usage: padbutton <button> <0|1>\n");
		return;
	}
	const SDL_GameControllerButton button = SDL_GameControllerGetButtonFromString(argv[1]);
	if (button == SDL_CONTROLLER_BUTTON_INVALID)
	{
		Printf("padbutton: no button named %s\n", argv[1]);
		return;
	}
	if (HavePad("padbutton"))
		SDL_JoystickSetVirtualButton(Pad, button, atoi(argv[2]) != 0 ? SDL_PRESSED : SDL_RELEASED);
}

CCMD(paddetach)
{
	if (!HavePad("paddetach"))
		return;
	const SDL_JoystickID instance = SDL_JoystickInstanceID(Pad);
	SDL_JoystickClose(Pad);
	Pad = nullptr;
	for (int index = 0; index < SDL_NumJoysticks(); index++)
		if (SDL_JoystickGetDeviceInstanceID(index) == instance)
			SDL_JoystickDetachVirtual(index);
}
