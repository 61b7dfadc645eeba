// How fast a game pad's right stick, held at full right, turns the view:
// the stick's value goes through the controller handler into the aim
// deltas, and every input pass of the engine reads them through the bridge.
// The delta is a current value, not a motion, so the turning rate grows
// with the number of input passes per second; the counter units_per_second
// is the mouse motion the engine receives in one second of passes at 35, 60
// and 144 passes per second (the argument), on an SDL virtual pad.

#include <benchmark/benchmark.h>

#include <SDL.h>

#include "controls/game_controller_handler.h"
#include "controls/input_holders.h"
#include "platform/app_bridge.h"

namespace
{

void Pump(GameControllers& controllers)
{
	SDL_JoystickUpdate();
	SDL_PumpEvents();
	SDL_Event event;
	while (SDL_PollEvent(&event))
		controllers.handle(event);
}

void RightStickTurningRate(benchmark::State& state)
{
	const int passesPerSecond = int(state.range(0));
	NotificationCenter center;
	GameControllers controllers(center);
	if (!controllers.start())
	{
		state.SkipWithError("SDL's game-controller layer does not start here");
		return;
	}
	GameControllerHandler handler(controllers, center);
	SDL_VirtualJoystickDesc desc{};
	desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
	desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
	desc.naxes = SDL_CONTROLLER_AXIS_MAX;
	desc.nbuttons = 4;
	desc.name = "Bench Pad";
	const int index = SDL_JoystickAttachVirtualEx(&desc);
	if (index < 0)
	{
		state.SkipWithError("no virtual pad");
		return;
	}
	const int32_t instance = SDL_JoystickGetDeviceInstanceID(index);
	Pump(controllers);
	ControlOptionsViewModel::shared().aimSensitivity.set(ControlOptionsViewModel::defaultAimSensitivity);
	SDL_JoystickSetVirtualAxis(SDL_JoystickFromInstanceID(instance), SDL_CONTROLLER_AXIS_RIGHTX, 32767);
	Pump(controllers);

	long long turned = 0;
	for (auto _ : state)
	{
		turned = 0;
		for (int pass = 0; pass < passesPerSecond; pass++)
		{
			int dx = 0;
			IOS_GetMouseDeltas(&dx, nullptr);
			turned += dx;
		}
		benchmark::DoNotOptimize(turned);
	}
	state.counters["units_per_second"] = double(turned);
	state.counters["delta_per_pass"] = double(MouseInputHolder::shared().deltaX);
	SDL_JoystickDetachVirtual(index);
	Pump(controllers);
}
BENCHMARK(RightStickTurningRate)->Arg(35)->Arg(60)->Arg(144)->Repetitions(5);

}
