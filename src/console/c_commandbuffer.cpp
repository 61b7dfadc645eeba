#include "c_commandbuffer.h"

#include <cstdint>

#include "c_cvars.h"
#include "utf8.h"
#include "v_draw.h"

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
	// The 2D drawer does not exist yet; the scale then follows the setting.
	return GetConScale(nullptr, con_scale);
}

namespace
{
// Cells of one character. Every character takes one cell until the console
// font can tell double-width characters apart.
unsigned CellsOf(char32_t)
{
	return 1;
}
}

FString FCommandBuffer::GetText() const
{
	FString result;
	for (char32_t codepoint : text)
	{
		uint8_t bytes[4];
		int length = 0;
		if (utf8_encode(int(codepoint), bytes, &length) == 0)
		{
			result.AppendCStrPart(reinterpret_cast<const char*>(bytes), size_t(length));
		}
	}
	return result;
}

void FCommandBuffer::SetString(const FString& str)
{
	text.clear();
	const uint8_t* p = reinterpret_cast<const uint8_t*>(str.GetChars());
	while (*p != 0)
	{
		text.push_back(char32_t(GetCharFromString(p)));
	}
	cursorPos = unsigned(text.size());
	MakeStartPosGood();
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
	if (cursorPos > length)
	{
		cursorPos = length;
	}
	if (startPos > length)
	{
		startPos = length;
	}
	cursorCells = CalcCellSize(cursorPos);
	startCells = CalcCellSize(startPos);
	const unsigned lineCells = CalcCellSize(length);

	const int visible = columns / ConsoleTextScale();
	int64_t n = startCells;
	if (startCells >= lineCells)
	{
		n = int64_t(cursorCells) - visible + 2;
	}
	// The cursor keeps two cells of room at the right edge.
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
