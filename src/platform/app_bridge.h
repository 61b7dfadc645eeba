#pragma once
// What the engine needs of the application around it: its data folder, the
// screen size, the on-screen stick and the aiming deltas, the modal message
// shown during a network wait, the announcement of a hosted game and the aim
// sensitivity. Only these functions reach the application's objects.

#include <cstddef>

// Writes the data folder followed by "/" into buffer; false (and an empty
// buffer when it has room for one) when the path does not fit in size bytes.
bool ios_get_base_path(char* buffer, size_t size);
// The screen in the device's order: first the height of a portrait screen,
// which the window takes as its width, then the width. Here from
// VELMOR_SCREEN ("<w>x<h>", default 640x480), so first is <w>.
void ios_get_screen_width_height(int* first, int* second);

// The window of the game exists; its surface exists.
struct SDL_Window;
void SDLWindowAfterCreate(SDL_Window* window);
void SDLWindowAfterSurfaceCreate(SDL_Window* window);

// The engine's user interface takes (or gives back) the keyboard as GUI
// events.
void InputUpdateGUICapture(bool capture);
bool IOS_GetGUICapture();
// Per-frame hook of the game-controller handler (which does nothing with it).
void IOS_HandleInput();
// The on-screen stick into game axes 2 and 3, and its direction keys.
void IOS_HandleJoystickAxes(float* axes);
// Touch-drag and gyroscope aiming deltas; a null pointer skips its value.
void IOS_GetMouseDeltas(int* dx, int* dy);
void IOS_GetGyroDeltas(int* dx, int* dy);

void IOS_ShowSystemModal(const char* title, const char* message);
// Lets the application handle its pending events and the main run loop
// turn once, waiting at most 10 ms.
void IOS_SpinRunLoop();
bool IOS_DidCancelSystemModal();
void IOS_DismissSystemModal();

// Announces the hosted game on the given port, and stops announcing it.
void IOS_StartBonjourService(int port);
void IOS_StopBonjourService();

float IOS_GetAimSensitivity();
// The character of an SDL key code whose code is its own printable
// character (digits, lower-case letters, "-=.,; '_"), else 0.
int IOS_GetAsciiFromSDLKeyCode(int keycode);
