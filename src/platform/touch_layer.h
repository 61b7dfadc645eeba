#pragma once
// The view tree laid over the game window: its root (a window of the view
// tree in the window's points), the finger adapter feeding it SDL's fingers,
// and the dialogs presented over it. The engine's window code builds it when
// it makes a window; the input pump hands it every finger and focus event.

#include <memory>

class F2DDrawer;
class Painter;
class Window;
union SDL_Event;

// The game window is (again) of this size: the root takes it, drops the
// touches of any earlier window, hosts the dialogs, and the application lays
// its controls over it. One root serves every window of the process.
void I_TouchLayerWindowCreated(int width, int height);
// The root, or null before the first window.
std::shared_ptr<Window> I_TouchLayerRoot();
// A finger, focus or size event for the touch layer, or a key or text while
// a shown alert has fields; true when the layer took it (the game must not
// see it too), false for any other event and before the first window.
bool I_TouchLayerHandle(const SDL_Event& event);
// The window's client area changed size: the controls follow it.
void I_TouchLayerResized(int width, int height);
// A frame of the touch layer alone over a cleared screen, for the waits
// that keep the engine from drawing its own (a network start); false
// before the first window.
bool I_TouchLayerDrawFrame();
// Draws the tree through the painter; nothing before the first window.
void I_TouchLayerPaint(Painter& painter);
// The frame's last 2D drawing: the tree over the whole drawer, above the
// HUD, the menus and the console.
void I_DrawTouchLayer(F2DDrawer& drawer);
