#pragma once
// Whether the engine's window has the input focus.

// True while the application's window has focus; set by the window events.
extern bool ApplicationActive;
