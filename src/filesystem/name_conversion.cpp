#include "filesystem/name_conversion.h"
#include <cstring>
#include <utf8proc.h>

namespace FileSys
{

namespace
{
// The upper half of the IBM PC character set.
constexpr uint16_t kIbm437High[128] = {
	0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
	0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
	0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
	0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
	0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
	0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
	0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
	0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

constexpr utf8proc_int32_t kReplacementCharacter = 0xFFFD;

void AppendCodePoint(std::vector<char>& out, utf8proc_int32_t codePoint)
{
	utf8proc_uint8_t buffer[4];
	utf8proc_ssize_t length = utf8proc_encode_char(codePoint, buffer);
	out.insert(out.end(), buffer, buffer + length);
}

bool IsHighSurrogate(uint16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(uint16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }
}

char* tolower_normalize(const char* str)
{
	if (str == nullptr)
		return nullptr;
	utf8proc_uint8_t* result = nullptr;
	utf8proc_ssize_t length = utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(str), 0, &result,
		utf8proc_option_t(UTF8PROC_NULLTERM | UTF8PROC_STABLE | UTF8PROC_COMPOSE | UTF8PROC_CASEFOLD));
	if (length < 0)
		return nullptr;
	return reinterpret_cast<char*>(result);
}

bool unicode_validate(const char* str)
{
	if (str == nullptr)
		return false;
	auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(str);
	// The real length keeps the decoder from looking past the terminator of a
	// sequence cut short by the end of the string.
	utf8proc_ssize_t remaining = utf8proc_ssize_t(std::strlen(str));
	while (remaining > 0)
	{
		utf8proc_int32_t codePoint;
		utf8proc_ssize_t length = utf8proc_iterate(bytes, remaining, &codePoint);
		if (length <= 0)
			return false;
		bytes += length;
		remaining -= length;
	}
	return true;
}

void ibm437_to_utf8(const char* in, std::vector<char>& out)
{
	out.clear();
	if (in != nullptr)
	{
		for (auto* p = reinterpret_cast<const unsigned char*>(in); *p != 0; ++p)
		{
			if (*p < 0x80)
				out.push_back(char(*p));
			else
				AppendCodePoint(out, kIbm437High[*p - 0x80]);
		}
	}
	out.push_back(0);
}

void utf16_to_utf8(const uint16_t* in, std::vector<char>& out)
{
	out.clear();
	if (in != nullptr)
	{
		for (const uint16_t* p = in; *p != 0; ++p)
		{
			utf8proc_int32_t codePoint = *p;
			if (IsHighSurrogate(*p))
			{
				if (IsLowSurrogate(p[1]))
				{
					codePoint = 0x10000 + (utf8proc_int32_t(*p) - 0xD800) * 0x400 + (utf8proc_int32_t(p[1]) - 0xDC00);
					++p;
				}
				else
				{
					codePoint = kReplacementCharacter;
				}
			}
			else if (IsLowSurrogate(*p))
			{
				codePoint = kReplacementCharacter;
			}
			AppendCodePoint(out, codePoint);
		}
	}
	out.push_back(0);
}

std::string ExtractBaseName(const char* path, bool include_extension)
{
	if (path == nullptr || *path == 0)
		return "";
	std::string_view name(path);
	// A trailing separator is part of the name, so "name/" stays whole.
	size_t separator = name.substr(0, name.size() - 1).find_last_of("/\\");
	if (separator != std::string_view::npos)
		name.remove_prefix(separator + 1);
	if (!include_extension)
	{
		size_t dot = name.find_last_of('.');
		if (dot != std::string_view::npos)
			name = name.substr(0, dot);
	}
	return std::string(name);
}

void strReplace(std::string& str, std::string_view from, std::string_view to)
{
	if (from.empty())
		return;
	size_t position = 0;
	while ((position = str.find(from, position)) != std::string::npos)
	{
		str.replace(position, from.size(), to);
		position += to.size();
	}
}

}
