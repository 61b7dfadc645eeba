#pragma once
// The game window's size as the X server has it. SDL's own size of a window
// on X11 is the size it last asked for: a full-screen request that no window
// manager honours leaves SDL reporting the display's size for a window that
// kept its own, and everything drawn at SDL's size is then cut off.

struct SDL_Window;

// The window's size in pixels on its X server (on X11 a window's points are
// its pixels); false when the window is no X11 window or the server does
// not say.
bool X11WindowSize(SDL_Window* window, int& width, int& height);
