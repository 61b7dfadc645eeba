#include "console/command_buffer.h"

#include <algorithm>
#include <cstdint>

#include "console/cvars.h"
#include "console/display_callbacks.h"
#include "utility/utf8.h"

FCommandBuffer ConsoleInput;

// The console's text scale; the console drawing reads it as well.
CUSTOM_CVAR(Int, con_scale, 4, Archived)
{
	if (self < 0)
	{
		self = 0;
	}
}

int ConsoleTextScale()
{
	if (ConsoleDisplay.textScale != nullptr)
	{
		return ConsoleDisplay.textScale(con_scale);
	}
	return std::max(1, *con_scale);
}

namespace
{
bool IsBlank(char32_t character)
{
	return character == ' ' || character == '\t';
}

// Cells of one character: its width in the Unicode console font in 9-pixel
// cells. A character never takes less than one cell, or a run of narrow
// glyphs would never scroll the line.
unsigned CellsOf(char32_t character)
{
	const int width = ConsoleDisplay.consoleGlyphWidth != nullptr ? ConsoleDisplay.consoleGlyphWidth(int(character)) : -1;
	if (width < 0)
	{
		return 1;
	}
	return unsigned(std::max(1, width / 9));
}

std::u32string DecodeUTF8(const char* text)
{
	std::u32string decoded;
	const uint8_t* cursor = reinterpret_cast<const uint8_t*>(text);
	while (*cursor != 0)
	{
		decoded.push_back(char32_t(GetCharFromString(cursor)));
	}
	return decoded;
}
}

FCommandBuffer::FCommandBuffer(const FCommandBuffer& other)
	: text(other.text), cursorPos(other.cursorPos), startPos(other.startPos)
{
}

FCommandBuffer& FCommandBuffer::operator=(const FCommandBuffer& other)
{
	if (this != &other)
	{
		text = other.text;
		cursorPos = other.cursorPos;
		startPos = other.startPos;
		cursorCells = startCells = 0;
		yankBuffer.clear();
		appendToYank = false;
	}
	return *this;
}

FString FCommandBuffer::GetText() const
{
	FString result;
	for (char32_t codepoint : text)
	{
		result.AppendCharacter(int(codepoint));
	}
	return result;
}

void FCommandBuffer::Draw(int x, int y, int scale, bool cursor)
{
	if (ConsoleDisplay.drawInputLine != nullptr)
	{
		ConsoleDisplay.drawInputLine(*this, x, y, scale, cursor);
	}
}

void FCommandBuffer::CursorStart()
{
	cursorPos = startPos = cursorCells = startCells = 0;
}

void FCommandBuffer::CursorEnd()
{
	cursorPos = unsigned(text.size());
	MakeStartPosGood();
}

void FCommandBuffer::CursorLeft()
{
	if (cursorPos > 0)
	{
		cursorPos--;
		MakeStartPosGood();
	}
}

void FCommandBuffer::CursorRight()
{
	if (cursorPos < text.size())
	{
		cursorPos++;
		MakeStartPosGood();
	}
}

unsigned FCommandBuffer::WordStartBefore(unsigned position) const
{
	position = std::min<unsigned>(position, unsigned(text.size()));
	if (position == 0)
	{
		return 0;
	}
	do
	{
		position--;
	} while (position > 0 && !IsBlank(text[position - 1]));
	return position;
}

void FCommandBuffer::CursorWordLeft()
{
	if (cursorPos > 0)
	{
		cursorPos = WordStartBefore(cursorPos);
		MakeStartPosGood();
	}
}

void FCommandBuffer::CursorWordRight()
{
	if (cursorPos < text.size())
	{
		do
		{
			cursorPos++;
		} while (cursorPos < text.size() && !IsBlank(text[cursorPos]));
		MakeStartPosGood();
	}
}

void FCommandBuffer::DeleteLeft()
{
	if (cursorPos > 0)
	{
		cursorPos--;
		text.erase(cursorPos, 1);
		MakeStartPosGood();
	}
}

void FCommandBuffer::DeleteRight()
{
	if (cursorPos < text.size())
	{
		text.erase(cursorPos, 1);
		MakeStartPosGood();
	}
}

void FCommandBuffer::Kill(unsigned from, unsigned to, bool inFront)
{
	const std::u32string killed = text.substr(from, to - from);
	if (!appendToYank)
	{
		yankBuffer = killed;
	}
	else if (inFront)
	{
		yankBuffer = killed + yankBuffer;
	}
	else
	{
		yankBuffer += killed;
	}
	text.erase(from, to - from);
}

void FCommandBuffer::DeleteWordLeft()
{
	if (cursorPos > 0)
	{
		const unsigned end = std::min<unsigned>(cursorPos, unsigned(text.size()));
		cursorPos = WordStartBefore(end);
		Kill(cursorPos, end, true);
		MakeStartPosGood();
	}
}

void FCommandBuffer::DeleteLineLeft()
{
	if (cursorPos > 0)
	{
		Kill(0, std::min<unsigned>(cursorPos, unsigned(text.size())), true);
		CursorStart();
	}
}

void FCommandBuffer::DeleteLineRight()
{
	if (cursorPos < text.size())
	{
		Kill(cursorPos, unsigned(text.size()), false);
		cursorPos = unsigned(text.size());
		MakeStartPosGood();
	}
}

void FCommandBuffer::Insert(const std::u32string& inserted)
{
	cursorPos = std::min<unsigned>(cursorPos, unsigned(text.size()));
	text.insert(cursorPos, inserted);
	cursorPos += unsigned(inserted.size());
	MakeStartPosGood();
}

void FCommandBuffer::AddChar(int character)
{
	Insert(std::u32string(1, char32_t(character)));
}

void FCommandBuffer::AddString(const FString& clip)
{
	if (clip.IsEmpty())
	{
		return;
	}
	// Only the first line of a pasted text goes in: a line feed would submit
	// half a command, and a backspace has no meaning inside a paste.
	const long cut = clip.IndexOfAny("\r\n\b");
	const FString firstLine = cut >= 0 ? clip.Left(size_t(cut)) : clip;
	Insert(DecodeUTF8(firstLine.GetChars()));
}

void FCommandBuffer::SetString(const FString& str)
{
	text = DecodeUTF8(str.GetChars());
	cursorPos = unsigned(text.size());
	MakeStartPosGood();
}

void FCommandBuffer::AddYankBuffer()
{
	if (!yankBuffer.empty())
	{
		Insert(yankBuffer);
	}
}

unsigned FCommandBuffer::CalcCellSize(unsigned length) const
{
	unsigned cells = 0;
	for (unsigned i = 0; i < length && i < text.size(); i++)
	{
		cells += CellsOf(text[i]);
	}
	return cells;
}

unsigned FCommandBuffer::CharsForCells(unsigned cellIn, bool* overflow) const
{
	int64_t cells = cellIn;
	unsigned chars = 0;
	while (cells > 0 && chars < text.size())
	{
		cells -= CellsOf(text[chars]);
		chars++;
	}
	*overflow = cells != 0;
	return chars;
}

void FCommandBuffer::MakeStartPosGood()
{
	const unsigned length = unsigned(text.size());
	cursorPos = std::min(cursorPos, length);
	startPos = std::min(startPos, length);
	cursorCells = CalcCellSize(cursorPos);
	startCells = CalcCellSize(startPos);
	const unsigned lineCells = CalcCellSize(length);

	const int visible = columns / ConsoleTextScale();
	int64_t n = startCells;
	if (startCells >= lineCells)
	{
		n = int64_t(cursorCells) - visible + 2;
	}
	// The cursor keeps two cells of room at the right edge. Unsigned on
	// purpose: a cursor before the window wraps to a huge distance, and the
	// test below then moves the window to the cursor.
	// A line too narrow for that margin (not sized yet) is left alone.
	if (visible >= 2 && cursorCells - startCells >= unsigned(visible - 2))
	{
		n = int64_t(cursorCells) - visible + 2;
	}
	if (startCells > cursorCells)
	{
		n = cursorCells;
	}
	startCells = n < 0 ? 0 : unsigned(n);
	bool overflow = false;
	startPos = CharsForCells(startCells, &overflow);
	if (overflow)
	{
		startCells++;
		startPos = CharsForCells(startCells, &overflow);
	}
}
