#include "console/colors.h"

#include <cctype>
#include <cstring>
#include <strings.h>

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

bool IsBlank(char c)
{
	return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// A run of hexadecimal digits; false when a character is no digit or there
// are more digits than fit the colour word.
bool ParseHexRun(const char* text, size_t length, uint32_t& value)
{
	if (length == 0 || length > 8)
	{
		return false;
	}
	value = 0;
	for (size_t i = 0; i < length; i++)
	{
		const int digit = HexDigit(text[i]);
		if (digit < 0)
		{
			return false;
		}
		value = value * 16 + uint32_t(digit);
	}
	return true;
}

struct NamedColor
{
	const char* name;
	const char* triplet;
};

// The common names of the colour-name table.
const NamedColor NamedColors[] = {
	{"black", "00 00 00"},
	{"white", "ff ff ff"},
	{"red", "ff 00 00"},
	{"green", "00 ff 00"},
	{"blue", "00 00 ff"},
	{"yellow", "ff ff 00"},
	{"cyan", "00 ff ff"},
	{"magenta", "ff 00 ff"},
	{"gray", "be be be"},
	{"grey", "be be be"},
	{"orange", "ff a5 00"},
	{"brown", "a5 2a 2a"},
	{"purple", "a0 20 f0"},
	{"gold", "ff d7 00"},
	{"dark green", "00 64 00"},
	{"dark red", "8b 00 00"},
};

}

int V_GetColorFromString(const char* text, FScriptPosition*)
{
	if (text == nullptr)
	{
		return 0;
	}
	while (IsBlank(*text))
	{
		text++;
	}
	size_t length = strlen(text);
	while (length > 0 && IsBlank(text[length - 1]))
	{
		length--;
	}

	uint32_t value;
	if (text[0] == '#')
	{
		if (!ParseHexRun(text + 1, length - 1, value))
		{
			return 0;
		}
		if (length - 1 == 6)
		{
			return int(value);
		}
		if (length - 1 == 3)
		{
			// #RGB: every digit stands for a doubled one.
			const uint32_t r = (value >> 8) & 0xF, g = (value >> 4) & 0xF, b = value & 0xF;
			return int((r * 0x11 << 16) | (g * 0x11 << 8) | (b * 0x11));
		}
		return 0;
	}

	// Blank-separated components; a component above ff is taken as ff.
	uint32_t components[3];
	int count = 0;
	size_t position = 0;
	while (position < length)
	{
		size_t start = position;
		while (position < length && !IsBlank(text[position]))
		{
			position++;
		}
		if (count == 3 || !ParseHexRun(text + start, position - start, components[count]))
		{
			return 0;
		}
		count++;
		while (position < length && IsBlank(text[position]))
		{
			position++;
		}
	}
	if (count == 3)
	{
		for (uint32_t& component : components)
		{
			component = component > 0xFF ? 0xFF : component;
		}
		return int((components[0] << 16) | (components[1] << 8) | components[2]);
	}
	// One word of six digits is RRGGBB without its "#".
	if (count == 1 && length == 6)
	{
		return int(components[0]);
	}
	return 0;
}

FString V_GetColorStringByName(const char* name, FScriptPosition*)
{
	if (name == nullptr)
	{
		return FString();
	}
	for (const NamedColor& color : NamedColors)
	{
		if (strcasecmp(color.name, name) == 0)
		{
			return color.triplet;
		}
	}
	return FString();
}

int V_GetColor(const char* text, FScriptPosition* position)
{
	const FString named = V_GetColorStringByName(text, position);
	return V_GetColorFromString(named.IsEmpty() ? text : named.GetChars(), position);
}
