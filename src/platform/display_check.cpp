#include "platform/display_check.h"

#include <SDL.h>

#include <cstdlib>
#include <strings.h>

namespace
{

// SDL's drivers that make windows no one sees.
bool ShowsNothing(const char* driver)
{
	for (const char* name : {"offscreen", "dummy", "evdev"})
	{
		if (strcasecmp(driver, name) == 0)
			return true;
	}
	return false;
}

// Whether SDL_VIDEODRIVER (a driver's name, or several with commas) names
// the driver.
bool AskedFor(const char* driver)
{
	const char* hint = SDL_GetHint(SDL_HINT_VIDEODRIVER);
	if (hint == nullptr)
		return false;
	const std::string names = hint;
	size_t start = 0;
	while (start <= names.size())
	{
		size_t end = names.find(',', start);
		if (end == std::string::npos)
			end = names.size();
		if (strcasecmp(names.substr(start, end - start).c_str(), driver) == 0)
			return true;
		start = end + 1;
	}
	return false;
}

}

bool I_VideoShowsWindows()
{
	const char* current = SDL_GetCurrentVideoDriver();
	return current != nullptr && !ShowsNothing(current);
}

std::string I_UnseenVideoReason()
{
	const char* current = SDL_GetCurrentVideoDriver();
	if (current == nullptr || !ShowsNothing(current) || AskedFor(current))
		return "";
	// SDL tries its drivers in the order it lists them and took the first
	// that started: the ones before it found no display.
	std::string tried;
	const int count = SDL_GetNumVideoDrivers();
	int before = 0;
	for (int index = 0; index < count; index++)
	{
		const char* name = SDL_GetVideoDriver(index);
		if (name == nullptr || strcasecmp(name, current) == 0)
			break;
		before++;
		tried += (tried.empty() ? "" : ", ") + std::string(name);
	}
	std::string reason = before == 0 ? "SDL has no driver that shows a window"
		: "SDL's " + std::string(before == 1 ? "driver " : "drivers ") + tried + " found no display";
	const char* display = getenv("DISPLAY");
	const char* wayland = getenv("WAYLAND_DISPLAY");
	if (display != nullptr && *display != '\0')
		reason += std::string("; DISPLAY is ") + display;
	else if (wayland != nullptr && *wayland != '\0')
		reason += std::string("; WAYLAND_DISPLAY is ") + wayland;
	else
		reason += "; DISPLAY is not set";
	return reason;
}

std::string I_NoDisplayMessage(const std::string& reason)
{
	return "No display could be opened (" + reason + "): set DISPLAY, or use -nodraw or -timedemo for a run without a window";
}

std::string I_CheckDisplay()
{
	const bool startsHere = SDL_WasInit(SDL_INIT_VIDEO) == 0;
	if (startsHere && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
		return I_NoDisplayMessage(SDL_GetError());
	const std::string reason = I_UnseenVideoReason();
	if (startsHere)
		SDL_QuitSubSystem(SDL_INIT_VIDEO);
	return reason.empty() ? "" : I_NoDisplayMessage(reason);
}
