#pragma once
// The console's input line: the text being typed as code points, the cursor,
// the first character shown and a kill-and-yank buffer. Horizontal positions
// are counted in cells of 9 pixels of the Unicode console font, so wide
// characters take two.

#include <string>

#include "console/cvars.h"
#include "utility/fstring.h"

struct FCommandBuffer
{
	std::u32string text;
	unsigned cursorPos = 0;
	unsigned startPos = 0;
	unsigned cursorCells = 0;
	unsigned startCells = 0;
	std::u32string yankBuffer;
	// The previous key was a kill: the next kill joins the yank buffer.
	bool appendToYank = false;
	// Width of the line in cells; set when the console is sized.
	int columns = 0;

	FCommandBuffer() = default;
	// A copy takes the text and positions only; cells follow from the next
	// MakeStartPosGood and the yank buffer stays with the original.
	FCommandBuffer(const FCommandBuffer& other);
	FCommandBuffer& operator=(const FCommandBuffer& other);

	// The line as UTF-8.
	FString GetText() const;
	void Draw(int x, int y, int scale, bool cursor);

	void CursorStart();
	void CursorEnd();
	void CursorLeft();
	void CursorRight();
	void CursorWordLeft();
	void CursorWordRight();
	void DeleteLeft();
	void DeleteRight();
	void DeleteWordLeft();
	void DeleteLineLeft();
	void DeleteLineRight();
	void AddChar(int character);
	// Inserts UTF-8 text up to its first carriage return, line feed or
	// backspace.
	void AddString(const FString& clip);
	// Replaces the line with the UTF-8 text; the cursor goes to the end.
	void SetString(const FString& str);
	void AddYankBuffer();

	// Scrolls the shown part so the cursor stays at least two cells from the
	// right edge, and back to the cursor when it moved before the shown part.
	void MakeStartPosGood();

	// Cells of the first `length` characters.
	unsigned CalcCellSize(unsigned length) const;
	// Characters that fill `cellIn` cells; `overflow` is set when the last
	// one straddles the boundary.
	unsigned CharsForCells(unsigned cellIn, bool* overflow) const;

private:
	unsigned WordStartBefore(unsigned position) const;
	void Insert(const std::u32string& inserted);
	// Kills text[from, to) into the yank buffer; `inFront` joins it before an
	// appended buffer instead of behind it.
	void Kill(unsigned from, unsigned to, bool inFront);
};

extern FCommandBuffer ConsoleInput;

// The console's text scale (at least 1): the input line's columns divided by
// it are the cells that fit on screen.
int ConsoleTextScale();

EXTERN_CVAR(Int, con_scale)
