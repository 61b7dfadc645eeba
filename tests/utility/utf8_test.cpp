#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "utility/utf8.h"

namespace
{

struct DecodeCase
{
	std::vector<uint8_t> bytes; // zero-terminated by the test
	int codepoint;
	int length;
};

TEST(Utf8, DecodeAcceptsOnlyStrictSequences)
{
	const DecodeCase cases[] = {
		{ { 0x41 }, 0x41, 1 },
		{ { 0xC3, 0xA9 }, 0xE9, 2 },
		{ { 0xDF, 0xBF }, 0x7FF, 2 },
		{ { 0xE2, 0x82, 0xAC }, 0x20AC, 3 },
		{ { 0xEF, 0xBF, 0xBF }, 0xFFFF, 3 },
		{ { 0xF0, 0x9F, 0x98, 0x80 }, 0x1F600, 4 },
		{ { 0xF4, 0x8F, 0xBF, 0xBF }, 0x10FFFF, 4 },
		// Overlong forms, surrogates and code points past U+10FFFF.
		{ { 0xC0, 0x80 }, -1, 1 },
		{ { 0xC1, 0xBF }, -1, 1 },
		{ { 0xE0, 0x9F, 0xBF }, -1, 1 },
		{ { 0xED, 0xA0, 0x80 }, -1, 1 },
		{ { 0xF0, 0x8F, 0xBF, 0xBF }, -1, 1 },
		{ { 0xF4, 0x90, 0x80, 0x80 }, -1, 1 },
		// Broken sequences: missing or wrong continuation bytes, bad leads.
		{ { 0xF0, 0x9F, 0x98, 0x41 }, -1, 1 },
		{ { 0xC3, 0x41 }, -1, 1 },
		{ { 0xE2, 0x82 }, -1, 1 },
		{ { 0xF0, 0x9F }, -1, 1 },
		{ { 0x80, 0x80 }, -1, 1 },
		{ { 0xF8, 0x88, 0x80, 0x80 }, -1, 1 },
		{ { 0xFF }, -1, 1 },
	};
	for (const DecodeCase& c : cases)
	{
		std::vector<uint8_t> text = c.bytes;
		text.push_back(0);
		int length = 99;
		EXPECT_EQ(utf8_decode(text.data(), &length), c.codepoint) << "first byte " << int(c.bytes[0]);
		EXPECT_EQ(length, c.length) << "first byte " << int(c.bytes[0]);
	}
}

TEST(Utf8, EncodeWritesShortestFormAndRejectsOutOfRange)
{
	struct Case { int codepoint; std::vector<uint8_t> bytes; };
	const Case cases[] = {
		{ 0, { 0x00 } },
		{ 0x7F, { 0x7F } },
		{ 0x80, { 0xC2, 0x80 } },
		{ 0x7FF, { 0xDF, 0xBF } },
		{ 0x800, { 0xE0, 0xA0, 0x80 } },
		{ 0xD800, { 0xED, 0xA0, 0x80 } },
		{ 0xFFFF, { 0xEF, 0xBF, 0xBF } },
		{ 0x10000, { 0xF0, 0x90, 0x80, 0x80 } },
		{ 0x10FFFF, { 0xF4, 0x8F, 0xBF, 0xBF } },
	};
	for (const Case& c : cases)
	{
		uint8_t out[4] = {};
		int length = 0;
		ASSERT_EQ(utf8_encode(c.codepoint, out, &length), 0);
		EXPECT_EQ(std::vector<uint8_t>(out, out + length), c.bytes) << c.codepoint;
	}
	for (int bad : { -1, 0x110000 })
	{
		uint8_t out[4] = { 0xAA, 0xAA, 0xAA, 0xAA };
		int length = 7;
		EXPECT_EQ(utf8_encode(bad, out, &length), -1);
		EXPECT_EQ(length, 7);
		EXPECT_EQ(out[0], 0xAA);
	}
}

TEST(Utf8, GetCharFromStringReadsLegacyBytesAsCharacters)
{
	struct Case { std::vector<uint8_t> bytes; int codepoint; int advance; };
	const Case cases[] = {
		{ { 0x80 }, 0x20AC, 1 },          // Windows-1252 euro sign
		{ { 0x9F }, 0x178, 1 },
		{ { 0x81 }, 0x81, 1 },            // unassigned there: itself
		{ { 0xA9 }, 0xA9, 1 },            // Latin-1
		{ { 0xE9, 0x20 }, 0xE9, 1 },      // lead byte without continuation
		{ { 0xC3, 0xA9 }, 0xE9, 2 },
		{ { 0xF0, 0x9F, 0x98, 0x80 }, 0x1F600, 4 },
		{ { 0xFF }, 0xFF, 1 },
		{ {}, 0, 1 },
	};
	for (const Case& c : cases)
	{
		std::vector<uint8_t> text = c.bytes;
		text.push_back(0);
		const uint8_t* p = text.data();
		EXPECT_EQ(GetCharFromString(p), c.codepoint);
		EXPECT_EQ(p - text.data(), c.advance);
	}
}

TEST(Utf8, MakeUTF8CleansTextAndCountsCharacters)
{
	int count = -1;
	const std::string out = MakeUTF8("caf\xE9", &count);
	EXPECT_EQ(out, "caf\xC3\xA9");
	EXPECT_EQ(count, 4);

	EXPECT_EQ(std::string(MakeUTF8("\x80\xC3\xA9z", &count)), "\xE2\x82\xAC\xC3\xA9z");
	EXPECT_EQ(count, 3);

	EXPECT_EQ(std::string(MakeUTF8("", &count)), "");
	EXPECT_EQ(count, 0);

	// Long enough to grow the shared buffer well past its first size.
	const std::string longText(5000, '\xE9');
	EXPECT_EQ(std::string(MakeUTF8(longText.c_str(), &count)).size(), 10000u);
	EXPECT_EQ(count, 5000);
}

TEST(Utf8, MakeUTF8OfACodePoint)
{
	struct Case { int codepoint; const char* text; int length; };
	const Case cases[] = {
		{ 'A', "A", 1 },
		{ 0xE9, "\xC3\xA9", 2 },
		{ 0x1F600, "\xF0\x9F\x98\x80", 4 },
		{ 0x110000, "", 0 },
		{ -1, "", 0 },
	};
	for (const Case& c : cases)
	{
		int length = -1;
		EXPECT_EQ(std::string(MakeUTF8(c.codepoint, &length)), c.text) << c.codepoint;
		EXPECT_EQ(length, c.length) << c.codepoint;
	}
}

TEST(Utf8, WideStringDecodesLeniently)
{
	EXPECT_EQ(WideString(nullptr), L"");
	EXPECT_EQ(WideString("a\xC3\xA9\x80\xE9"), std::wstring({ L'a', wchar_t(0xE9), wchar_t(0x20AC), wchar_t(0xE9) }));
}

TEST(CaseTables, MapPairsAndSpecialCases)
{
	struct Case { int codepoint, upper, lower; };
	const Case cases[] = {
		{ 'a', 'A', 'a' },
		{ 'A', 'A', 'a' },
		{ '1', '1', '1' },
		{ 0xE9, 0xC9, 0xE9 },
		{ 0xDF, 0x1E9E, 0xDF },      // sharp s and its capital
		{ 0x1E9E, 0x1E9E, 0xDF },
		{ 0x3C2, 0x3A3, 0x3C2 },     // final sigma raises, capital sigma lowers to plain sigma
		{ 0x3A3, 0x3A3, 0x3C3 },
		{ 0x131, 'I', 0x131 },       // dotless i
		{ 'I', 'I', 'i' },
		{ 0x130, 0x130, 'i' },       // capital I with dot
		{ 0x450, 0x450, 0x450 },     // left out on purpose
		{ 0x400, 0x400, 0x400 },
		{ 0x289, 0x289, 0x289 },
		{ 0x430, 0x410, 0x430 },     // Cyrillic a
		{ 0x1F80, 0x1F88, 0x1F80 },  // iota subscript
		{ 0x1F88, 0x1F88, 0x1F80 },
		{ 0x258, 0x18E, 0x258 },
		{ 0x18E, 0x18E, 0x258 },
		{ 0x10D0, 0x1C90, 0x10D0 },  // Georgian
		{ 0xFF41, 0xFF21, 0xFF41 },  // full-width a
		{ 0x2D2D, 0x10CD, 0x2D2D },
	};
	for (const Case& c : cases)
	{
		EXPECT_EQ(ToUpperTable[c.codepoint], c.upper) << std::hex << c.codepoint;
		EXPECT_EQ(ToLowerTable[c.codepoint], c.lower) << std::hex << c.codepoint;
	}
}

TEST(CaseTables, PairListAndFlags)
{
	int pairs = 0;
	for (const CasePair* pair = CasePairs; pair->lower != 0 || pair->upper != 0; pair++)
	{
		pairs++;
		// Every listed pair is a flagged lower/upper letter.
		EXPECT_TRUE(myislower(pair->lower)) << std::hex << pair->lower;
		EXPECT_TRUE(myisupper(pair->upper)) << std::hex << pair->upper;
	}
	EXPECT_EQ(pairs, 714);

	EXPECT_TRUE(myislower(0x3C2));
	EXPECT_TRUE(myislower(0x131));
	EXPECT_TRUE(myisupper(0x130));
	EXPECT_FALSE(myislower('A'));
	EXPECT_FALSE(myisupper('a'));
	EXPECT_FALSE(myislower('1'));
	EXPECT_FALSE(myislower(0x450));
	EXPECT_FALSE(myislower(0x1F600));
	EXPECT_FALSE(myisupper(-5));
}

TEST(Win1252, TableCoversThe32Positions)
{
	EXPECT_EQ(Win1252Table[0], 0x20AC);
	EXPECT_EQ(Win1252Table[0x9F - 0x80], 0x178);
	for (int unassigned : { 0x81, 0x8D, 0x8F, 0x90, 0x9D })
	{
		EXPECT_EQ(Win1252Table[unassigned - 0x80], unassigned);
	}
}

TEST(CharacterSubstitution, StripAccent)
{
	struct Case { int codepoint, result; };
	const Case cases[] = {
		{ 'x', 'x' },
		{ '{', '{' },            // below the accented range: untouched
		{ 0xE9, 'e' },           // é
		{ 0xE7, 'c' },           // ç
		{ 0xC5, 'A' },
		{ 0xD8, 'O' },
		{ 0xFE, 'p' },
		{ 0xFF, 'y' },
		{ 138, 'S' },
		{ 171, '"' },
		{ 0xC6, 0xC6 },          // Æ stays
		{ 0xD7, 0xD7 },          // ×
		{ 0x150, 0xD6 },         // Ő
		{ 0x171, 0xFC },         // ű
		{ 0x149, 'n' },          // ŉ
		{ 0x17F, 's' },
		{ 0x100, 'A' },
		{ 0x138, 'k' },
		{ 0x1FC, 0xC6 },         // Ǽ
		{ 0x20F, 0xF4 },         // ȏ
		{ 0x217, 0xFB },         // ȗ
		{ 0x218, 0x15E },        // beyond the rows: look-alike
		{ 0x410, 'A' },
		{ 0x4E9, 0x4E9 },
	};
	for (const Case& c : cases)
	{
		EXPECT_EQ(stripaccent(c.codepoint), c.result) << std::hex << c.codepoint;
	}
}

TEST(CharacterSubstitution, GetAlternative)
{
	struct Case { int codepoint, result; };
	const Case cases[] = {
		{ 0x410, 'A' },      // Cyrillic А
		{ '{', '(' },
		{ '}', ')' },
		{ 'x', 'x' },
		{ 0x17F, 's' },
		{ 0x21B, 0x163 },
		{ 0x386, 0x391 },    // Ά → Α, one step only
		{ 0x391, 'A' },
		{ 0x3C2, 0x3C3 },
		{ 0x3AB, 0x178 },
		{ 0x393, 0x413 },
		{ 0x41D, 'H' },
		{ 0x458, 'j' },
		{ 0x451, 0xEB },
		{ 0x436, 0x436 },
	};
	for (const Case& c : cases)
	{
		EXPECT_EQ(getAlternative(c.codepoint), c.result) << std::hex << c.codepoint;
	}
}

}
