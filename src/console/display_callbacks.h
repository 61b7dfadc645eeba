#pragma once
// The console on screen: the pane, its input line and the notify lines draw
// with the 2D drawer and its fonts, and live with the user interface above
// the console layer. What the console's own code needs of them goes through
// this table, which the user interface fills at start-up. An unset entry
// answers as a program without a screen would.

#include "utility/fstring.h"
#include "utility/tarray.h"

class FFont;

// Starts a colour escape in printed texts; the byte after it names the colour.
constexpr char TEXTCOLOR_ESCAPE = '\x1c';

struct FCommandBuffer;

// One display line of a text broken to a width in pixels.
struct FBrokenLines
{
	unsigned Width = 0;
	FString Text;
};

struct ConsoleDisplayCallbacks
{
	// The UTF-8 text broken into lines no wider than maxWidth pixels of the
	// font. Unset: broken at line feeds only.
	TArray<FBrokenLines> (*breakLines)(FFont* font, int maxWidth, const char* text, bool preserveColor);
	// Unset: 0.
	int (*fontHeight)(FFont* font);
	// A character's width in pixels in the Unicode console font; negative
	// while there is no such font. Unset: no font.
	int (*consoleGlyphWidth)(int character);
	// The console's text scale for a con_scale setting, at least 1. Unset:
	// the setting, at least 1.
	int (*textScale)(int setting);
	// Draws the input line at a position of the scaled screen. Unset: nothing.
	void (*drawInputLine)(FCommandBuffer& line, int x, int y, int scale, bool cursor);
	// True while there is a screen to show notify lines on. Unset: false.
	bool (*hasScreen)();
	// The console's text width changed (C_InitConsole); the input line's
	// width follows it. Unset: nothing.
	void (*textWidthChanged)(int textWidth);
	// The console closes for good (C_DeinitConsole): the input history goes.
	// Unset: nothing.
	void (*closing)();
	// Game tics per second, which count a notify line's lifetime. Unset: 35.
	int (*ticRate)();
	// The screen's size changed: the pane, its input line and the notify
	// lines are laid out anew (C_NewModeAdjust). Unset: nothing.
	void (*newModeAdjust)();
};

extern ConsoleDisplayCallbacks ConsoleDisplay;

// The entries above with their fall-backs applied.
TArray<FBrokenLines> C_BreakLines(FFont* font, int maxWidth, const char* text, bool preserveColor);
int C_FontHeight(FFont* font);
int C_TicRate();
void C_AdjustToScreen();
