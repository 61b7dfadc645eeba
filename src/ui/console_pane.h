#pragma once
// The console pane: its open/close state machine, its movement per game tic,
// its background and its drawing. The scroll-back it shows is the console
// buffer (console/scrollback.h); the input line at its bottom is
// ui/console_input.h; VideoActive and ConsoleTextWidth belong to the print
// sink (console/printf.h).

#include <cstdint>

#include "console/cvars.h"
#include "console/printf.h"
#include "textures/textures.h"

enum EConsoleState : uint8_t
{
	c_up = 0,      // closed
	c_down = 1,    // open
	c_falling = 2, // opening
	c_rising = 3,  // closing
};

extern uint8_t ConsoleState;
// Height of the visible pane in real pixels; 0 when closed.
extern int ConsoleBottom;
// Display lines the view is scrolled back from the newest.
extern int ScrollBackOffset;
extern bool CursorVisible;
// Millisecond time of the next blink of the input cursor.
extern uint64_t CursorBlinkTime;
extern int ConsoleTickCount;
extern int ConsoleLastTick;
// The background picture, or -1 for none.
extern FTextureID ConsoleBackTexture;
// The flat tiled behind the console when there is no picture.
extern FTextureID ConsoleBackFlat;
// Overlay shade, alpha in the top byte.
extern uint32_t ConsoleBackShade;
// Draw a one-pixel black line under the pane.
extern bool ConsoleBottomLine;

// Once per game tic: slides the pane, trims the scroll-back, ticks the notify
// lines and delivers texts that other threads printed.
void C_Ticker();
// Once per frame, after the view and the HUD: the pane, or the notify lines
// while the console is closed during play.
void C_DrawConsole();
void C_ToggleConsole();
void C_FullConsole();
void C_HideConsole();
void C_AdjustBottom();
void C_NewModeAdjust();
// Chooses the background: the "CONBACK" picture when there is one, else the
// fallback flat (tiled) darkened by `brightness`.
void C_InitConback(FTextureID fallback, bool tile, double brightness);

EXTERN_CVAR(Int, con_buffersize)
EXTERN_CVAR(Float, con_alpha)
