#pragma once
// What a window manager does to a window behind SDL's back, for the window
// tests: the X server resizes it, and SDL, which took that size already,
// passes no event on.

struct SDL_Window;

// Resizes the window on its X server and waits for the server to have done
// it; false when the window is no X11 window.
bool ResizeOnServer(SDL_Window* window, int width, int height);
