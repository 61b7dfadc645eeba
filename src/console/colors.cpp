#include "console/colors.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>

#include "filesystem/filesystem.h"
#include "utility/printf.h"
#include "utility/scanner.h"

namespace
{

int HexDigit(char c)
{
	if (c >= '0' && c <= '9')
	{
		return c - '0';
	}
	if (c >= 'a' && c <= 'f')
	{
		return c - 'a' + 10;
	}
	if (c >= 'A' && c <= 'F')
	{
		return c - 'A' + 10;
	}
	return -1;
}

// Blanks are every control character and the space, as the colour-name
// list and hand-written colour texts use them.
bool IsBlank(char c)
{
	return static_cast<unsigned char>(c) <= ' ';
}

bool IsHexText(const char* text, size_t length)
{
	for (size_t i = 0; i < length; i++)
	{
		if (HexDigit(text[i]) < 0)
		{
			return false;
		}
	}
	return true;
}

// Two hexadecimal characters of a colour text; one character stands for a
// doubled one ("8" is 88).
int ComponentValue(const char* text, size_t length, FScriptPosition* position)
{
	char digits[3] = {text[0], length > 1 ? text[1] : text[0], '\0'};
	return ParseHex(digits, position);
}

void ColorNameMessage(FScriptPosition* position, const char* message)
{
	if (position != nullptr)
	{
		position->Message(SevWarning, "%s", message);
	}
	else
	{
		Printf("%s\n", message);
	}
}

bool ReadDecimal(const char*& text, const char* end, int& value)
{
	while (text < end && IsBlank(*text))
	{
		text++;
	}
	if (text == end || *text < '0' || *text > '9')
	{
		return false;
	}
	value = 0;
	while (text < end && *text >= '0' && *text <= '9')
	{
		value = value < 100000 ? value * 10 + (*text - '0') : value;
		text++;
	}
	return true;
}


// The colour-name list, read once per state of the lump directory: the font
// colours alone ask for dozens of names at start-up, and each lookup used to
// read and scan the whole list again.
struct ColorNameTable
{
	uint64_t directoryVersion = 0;
	bool valid = false;
	int lump = -1;
	// Lower-case name to packed 0xRRGGBB; the first line of a name wins.
	std::unordered_map<std::string, uint32_t> colors;
	// The list has a damaged line; the names after it are unknown.
	bool corrupt = false;
};

std::mutex colorNamesLock;
ColorNameTable colorNames;

std::string LowerCase(const char* text, size_t length)
{
	std::string lower(text, length);
	for (char& c : lower)
	{
		c = char(tolower(static_cast<unsigned char>(c)));
	}
	return lower;
}

void ReadColorNames(ColorNameTable& table)
{
	const auto data = fileSystem.ReadFile(table.lump);
	const char* text = data.string();
	const char* const end = text + data.size();
	for (;;)
	{
		while (text < end && IsBlank(*text))
		{
			text++;
		}
		if (text == end)
		{
			return;
		}
		if (*text == '!')
		{
			while (text < end && *text != '\n')
			{
				text++;
			}
			continue;
		}
		int rgb[3];
		for (int& value : rgb)
		{
			if (!ReadDecimal(text, end, value))
			{
				table.corrupt = true;
				return;
			}
		}
		while (text < end && *text != '\n' && IsBlank(*text))
		{
			text++;
		}
		const char* lineEnd = text;
		while (lineEnd < end && *lineEnd != '\n')
		{
			lineEnd++;
		}
		const char* nameEnd = lineEnd;
		while (nameEnd > text && IsBlank(nameEnd[-1]))
		{
			nameEnd--;
		}
		table.colors.emplace(LowerCase(text, size_t(nameEnd - text)),
			uint32_t(std::min(rgb[0], 255) << 16 | std::min(rgb[1], 255) << 8 | std::min(rgb[2], 255)));
		text = lineEnd;
	}
}

// The table of the files loaded now; the caller holds colorNamesLock.
const ColorNameTable& CurrentColorNames()
{
	if (colorNames.valid && colorNames.directoryVersion == fileSystem.GetDirectoryVersion())
	{
		return colorNames;
	}
	colorNames = ColorNameTable();
	colorNames.lump = fileSystem.CheckNumForName("X11R6RGB");
	if (colorNames.lump >= 0)
	{
		ReadColorNames(colorNames);
	}
	colorNames.directoryVersion = fileSystem.GetDirectoryVersion();
	colorNames.valid = true;
	return colorNames;
}

}

int V_GetColorFromString(const char* text, FScriptPosition* position)
{
	if (text == nullptr)
	{
		return 0;
	}
	const size_t length = strlen(text);
	if (text[0] == '#')
	{
		if (length == 7 && IsHexText(text + 1, 6))
		{
			return ParseHex(text + 1, position);
		}
		if (length == 4 && IsHexText(text + 1, 3))
		{
			const char doubled[7] = {text[1], text[1], text[2], text[2], text[3], text[3], '\0'};
			return ParseHex(doubled, position);
		}
		if (length == 7 || length == 4)
		{
			// Right length, wrong characters: the hex reader names the text.
			return ParseHex(text + 1, position) & 0xFFFFFF;
		}
		return 0;
	}
	if (length == 6 && IsHexText(text, 6))
	{
		return ParseHex(text, position);
	}

	int components[3] = {0, 0, 0};
	const char* p = text;
	for (int& component : components)
	{
		while (*p != '\0' && IsBlank(*p))
		{
			p++;
		}
		const char* start = p;
		while (*p != '\0' && !IsBlank(*p))
		{
			p++;
		}
		if (p == start)
		{
			break;
		}
		component = ComponentValue(start, size_t(p - start), position);
	}
	return (components[0] << 16) | (components[1] << 8) | components[2];
}

FString V_GetColorStringByName(const char* name, FScriptPosition* position)
{
	if (name == nullptr || fileSystem.GetNumEntries() == 0)
	{
		return FString();
	}
	std::lock_guard lock(colorNamesLock);
	const ColorNameTable& table = CurrentColorNames();
	if (table.lump < 0)
	{
		ColorNameMessage(position, "X11R6RGB lump not found");
		return FString();
	}
	const auto found = table.colors.find(LowerCase(name, strlen(name)));
	if (found == table.colors.end())
	{
		if (table.corrupt)
		{
			// A name after the damaged line might have been the one.
			ColorNameMessage(position, "X11R6RGB lump is corrupt");
		}
		return FString();
	}
	const uint32_t rgb = found->second;
	return FStringf("#%02x%02x%02x", (rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff);
}

int V_GetColor(const char* text, FScriptPosition* position)
{
	const FString named = V_GetColorStringByName(text, position);
	return V_GetColorFromString(named.IsEmpty() ? text : named.GetChars(), position);
}
