#include "console/terminal.h"

#include <cstdint>
#include <cstdio>
#include <unistd.h>

#include "console/cvars.h"
#include "console/printf.h"

CVAR(Bool, con_printansi, true, Archived | GlobalSection)

namespace
{

constexpr char ColorEscape = '\x1c';

// A readable terminal colour for each of the 26 text colour ranges (escape
// letters A to Z): the colour a range shows at full brightness, brightened
// where the range itself would be unreadable on a dark terminal.
constexpr uint32_t RangeColors[26] = {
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

// The colour range an escape selects, advancing past the escape's argument;
// -1 when it names no range this printer knows (bracketed colour names need
// the font code's colour table).
int ParseEscapeColor(const char*& cursor)
{
	const char selector = *cursor;
	if (selector == '\0')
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
	if (selector == '*')
	{
		return PrintColors[3];
	}
	if (selector == '!')
	{
		return PrintColors[4];
	}
	if (selector == '[')
	{
		while (*cursor != '\0' && *cursor != ']')
		{
			++cursor;
		}
		if (*cursor == ']')
		{
			++cursor;
		}
	}
	return -1;
}

}

FString I_TerminalText(const char* text, bool toTerminal)
{
	FString output;
	const bool ansi = toTerminal && con_printansi;
	const char* cursor = text;
	while (*cursor != '\0')
	{
		const char byte = *cursor;
		if (byte == ColorEscape)
		{
			++cursor;
			const int range = ParseEscapeColor(cursor);
			if (ansi && range >= 0 && range < 26)
			{
				const uint32_t rgb = RangeColors[range];
				output.AppendFormat("\x1b[38;2;%u;%u;%um", (rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
			}
			continue;
		}
		if (byte >= 0x1D && byte <= 0x1F)
		{
			// Other control pairs of the font code: the byte and its argument.
			++cursor;
			if (*cursor != '\0')
			{
				++cursor;
			}
			continue;
		}
		output += byte;
		++cursor;
	}
	return output;
}

void I_PrintStr(const char* text)
{
	const bool toTerminal = isatty(STDOUT_FILENO) != 0;
	FString output = I_TerminalText(text, toTerminal);
	fputs(output.GetChars(), stdout);
	if (toTerminal)
	{
		fputs("\x1b[0m", stdout);
	}
	fflush(stdout);
}
