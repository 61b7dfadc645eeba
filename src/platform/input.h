#pragma once
// The input pump: once per tic the pending system events become engine
// events (keys, mouse buttons, the wheel, joystick buttons; GUI events while
// the console or a menu takes the input), then the pointer's relative motion
// and the application's touch and gyroscope deltas become mouse moves.

#include <cstdint>

#include "console/cvars.h"

union SDL_Event;
class FGameTexture;

// A shift key is held (the menus' size keys scale the HUD then).
extern bool shiftState;

void I_StartTic();
void I_GetEvent();
void MessagePump(const SDL_Event& event);
// Per-frame input: controllers, then the application's controller handler.
void I_StartFrame();
void I_SetMouseCapture();
void I_ReleaseMouseCapture();
// A colour cursor of at most 32 x 32 pixels; null (or a null texture)
// brings the system pointer back. False for a larger texture, leaving the
// cursor as it was.
bool I_SetCursor(FGameTexture* cursor);

// The engine key code of an SDL key: first by key code, then by scan code;
// 0 when neither has one.
int I_TranslateSDLKey(int32_t keycode, int32_t scancode);
// Whether the interface captures input and whether the pointer is free, as
// decided by the last I_StartTic.
bool I_GUICaptured();
bool I_NativeMouse();

EXTERN_CVAR(Bool, use_mouse)
