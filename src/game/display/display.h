#pragma once
// Drawing one frame: the order of the game-state views, the wipe between
// states, the overlay of console, menus and statistics, and the frame rate.

#include <cstdint>
#include <functional>

#include "game/display/wipes.h"

class F2DDrawer;

// A picture shown once over the next frame (the save and load icons), or
// null.
extern const char* IconName;

// Frame-rate state of CalcFps, which the display runs once a frame.
extern uint64_t LastFrameTime;
extern uint64_t LastFrameLength;
extern uint64_t LastFrameRate;
// The frame time of the frame being drawn, in milliseconds.
extern uint64_t FrameTime;
// The tic count (I_GetTime) at the last frame, for the tic dots.
extern int64_t TickerLastTic;

void D_Display();
// Runs a 3D render with the primary level's moving planes, scrolls and
// polyobjects at the current point between two tics when interpolate is
// set, and their true values back afterwards.
void D_Render(const std::function<void()>& action, bool interpolate);
void D_PageDrawer();
// How far down from the top the automap reaches on a screen of the height:
// to the status bar's top where the bar is drawn, else over the whole view.
int AutomapHeight(int screenHeight);
void CalcFps();
// The console, menus, frame rate, tic dots, palette view and statistics:
// drawn last, over a normal frame and over every frame of a wipe.
void D_OverlayPass();
// The pause: the status bar's own "DrawPaused", or the game's pause sign.
void D_DrawPause(F2DDrawer* drawer);
// The renderer capability bits for a render mode.
uint32_t D_RendererCaps(int renderMode, int tonemap, bool voxels);
