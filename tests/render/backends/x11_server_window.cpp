#include "render/backends/x11_server_window.h"

#include <SDL.h>
#include <SDL_syswm.h>

// Kept out of the unity batches (tests/render/CMakeLists.txt): Xlib's
// macros would break the test files compiled after it.
#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#endif

bool ResizeOnServer(SDL_Window* window, int width, int height)
{
#if defined(SDL_VIDEO_DRIVER_X11)
	SDL_SysWMinfo info;
	SDL_VERSION(&info.version);
	if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11)
		return false;
	XResizeWindow(info.info.x11.display, info.info.x11.window, unsigned(width), unsigned(height));
	XSync(info.info.x11.display, False);
	return true;
#else
	(void)window;
	(void)width;
	(void)height;
	return false;
#endif
}
