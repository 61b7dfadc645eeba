#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "utility/fstring.h"
#include "utility/tarray.h"
#include "support/fstring_text.h"

namespace
{

using testsupport::Text;

std::vector<std::string> TokenTexts(const TArray<FString>& tokens)
{
	std::vector<std::string> result;
	for (const FString& token : tokens)
	{
		result.push_back(Text(token));
	}
	return result;
}

TEST(FStringText, IndexOf)
{
	const FString abc("abcabc");
	struct Case { const char* sub; long start; long expected; };
	const Case cases[] = {
		{ "b", 0, 1 },
		{ "b", 2, 4 },
		{ "bc", 5, -1 },
		{ "c", 6, -1 },
		{ "x", 0, -1 },
		{ "", 0, 0 },
		{ "a", -3, 0 },      // a negative start searches from the beginning
		{ "c", -1000, 2 },
	};
	for (const Case& c : cases)
	{
		EXPECT_EQ(abc.IndexOf(c.sub, c.start), c.expected) << c.sub << " from " << c.start;
		EXPECT_EQ(abc.IndexOf(FString(c.sub), c.start), c.expected) << c.sub << " from " << c.start;
	}
	EXPECT_EQ(FString("abc").IndexOf("b", 3), -1);
	EXPECT_EQ(FString().IndexOf("", 0), 0);
	EXPECT_EQ(FString().IndexOf("", 1), -1);
	EXPECT_EQ(abc.IndexOf('c', 3), 5);
	EXPECT_EQ(abc.IndexOf('c', -2), 2);
	EXPECT_EQ(abc.IndexOf('z'), -1);
	EXPECT_EQ(abc.IndexOfAny("xc"), 2);
	EXPECT_EQ(abc.IndexOfAny(FString("cb"), 3), 4);
	EXPECT_EQ(abc.IndexOfAny("cb", 6), -1);
	EXPECT_EQ(abc.IndexOfAny("xyz"), -1);
	EXPECT_EQ(abc.IndexOfAny("a", -1), 0);
}

TEST(FStringText, LastIndexOf)
{
	const FString abc("abcabc");
	EXPECT_EQ(abc.LastIndexOf('a'), 3);
	EXPECT_EQ(abc.LastIndexOf('a', 3), 0);
	EXPECT_EQ(abc.LastIndexOf('a', 100), 3);
	EXPECT_EQ(abc.LastIndexOf('z'), -1);
	EXPECT_EQ(abc.LastIndexOfAny("ab"), 4);
	EXPECT_EQ(abc.LastIndexOfAny(FString("ab"), 4), 3);
	EXPECT_EQ(abc.LastIndexOfAny("c", 2), -1);

	struct Case { const char* sub; long end; long expected; };
	const Case cases[] = {
		{ "bc", 100, 4 },
		{ "bc", 4, 4 },
		{ "bc", 3, 1 },
		{ "bc", 0, -1 },
		{ "abcabc", 0, 0 },
		{ "abcabcd", 100, -1 },
		{ "", 2, 2 },
	};
	for (const Case& c : cases)
	{
		EXPECT_EQ(abc.LastIndexOf(c.sub, c.end), c.expected) << c.sub << " end " << c.end;
		EXPECT_EQ(abc.LastIndexOf(FString(c.sub), c.end), c.expected) << c.sub << " end " << c.end;
	}
	EXPECT_EQ(abc.LastIndexOf("bc"), 4);
	EXPECT_EQ(abc.LastIndexOf(FString("bc")), 4);
	EXPECT_EQ(abc.LastIndexOf(""), 6);
	EXPECT_EQ(abc.LastIndexOf("bcx", 100, 2), 4);
}

TEST(FStringText, LastIndexOfBrokenReturnsTheLastByteOfTheMatch)
{
	const FString abc("abcabc");
	struct Case { const char* sub; long end; long expected; };
	const Case cases[] = {
		{ "bc", 10, 5 },
		{ "bc", 5, 2 },
		{ "c", 10, 5 },
		{ "a", 3, 0 },
		{ "bc", -1, 5 },   // a negative end counts as past the end
		{ "", 4, 3 },
		{ "", 0, -1 },
		{ "zz", 10, -1 },
	};
	for (const Case& c : cases)
	{
		EXPECT_EQ(abc.LastIndexOfBroken(FString(c.sub), c.end), c.expected) << c.sub << " end " << c.end;
	}
}

TEST(FStringText, Characters)
{
	FString text;
	for (int codepoint : { int('a'), 0xE9, 0x20AC, 0x1F600, 0, -1, 0x110000 })
	{
		text.AppendCharacter(codepoint);
	}
	EXPECT_EQ(Text(text), "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
	EXPECT_EQ(text.CharacterCount(), 4);

	std::vector<int> decoded;
	for (int index = 0; index < int(text.Len());)
	{
		decoded.push_back(text.GetNextCharacter(index));
	}
	EXPECT_EQ(decoded, (std::vector<int>{ 'a', 0xE9, 0x20AC, 0x1F600 }));

	int index = int(text.Len());
	EXPECT_EQ(text.GetNextCharacter(index), 0);
	EXPECT_EQ(index, int(text.Len()));

	// Undecodable bytes count as one character each.
	EXPECT_EQ(FString("\xE9\x80\xC3").CharacterCount(), 3);
}

TEST(FStringText, CaseMapping)
{
	FString ascii("Hello \xC3\xA9 World");
	FString shared = ascii;
	ascii.ToUpper();
	EXPECT_EQ(Text(ascii), "HELLO \xC3\xA9 WORLD");
	EXPECT_EQ(Text(shared), "Hello \xC3\xA9 World");
	ascii.ToLower();
	EXPECT_EQ(Text(ascii), "hello \xC3\xA9 world");

	const FString mixed("stra\xC3\x9F" "e \xC3\xA9\xCF\x82 \xD0\x96");
	EXPECT_EQ(Text(mixed.MakeUpper()), "STRA\xE1\xBA\x9E" "E \xC3\x89\xCE\xA3 \xD0\x96");
	EXPECT_EQ(Text(mixed.MakeLower()), "stra\xC3\x9F" "e \xC3\xA9\xCF\x82 \xD0\xB6");
	EXPECT_EQ(Text(mixed), "stra\xC3\x9F" "e \xC3\xA9\xCF\x82 \xD0\x96");
	// Legacy bytes come out as clean UTF-8.
	EXPECT_EQ(Text(FString("\x80" "a").MakeUpper()), "\xE2\x82\xAC" "A");
	EXPECT_EQ(Text(FString("\xF0\x9F\x98\x80").MakeLower()), "\xF0\x9F\x98\x80");
	EXPECT_TRUE(FString().MakeUpper().IsEmpty());
}

TEST(FStringText, Stripping)
{
	struct Case { const char* text; const char* left; const char* right; const char* both; };
	const Case cases[] = {
		{ "  ab  ", "ab  ", "  ab", "ab" },
		{ "\t\n\v\f\r ab \r\n", "ab \r\n", "\t\n\v\f\r ab", "ab" },
		{ "ab", "ab", "ab", "ab" },
		{ "  ", "", "", "" },
		{ " ", "", "", "" },
		{ "", "", "", "" },
		{ "\xA0x\xA0", "\xA0x\xA0", "\xA0x\xA0", "\xA0x\xA0" }, // high bytes are not white space
		{ " a b ", "a b ", " a b", "a b" },
	};
	for (const Case& c : cases)
	{
		FString left(c.text), right(c.text), both(c.text);
		const FString keep(c.text);
		FString sharedLeft = left;
		left.StripLeft();
		right.StripRight();
		both.StripLeftRight();
		EXPECT_EQ(Text(left), c.left) << '"' << c.text << '"';
		EXPECT_EQ(Text(right), c.right) << '"' << c.text << '"';
		EXPECT_EQ(Text(both), c.both) << '"' << c.text << '"';
		EXPECT_EQ(Text(sharedLeft), c.text) << "a copy sharing the block stays as it was";
		EXPECT_EQ(Text(keep), c.text);
	}

	FString set("xxabxyx");
	FString copy = set;
	set.StripLeft("x");
	EXPECT_EQ(Text(set), "abxyx");
	set.StripRight(FString("xy"));
	EXPECT_EQ(Text(set), "ab");
	copy.StripLeftRight("xa");
	EXPECT_EQ(Text(copy), "bxy");
	FString allSet("xyx");
	allSet.StripRight("xy");
	EXPECT_EQ(Text(allSet), "");
	FString allSetBoth("xyx");
	allSetBoth.StripLeftRight(FString("yx"));
	EXPECT_TRUE(allSetBoth.IsEmpty());
}

TEST(FStringText, StripRightKeepsALockedBlockInPlace)
{
	FString text("abc   ");
	char* locked = text.LockBuffer();
	text.StripRight();
	EXPECT_EQ(text.GetChars(), locked);
	EXPECT_EQ(Text(text), "abc");
	text.UnlockBuffer();
	EXPECT_EQ(Text(text), "abc");
}

TEST(FStringText, ReplaceStripAndMergeCharacters)
{
	FString text("a.b.c");
	FString shared = text;
	text.ReplaceChars('.', '/');
	EXPECT_EQ(Text(text), "a/b/c");
	EXPECT_EQ(Text(shared), "a.b.c");
	text.ReplaceChars('\0', 'x');
	EXPECT_EQ(Text(text), "a/b/c");
	text.ReplaceChars("ac", '_');
	EXPECT_EQ(Text(text), "_/b/_");
	text.ReplaceChars(static_cast<const char*>(nullptr), 'q');
	text.ReplaceChars("", 'q');
	EXPECT_EQ(Text(text), "_/b/_");

	FString strip("a-b-c--");
	strip.StripChars('-');
	EXPECT_EQ(Text(strip), "abc");
	strip.StripChars("ac");
	EXPECT_EQ(Text(strip), "b");
	strip.StripChars("b");
	EXPECT_TRUE(strip.IsEmpty());
	strip = "keep";
	strip.StripChars('\0');
	strip.StripChars("");
	strip.StripChars(static_cast<const char*>(nullptr));
	EXPECT_EQ(Text(strip), "keep");

	struct MergeCase { const char* text; const char* set; char with; const char* expected; };
	const MergeCase merges[] = {
		{ "a   b", " ", ' ', "a b" },
		{ "a  b ", " ", '_', "a_b_" },
		{ "a b", " ", '_', "a_b" },
		{ " \t a\t", " \t", '-', "-a-" },
		{ "abc", " ", '_', "abc" },
		{ "", " ", '_', "" },
	};
	for (const MergeCase& c : merges)
	{
		FString merged(c.text);
		merged.MergeChars(c.set, c.with);
		EXPECT_EQ(Text(merged), c.expected) << '"' << c.text << '"';
	}
	FString single("a   b  ");
	single.MergeChars(' ');
	EXPECT_EQ(Text(single), "a b ");
	FString replaced("x..y.");
	replaced.MergeChars('.', ',');
	EXPECT_EQ(Text(replaced), "x,y,");
}

TEST(FStringText, Substitute)
{
	struct Case { const char* text; const char* from; const char* to; const char* expected; };
	const Case cases[] = {
		{ "aaa", "a", "aa", "aaaaaa" },    // inserted text is not rescanned
		{ "aaaa", "aa", "a", "aa" },
		{ "hello world", "o", "0", "hell0 w0rld" },
		{ "abcabc", "bc", "", "aa" },
		{ "abc", "abc", "", "" },
		{ "abc", "x", "y", "abc" },
		{ "abc", "", "y", "abc" },
		{ "$a$b", "$", "${x}", "${x}a${x}b" },
		{ "", "a", "b", "" },
	};
	for (const Case& c : cases)
	{
		FString text(c.text);
		const FString shared = text;
		text.Substitute(c.from, c.to);
		EXPECT_EQ(Text(text), c.expected) << c.text << ": " << c.from << " -> " << c.to;
		EXPECT_EQ(Text(shared), c.text);

		FString viaStrings(c.text);
		viaStrings.Substitute(FString(c.from), FString(c.to));
		EXPECT_EQ(Text(viaStrings), c.expected);
	}
	FString withNull("abc");
	withNull.Substitute("b", static_cast<const char*>(nullptr));
	EXPECT_EQ(Text(withNull), "abc");

	// Arguments that point into the string itself.
	FString self("abab");
	self.Substitute(self.GetChars() + 2, self.GetChars(), 1, 2);
	EXPECT_EQ(Text(self), "abbabb");
	FString whole("xy");
	whole.Substitute(whole, FString("z"));
	EXPECT_EQ(Text(whole), "z");

	// Every character a match (BM_FStringSubstituteEveryCharacter times it).
	FString many(std::string(4096, 'a').c_str());
	many.Substitute("a", "bc");
	std::string expected;
	for (int i = 0; i < 4096; ++i)
	{
		expected += "bc";
	}
	EXPECT_EQ(Text(many), expected);

	// The search ends at the first zero byte, as it always did.
	FString stopped("ab");
	stopped += '\0';
	stopped += "ab";
	stopped.Substitute("b", "c");
	EXPECT_EQ(std::string(stopped.GetChars(), stopped.Len()), std::string("ac\0ab", 5));
}

TEST(FStringText, IsInt)
{
	struct Case { const char* text; bool expected; };
	const Case cases[] = {
		{ "0", true }, { "00", true }, { "0x1f", true }, { "0X1F", true }, { "-7", true },
		{ " 12 ", true }, { "-017", true }, { "+5", true }, { "\t99\n", true }, { "123456789", true },
		{ "", false }, { " 0", false }, { "0 ", false }, { "-0", false }, { "08", false },
		{ "0x", false }, { "1.0", false }, { "   ", false }, { "-", false }, { "- 5", false },
		{ "12a", false }, { "1 2", false }, { "0x1g", false }, { "abc", false },
	};
	for (const Case& c : cases)
	{
		EXPECT_EQ(FString(c.text).IsInt(), c.expected) << '"' << c.text << '"';
	}
}

TEST(FStringText, IsFloatNeedsADigit)
{
	struct Case { const char* text; bool expected; };
	const Case cases[] = {
		{ "1", true }, { "1.5", true }, { ".5", true }, { "-.5", true }, { "1e", true },
		{ "1e+5", true }, { "1e+", true }, { "2d3", true }, { " 3.25E-2 ", true }, { "+0", true },
		{ "", false }, { "   ", false }, { "+", false }, { "-", false }, { "1.", false },
		{ ".", false }, { "e5", false }, { "0x10", false }, { "1.5x", false }, { "1 5", false },
		{ "-e", false },
	};
	for (const Case& c : cases)
	{
		EXPECT_EQ(FString(c.text).IsFloat(), c.expected) << '"' << c.text << '"';
	}
}

TEST(FStringText, NumberConversions)
{
	EXPECT_EQ(FString("42xyz").ToLong(), 42);
	EXPECT_EQ(FString("-0x10").ToLong(16), -16);
	EXPECT_EQ(FString("ff").ToULong(16), 255u);
	EXPECT_EQ(FString("18446744073709551615").ToULong(), UINT64_MAX);
	EXPECT_EQ(FString("junk").ToLong(), 0);
	EXPECT_DOUBLE_EQ(FString("2.5e1").ToDouble(), 25.0);
	EXPECT_DOUBLE_EQ(FString("").ToDouble(), 0.0);
}

TEST(FStringText, Split)
{
	using Vec = std::vector<std::string>;
	struct Case { const char* text; const char* delimiter; FString::EmptyTokenType mode; Vec expected; };
	const Case cases[] = {
		{ "a,,b,", ",", FString::SkipEmpty, { "a", "b" } },
		{ "a,,b,", ",", FString::KeepEmpty, { "a", "", "b", "" } },
		{ ",a", ",", FString::KeepEmpty, { "", "a" } },
		{ "a", ",", FString::KeepEmpty, { "a" } },
		{ "a::b::", "::", FString::KeepEmpty, { "a", "b", "" } },
		{ ",", ",", FString::SkipEmpty, {} },
		{ ",", ",", FString::KeepEmpty, { "", "" } },
		{ "", ",", FString::KeepEmpty, {} },
		{ "", ",", FString::SkipEmpty, {} },
		{ "a,b", "", FString::KeepEmpty, { "a,b" } },   // an empty delimiter does not split
	};
	for (const Case& c : cases)
	{
		const FString text(c.text);
		EXPECT_EQ(TokenTexts(text.Split(c.delimiter, c.mode)), c.expected) << '"' << c.text << '"';
		EXPECT_EQ(TokenTexts(text.Split(FString(c.delimiter), c.mode)), c.expected) << '"' << c.text << '"';
	}

	TArray<FString> appended;
	appended.Push("first");
	FString("x y").Split(appended, " ", FString::KeepEmpty);
	EXPECT_EQ(TokenTexts(appended), (Vec{ "first", "x", "y" }));
}

}
