#pragma once
// Console output on the terminal (standard output), with the text colours
// as terminal colour sequences and a progress bar on the terminal's last
// line while the start-up screen shows one.

#include <cstdint>

#include "console/cvars.h"
#include "utility/fstring.h"

// Writes one printed text to standard output. Colour escapes become terminal
// colour sequences when standard output is a terminal and con_printansi is
// on (24-bit colour, or the 16-colour palette with con_4bitansi); otherwise
// they are removed with their argument.
void I_PrintStr(const char* text);

// The bytes I_PrintStr writes for a text, for a terminal or not.
FString I_TerminalText(const char* text, bool toTerminal);
// The sequence that selects a colour (0xRRGGBB): 24-bit, or the nearest of
// the 16 terminal colours.
FString I_TerminalColor(uint32_t rgb, bool fourBit);

// Erases the progress bar line of the terminal.
void CleanProgressBar();
// Draws the progress bar on the terminal's last line; current of max done.
void RedrawProgressBar(int current, int max);
// Set by the start-up screen while it exists: console output then keeps the
// progress bar below it.
extern bool StartScreenShowsProgress;

// How the printer reads a colour escape's argument and what RGB colour a
// range shows. The console's own reader knows the range letters; the font
// code puts in its reader, which also knows the colour names in brackets.
struct TerminalColorHooks
{
	// Advances past the argument; returns the colour range, -1 for none. The
	// two colours stand for the normal ('-') and bold ('+') colours.
	int (*ParseFontColor)(const uint8_t*& cursor, int normalColor, int boldColor);
	// 0xRRGGBB of a range.
	uint32_t (*LogColorFromColorRange)(int range);
};
extern TerminalColorHooks TerminalColors;

// The console's own readers, which the hooks start with.
int C_ParseRangeLetter(const uint8_t*& cursor, int normalColor, int boldColor);
uint32_t C_RangeLogColor(int range);

EXTERN_CVAR(Bool, con_printansi)
EXTERN_CVAR(Bool, con_4bitansi)
