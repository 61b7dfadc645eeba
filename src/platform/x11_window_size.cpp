#include "platform/x11_window_size.h"

#include <SDL.h>
#include <SDL_syswm.h>

// Kept out of the unity batches (see CMakeLists.txt): Xlib's macros (Bool,
// None, Status, ...) would break the engine's files compiled after it.
#if defined(SDL_VIDEO_DRIVER_X11) && defined(VELMOR_HAVE_X11)
#include <X11/Xlib.h>
#endif

bool X11WindowSize(SDL_Window* window, int& width, int& height)
{
#if defined(SDL_VIDEO_DRIVER_X11) && defined(VELMOR_HAVE_X11)
	if (window == nullptr)
		return false;
	SDL_SysWMinfo info;
	SDL_VERSION(&info.version);
	if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11 ||
		info.info.x11.display == nullptr)
		return false;
	::Window root = 0;
	int x = 0;
	int y = 0;
	unsigned w = 0;
	unsigned h = 0;
	unsigned border = 0;
	unsigned depth = 0;
	if (XGetGeometry(info.info.x11.display, info.info.x11.window, &root, &x, &y, &w, &h, &border, &depth) == 0 || w == 0 ||
		h == 0)
		return false;
	width = int(w);
	height = int(h);
	return true;
#else
	(void)window;
	(void)width;
	(void)height;
	return false;
#endif
}
