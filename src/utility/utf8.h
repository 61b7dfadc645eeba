#pragma once
// UTF-8 encoding and lenient decoding, the engine's case tables for the Basic
// Multilingual Plane, and the character substitutions fonts fall back on.
//
// Much game data is older 8-bit text, so nothing here rejects input: a byte
// that does not start a valid UTF-8 sequence is read as a character of its
// own, from Windows-1252 for 0x80-0x9F and from Latin-1 otherwise.

#include <cstdint>
#include <string>

// Windows-1252 code points for the bytes 0x80-0x9F; the five bytes that
// code page leaves unassigned map to themselves.
extern const uint16_t Win1252Table[32];

// Case mapping of every BMP code point (the code point itself when it has no
// partner) and whether it is a lower- or upper-case letter of a case pair.
// Filled by a static initialiser and constant afterwards.
extern uint16_t ToLowerTable[65536];
extern uint16_t ToUpperTable[65536];
extern uint8_t LowerFlags[65536];
extern uint8_t UpperFlags[65536];

struct CasePair
{
	uint16_t lower;
	uint16_t upper;
};
// The source of the case tables, ended by a zero pair.
extern const CasePair CasePairs[];

// Writes 1 to 4 bytes for 0..0x10FFFF and their count; returns 0. Out of
// range returns -1 and writes nothing. Surrogates encode like anything else.
int utf8_encode(int codepoint, uint8_t* out, int* length);

// Decodes one strict UTF-8 sequence; -1 when invalid. *length is set to 1
// first and changed only on success. Never reads past a terminating zero.
int utf8_decode(const uint8_t* text, int* length);

// The code point at text, advancing text past it; never fails (see above).
// A zero byte returns 0 and is stepped over as well.
int GetCharFromString(const uint8_t*& text);

// Clean UTF-8 of a (possibly legacy 8-bit) text, up to its first zero byte.
// *count receives the number of characters. The result lives in one shared
// buffer that the next call of either MakeUTF8 overwrites.
const char* MakeUTF8(const char* text, int* count = nullptr);
// One code point encoded into the same shared buffer; out of range gives "".
const char* MakeUTF8(int codepoint, int* length = nullptr);

std::wstring WideString(const char* text);

bool myislower(int codepoint);
bool myisupper(int codepoint);

// The unaccented (or Latin-1) form of a character, for fonts that lack it.
int stripaccent(int codepoint);
// A look-alike replacement, for fonts that lack the character.
int getAlternative(int codepoint);
