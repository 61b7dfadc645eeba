#pragma once
// Catches every event posted to the queue, before it is queued.

#include <SDL.h>

#include <cstdlib>
#include <vector>

#include "console/events.h"
#include "platform/event_queue.h"
#include "utility/system_hooks.h"

namespace posted
{

inline std::vector<event_t>& Events()
{
	static std::vector<event_t> events;
	return events;
}

inline bool Catch(event_t* event)
{
	Events().push_back(*event);
	return true;
}

// Installs the catcher and starts SDL on its headless drivers.
struct Scope
{
	explicit Scope(Uint32 sdlSystems = SDL_INIT_VIDEO | SDL_INIT_JOYSTICK)
	{
		setenv("SDL_VIDEODRIVER", "offscreen", 0);
		setenv("SDL_AUDIODRIVER", "dummy", 0);
		started = SDL_Init(sdlSystems) == 0;
		saved = SystemHooks;
		SystemHooks.DispatchEvent = Catch;
		Events().clear();
		D_ClearEvents();
	}
	~Scope()
	{
		SystemHooks = saved;
		Events().clear();
		SDL_Quit();
	}
	Scope(const Scope&) = delete;
	Scope& operator=(const Scope&) = delete;

	bool started = false;
	SystemCallbacks saved;
};

}
