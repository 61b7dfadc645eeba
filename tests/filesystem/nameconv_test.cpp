#include "filesystem/name_conversion.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>
#include <utf8proc.h>

namespace
{

std::string Normalized(const char* text)
{
	std::unique_ptr<char, decltype(&std::free)> result(FileSys::tolower_normalize(text), &std::free);
	return result ? std::string(result.get()) : std::string("<null>");
}

std::string OutputText(const std::vector<char>& out)
{
	return std::string(out.begin(), out.end());
}

TEST(NameConversion, ToLowerNormalizeFoldsCaseAndComposes)
{
	struct Case
	{
		const char* input;
		std::string expected;
	};
	const Case cases[] = {
		{"A\xCC\x8A", "\xC3\xA5"},                  // A + combining ring above -> å
		{"\xC3\x85", "\xC3\xA5"},                   // precomposed Å
		{"e\xCC\x81t\xC3\xA9", "\xC3\xA9t\xC3\xA9"}, // decomposed and composed é agree
		{"MAPS/E1M1.WAD", "maps/e1m1.wad"},
		{"Stra\xC3\x9F" "e", "strasse"},            // sharp s folds to ss
		{"\xCE\xA3\xCE\x9F\xCE\xA6", "\xCF\x83\xCE\xBF\xCF\x86"},
		{"", ""},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.input);
		EXPECT_EQ(Normalized(c.input), c.expected);
	}
}

TEST(NameConversion, ToLowerNormalizeRejectsInvalidUtf8)
{
	const char* cases[] = {"\xFF", "abc\xC3", "\xC0\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\x80sound"};
	for (const char* input : cases)
	{
		SCOPED_TRACE(input);
		EXPECT_EQ(FileSys::tolower_normalize(input), nullptr);
	}
	EXPECT_EQ(FileSys::tolower_normalize(nullptr), nullptr);
}

TEST(NameConversion, UnicodeValidate)
{
	struct Case
	{
		const char* input;
		bool valid;
	};
	const Case cases[] = {
		{"", true},
		{"textures/wall.png", true},
		{"caf\xC3\xA9", true},
		{"\xE2\x82\xAC", true},
		{"\xF0\x9F\x98\x80", true},
		{"\x80", false},
		{"caf\xC3", false},         // cut short by the end
		{"\xE2\x82", false},
		{"\xE2\x82" "A", false},
		{"\xC0\xAF", false},        // overlong
		{"\xED\xA0\x80", false},    // surrogate
		{"ok\xFFok", false},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.input);
		EXPECT_EQ(FileSys::unicode_validate(c.input), c.valid);
	}
}

TEST(NameConversion, Ibm437ToUtf8)
{
	struct Case
	{
		const char* input;
		std::string expected;
	};
	const Case cases[] = {
		{"", std::string(1, '\0')},
		{"README.TXT", std::string("README.TXT") + '\0'},
		{"\x81", std::string("\xC3\xBC") + '\0'},
		{"\x80\x9E\xE1", std::string("\xC3\x87\xE2\x82\xA7\xC3\x9F") + '\0'},
		{"\xB0\xC5\xDB", std::string("\xE2\x96\x91\xE2\x94\xBC\xE2\x96\x88") + '\0'},
		{"\xFF", std::string("\xC2\xA0") + '\0'},
	};
	std::vector<char> out{'s', 't', 'a', 'l', 'e'};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.input);
		FileSys::ibm437_to_utf8(c.input, out);
		EXPECT_EQ(OutputText(out), c.expected);
	}
}

TEST(NameConversion, Ibm437UpperHalfIsOneDistinctCharacterPerByte)
{
	std::set<utf8proc_int32_t> seen;
	for (int byte = 0x80; byte <= 0xFF; byte++)
	{
		SCOPED_TRACE(byte);
		char input[2] = {char(byte), 0};
		std::vector<char> out;
		FileSys::ibm437_to_utf8(input, out);
		ASSERT_GE(out.size(), 3u);
		ASSERT_EQ(out.back(), '\0');
		utf8proc_int32_t codePoint = -1;
		utf8proc_ssize_t length = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(out.data()),
			utf8proc_ssize_t(out.size() - 1), &codePoint);
		EXPECT_EQ(length, utf8proc_ssize_t(out.size() - 1));
		EXPECT_GE(codePoint, 0xA0);
		seen.insert(codePoint);
	}
	EXPECT_EQ(seen.size(), 128u);
}

TEST(NameConversion, Utf16ToUtf8)
{
	struct Case
	{
		const char* name;
		std::vector<uint16_t> units;
		std::string expected;
	};
	const Case cases[] = {
		{"empty", {}, ""},
		{"ascii", {'a', 'B'}, "aB"},
		{"bmp", {0x00E9, 0x20AC}, "\xC3\xA9\xE2\x82\xAC"},
		{"surrogate pair", {0xD83D, 0xDE00}, "\xF0\x9F\x98\x80"},
		{"high then letter", {0xD83D, 0x0041}, "\xEF\xBF\xBD" "A"},
		{"high at end", {'x', 0xD83D}, "x\xEF\xBF\xBD"},
		{"lone low", {0xDE00, 'A'}, "\xEF\xBF\xBD" "A"},
		{"high then pair", {0xD83D, 0xD83D, 0xDE00}, "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
		{"stops at zero", {'A', 0, 'B'}, "A"},
	};
	std::vector<char> out{'o', 'l', 'd'};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		std::vector<uint16_t> units = c.units;
		units.push_back(0);
		FileSys::utf16_to_utf8(units.data(), out);
		EXPECT_EQ(OutputText(out), c.expected + '\0');
	}
}

TEST(NameConversion, ExtractBaseName)
{
	struct Case
	{
		const char* path;
		bool withExtension;
		std::string expected;
	};
	const Case cases[] = {
		{"dir/file.wad", true, "file.wad"},
		{"dir/file.wad", false, "file"},
		{"dir\\sub.x/file", false, "file"},
		{"a\\b\\mod.pk3", false, "mod"},
		{"name/", true, "name/"},
		{"name/", false, "name/"},
		{"dir/name/", true, "name/"},
		{"archive.tar.gz", false, "archive.tar"},
		{"dir/.cfg", false, ""},
		{"/", true, "/"},
		{"", true, ""},
		{nullptr, false, ""},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.path ? c.path : "<null>");
		EXPECT_EQ(FileSys::ExtractBaseName(c.path, c.withExtension), c.expected);
	}
}

TEST(NameConversion, StrReplace)
{
	struct Case
	{
		std::string text;
		const char* from;
		const char* to;
		std::string expected;
	};
	const Case cases[] = {
		{"aaa", "a", "aa", "aaaaaa"},
		{"aaaa", "aa", "a", "aa"},
		{"a.b.c", ".", "/", "a/b/c"},
		{"abab", "ab", "", ""},
		{"abc", "", "x", "abc"},
		{"xyz", "q", "r", "xyz"},
		{"", "a", "b", ""},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.text + " / " + c.from);
		std::string text = c.text;
		FileSys::strReplace(text, c.from, c.to);
		EXPECT_EQ(text, c.expected);
	}
}

}
