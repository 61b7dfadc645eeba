#include "console/terminal.h"

#include <cstdint>
#include <cstdio>
#include <sys/ioctl.h>
#include <unistd.h>

#include "console/cvars.h"
#include "console/printf.h"
#include "utility/color_space.h"

CVAR(Bool, con_printansi, true, Archived | GlobalSection)
CVAR(Bool, con_4bitansi, false, Archived | GlobalSection)

bool StartScreenShowsProgress = false;

TerminalColorHooks TerminalColors = { &C_ParseRangeLetter, &C_RangeLogColor };

namespace
{

constexpr char ColorEscape = '\x1c';
constexpr int RangeCount = 26;

// A readable terminal colour for each of the 26 text colour ranges (escape
// letters A to Z): the colour a range shows at full brightness, brightened
// where the range itself would be unreadable on a dark terminal.
constexpr uint32_t RangeColors[RangeCount] = {
	0xB84848, // brick
	0xD2B48C, // tan
	0xC0C0C0, // gray
	0x40FF40, // green
	0xA07C50, // brown
	0xFFD700, // gold
	0xFF3030, // red
	0x5050FF, // blue
	0xFF8000, // orange
	0xFFFFFF, // white
	0xFFFF40, // yellow
	0xE0E0E0, // untranslated
	0x707070, // black
	0x80C0FF, // light blue
	0xFFE8C0, // cream
	0x909050, // olive
	0x20A020, // dark green
	0xA02020, // dark red
	0x806040, // dark brown
	0xB040F0, // purple
	0x808080, // dark gray
	0x40FFFF, // cyan
	0xC0E0FF, // ice
	0xFF6020, // fire
	0x3070FF, // sapphire
	0x30B0B0, // teal
};

// The colours the printer asks for with '-' and '+': untranslated and
// yellow, the plain and the bold console text.
constexpr int NormalColor = 11;
constexpr int BoldColor = 10;

struct TerminalSize
{
	int rows = 0;
	int columns = 0;
};

TerminalSize ReadTerminalSize()
{
	winsize size {};
	if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0)
	{
		return {};
	}
	return { size.ws_row, size.ws_col };
}

bool StandardOutputIsTerminal()
{
	return isatty(STDOUT_FILENO) != 0;
}

int ProgressCurrent = 0;
int ProgressMax = 0;

void EraseProgressLine(const TerminalSize& size)
{
	// Save the cursor, go to the last row, erase to the end, restore.
	printf("\x1b" "7\x1b[%d;%dH\x1b[0J\x1b" "8", size.rows, 0);
}

}

int C_ParseRangeLetter(const uint8_t*& cursor, int normalColor, int boldColor)
{
	const uint8_t selector = *cursor;
	if (selector == 0)
	{
		return -1;
	}
	++cursor;
	if (selector >= 'A' && selector <= 'Z')
	{
		return selector - 'A';
	}
	if (selector >= 'a' && selector <= 'z')
	{
		return selector - 'a';
	}
	switch (selector)
	{
	case '-':
		return normalColor;
	case '+':
		return boldColor;
	case '*':
		return PrintColors[3];
	case '!':
		return PrintColors[4];
	case '[':
		// Colour names need the font code's table: skip the name.
		while (*cursor != 0 && *cursor != ']')
		{
			++cursor;
		}
		if (*cursor == ']')
		{
			++cursor;
		}
		return -1;
	default:
		return -1;
	}
}

uint32_t C_RangeLogColor(int range)
{
	return range >= 0 && range < RangeCount ? RangeColors[range] : RangeColors[NormalColor];
}

FString I_TerminalColor(uint32_t rgb, bool fourBit)
{
	const unsigned red = (rgb >> 16) & 0xFF;
	const unsigned green = (rgb >> 8) & 0xFF;
	const unsigned blue = rgb & 0xFF;
	FString sequence;
	if (!fourBit)
	{
		sequence.Format("\x1b[38;2;%u;%u;%um", red, green, blue);
		return sequence;
	}
	float hue, saturation, value;
	RGBtoHSV(red / 255.f, green / 255.f, blue / 255.f, &hue, &saturation, &value);
	unsigned index;
	if (saturation == 0)
	{
		index = value < 0.33f ? 8 : value < 0.9f ? 7 : 15;
	}
	else
	{
		// The terminal's colours are the corners of the colour cube: the hue
		// at full strength tells which channels a colour is made of.
		float r, g, b;
		HSVtoRGB(&r, &g, &b, hue, 1, 1);
		index = (r == 1.f ? 1 : 0) | (g == 1.f ? 2 : 0) | (b == 1.f ? 4 : 0);
		if (value > 0.6f)
		{
			index += 8;
		}
	}
	sequence.Format("\x1b[%um", (index & 8) != 0 ? 90 + (index & 7) : 30 + (index & 7));
	return sequence;
}

FString I_TerminalText(const char* text, bool toTerminal)
{
	FString output;
	const bool ansi = toTerminal && con_printansi;
	const auto* cursor = reinterpret_cast<const uint8_t*>(text);
	while (*cursor != 0)
	{
		const uint8_t byte = *cursor;
		if (byte == uint8_t(ColorEscape))
		{
			++cursor;
			const int range = TerminalColors.ParseFontColor(cursor, NormalColor, BoldColor);
			if (ansi && range >= 0)
			{
				output += I_TerminalColor(TerminalColors.LogColorFromColorRange(range), con_4bitansi);
			}
			continue;
		}
		if (byte >= 0x1D && byte <= 0x1F)
		{
			// Other control pairs of the font code: the byte and its argument.
			++cursor;
			if (*cursor != 0)
			{
				++cursor;
			}
			continue;
		}
		output += char(byte);
		++cursor;
	}
	return output;
}

void I_PrintStr(const char* text)
{
	const bool toTerminal = StandardOutputIsTerminal();
	FString output = I_TerminalText(text, toTerminal);
	const bool keepBar = StartScreenShowsProgress && toTerminal;
	if (keepBar)
	{
		EraseProgressLine(ReadTerminalSize());
	}
	fputs(output.GetChars(), stdout);
	if (toTerminal)
	{
		fputs("\x1b[0m", stdout);
	}
	if (keepBar)
	{
		RedrawProgressBar(ProgressCurrent, ProgressMax);
	}
	fflush(stdout);
}

void CleanProgressBar()
{
	if (!StandardOutputIsTerminal())
	{
		return;
	}
	EraseProgressLine(ReadTerminalSize());
	fflush(stdout);
}

void RedrawProgressBar(int current, int max)
{
	if (!StandardOutputIsTerminal())
	{
		return;
	}
	const TerminalSize size = ReadTerminalSize();
	EraseProgressLine(size);
	ProgressCurrent = current;
	ProgressMax = max;
	const int width = size.columns < 512 ? size.columns : 512;
	// Two columns are the brackets; a terminal narrower than that (or one
	// that reports no size) has no room for a bar.
	if (width < 2)
	{
		fflush(stdout);
		return;
	}
	double fraction = max > 0 ? double(current) / double(max) : 0;
	fraction = fraction < 0 ? 0 : fraction > 1 ? 1 : fraction;
	int filled = int(fraction * width);
	filled = filled < 0 ? 0 : filled > width ? width : filled;
	int equals = filled < width - 1 ? filled : width - 1;
	if (filled > 0 && equals < 1)
	{
		equals = 1;
	}
	char bar[512];
	int position = 0;
	for (; position < width - 1; position++)
	{
		bar[position] = position < equals ? '=' : '.';
	}
	bar[position] = 0;
	printf("\x1b" "7\x1b[%d;%dH\x1b[2K[%s\x1b[%d;%dH]\x1b" "8", size.rows, 0, bar, size.rows, width);
	fflush(stdout);
}
