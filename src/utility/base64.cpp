#include "utility/base64.h"

#include <cstring>

#include "utility/fstring.h"

namespace
{

const char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The 6-bit value of a character, or -1 for anything outside the alphabet
// (the "=" padding and the terminating zero included).
int DigitValue(char c)
{
	if (c >= 'A' && c <= 'Z') return c - 'A';
	if (c >= 'a' && c <= 'z') return c - 'a' + 26;
	if (c >= '0' && c <= '9') return c - '0' + 52;
	if (c == '+') return 62;
	if (c == '/') return 63;
	return -1;
}

}

FBase64Text::operator FString() const
{
	if (Count <= 1)
	{
		return FString();
	}
	return FString(GetChars(), Count - 1);
}

FBase64Text base64_encode(const uint8_t* data, size_t length)
{
	FBase64Text text;
	text.Resize(unsigned((length + 2) / 3 * 4 + 1));
	uint8_t* out = text.Data();

	size_t position = 0;
	for (; position + 3 <= length; position += 3)
	{
		uint32_t group = (uint32_t(data[position]) << 16) | (uint32_t(data[position + 1]) << 8) | data[position + 2];
		*out++ = Alphabet[(group >> 18) & 63];
		*out++ = Alphabet[(group >> 12) & 63];
		*out++ = Alphabet[(group >> 6) & 63];
		*out++ = Alphabet[group & 63];
	}

	size_t rest = length - position;
	if (rest > 0)
	{
		uint32_t group = uint32_t(data[position]) << 16;
		if (rest == 2)
		{
			group |= uint32_t(data[position + 1]) << 8;
		}
		*out++ = Alphabet[(group >> 18) & 63];
		*out++ = Alphabet[(group >> 12) & 63];
		*out++ = rest == 2 ? Alphabet[(group >> 6) & 63] : '=';
		*out++ = '=';
	}
	*out = 0;
	return text;
}

void base64_decode(void* buffer, size_t size, const char* text)
{
	uint8_t* out = static_cast<uint8_t*>(buffer);
	uint8_t* const limit = out + size;

	uint32_t group = 0;
	int digits = 0;
	while (text != nullptr && out < limit)
	{
		int value = DigitValue(*text++);
		if (value < 0)
		{
			break;
		}
		group = (group << 6) | uint32_t(value);
		if (++digits == 4)
		{
			uint8_t bytes[3] = { uint8_t(group >> 16), uint8_t(group >> 8), uint8_t(group) };
			for (int i = 0; i < 3 && out < limit; ++i)
			{
				*out++ = bytes[i];
			}
			group = 0;
			digits = 0;
		}
	}

	// A final group of 2 or 3 characters carries 1 or 2 bytes; a lone
	// character carries none.
	if (digits >= 2)
	{
		group <<= 6 * (4 - digits);
		uint8_t bytes[2] = { uint8_t(group >> 16), uint8_t(group >> 8) };
		for (int i = 0; i < digits - 1 && out < limit; ++i)
		{
			*out++ = bytes[i];
		}
	}

	if (out < limit)
	{
		memset(out, 0, limit - out);
	}
}
