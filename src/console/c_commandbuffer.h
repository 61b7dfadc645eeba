#pragma once
// The console's input line: the text being typed as code points, the cursor
// and the first character shown. Tab completion reads and rewrites the line
// through GetText and SetString.

#include <string>

#include "fstring.h"

struct FCommandBuffer
{
	std::u32string text;
	unsigned cursorPos = 0;
	unsigned startPos = 0;
	unsigned cursorCells = 0;
	unsigned startCells = 0;
	// Width of the line in cells; set when the console is sized.
	int columns = 0;

	// The line as UTF-8.
	FString GetText() const;
	// Replaces the line with the UTF-8 text; the cursor goes to the end.
	void SetString(const FString& str);
	// Scrolls the shown part so the cursor stays at least two cells from the
	// right edge, and back to the cursor when it moved before the shown part.
	void MakeStartPosGood();

	unsigned CalcCellSize(unsigned length) const;
	unsigned CharsForCells(unsigned cellIn, bool* overflow) const;
};

extern FCommandBuffer ConsoleInput;

// The console's text scale (at least 1): the input line's columns divided by
// it are the cells that fit on screen.
int ConsoleTextScale();
