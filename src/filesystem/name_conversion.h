#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace FileSys
{

// The canonical form of an entry name: Unicode NFC of the case-folded text, so
// composed and decomposed spellings and all letter cases compare equal byte
// for byte. A newly malloc'ed string the caller frees with free(), or null
// when the input is null or not valid UTF-8.
char* tolower_normalize(const char* str);

// True when the whole zero-terminated string is valid UTF-8 ("" is).
bool unicode_validate(const char* str);

// Names stored by old tools in the PC's code page 437. The output is cleared
// and ends with a zero byte.
void ibm437_to_utf8(const char* in, std::vector<char>& out);

// Zero-terminated UTF-16 in the machine's byte order; broken surrogates become
// U+FFFD. The output is cleared and ends with a zero byte.
void utf16_to_utf8(const uint16_t* in, std::vector<char>& out);

// The last path component (a final separator does not count as one), without
// its extension unless include_extension is set.
std::string ExtractBaseName(const char* path, bool include_extension = false);

// Replaces every occurrence of from, left to right; inserted text is never
// searched again. An empty from changes nothing.
void strReplace(std::string& str, std::string_view from, std::string_view to);

}
