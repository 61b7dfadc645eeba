// The four rule sets of the scanner: C-like token rules, state rules,
// classic string rules and C-like string rules.

#include <gtest/gtest.h>

#include "utility/engine_errors.h"
#include "scanner_test_support.h"

namespace
{

using Tokens = std::vector<ScannedToken>;
using Strings = std::vector<std::string>;

ScannerSetup Version(unsigned major, unsigned minor, unsigned revision)
{
	return [=](FScanner& sc) { sc.LanguageVersion = MakeVersion(major, minor, revision); };
}

const ScannerSetup StateOptions = [](FScanner& sc) { sc.StateOptionWords = true; };
const ScannerSetup CMode = [](FScanner& sc) { sc.SetCMode(true); };
const ScannerSetup StateMode = [](FScanner& sc) { sc.SetStateMode(true); };

struct TokenCase
{
	const char* name;
	std::string text;
	ScannerSetup setup;
	Tokens expected;
};

class CTokenRules : public testing::TestWithParam<TokenCase>
{
};

TEST_P(CTokenRules, ReadsTheExpectedTokens)
{
	const TokenCase& c = GetParam();
	EXPECT_EQ(ReadTokens(c.text, c.setup), c.expected);
}

const TokenCase CTokenCases[] = {
	{"KeywordsIgnoreCase", "BREAK Break break", {}, {{294, "BREAK"}, {294, "Break"}, {294, "break"}}},
	{"LongerWordsAreIdentifiers", "breakx break_ break1", {},
		{{257, "breakx"}, {257, "break_"}, {257, "break1"}}},
	{"KeywordPrefixIsIdentifier", "brea in int interface", {},
		{{257, "brea"}, {391, "in"}, {320, "int"}, {257, "interface"}}},
	{"FlagdefBefore37", "flagdef", Version(3, 6, 0), {{257, "flagdef"}}},
	{"FlagdefFrom37", "flagdef", Version(3, 7, 0), {{326, "flagdef"}}},
	{"UnsafeBefore4142", "unsafe", Version(4, 14, 1), {{257, "unsafe"}}},
	{"UnsafeFrom4142", "unsafe", Version(4, 14, 2), {{339, "unsafe"}}},
	{"ActionNeedsVersion1", "action", Version(0, 9, 9), {{257, "action"}}},
	{"ActionFromVersion1", "action", Version(1, 0, 0), {{293, "action"}}},
	{"UiFrom24", "ui version", Version(2, 4, 0), {{372, "ui"}, {400, "version"}}},
	{"NeverKeywords", "float32 instanceof include loop fail wait", Version(9, 0, 0),
		{{257, "float32"}, {257, "instanceof"}, {257, "include"}, {257, "loop"}, {257, "fail"}, {257, "wait"}}},
	{"BrightOnlyWithStateOptions", "bright", {}, {{257, "bright"}}},
	{"BrightWithStateOptions", "bright Fast", StateOptions, {{409, "bright"}, {404, "Fast"}}},
	{"SemicolonClearsStateOptions", "bright; bright", StateOptions, {{409, "bright"}, {';', ";"}, {257, "bright"}}},
	{"BraceClearsStateOptions", "light { light", StateOptions, {{405, "light"}, {'{', "{"}, {257, "light"}}},
	{"StaticConstIsTwoTokens", "static const", {}, {{352, "static"}, {296, "const"}}},
	{"Include", "#include", {}, {{381, "#include"}}},
	{"IncludeIgnoresCase", "#INCLUDE", {}, {{381, "#INCLUDE"}}},
	{"IncludeIsEightBytes", "#includex", {}, {{381, "#include"}, {257, "x"}}},
	{"HashThenInclude", "# include", {}, {{'#', "#"}, {257, "include"}}},
	{"RegionIsCaseSensitive", "#Region x", {}, {{'#', "#"}, {257, "Region"}, {257, "x"}}},
	{"RegionLinesAreSkipped", "#region x\na #endregion y\n#regionfoo\nb", {}, {{257, "a"}, {257, "b"}}},
	{"ShiftAssign", ">>>=", {}, {{268, ">>>="}}},
	{"LongestOperator", ">>>>", {}, {{279, ">>>"}, {'>', ">"}}},
	{"Ellipsis", "....", {}, {{266, "..."}, {'.', "."}}},
	{"EllipsisThenDotDot", ".....", {}, {{266, "..."}, {265, ".."}}},
	{"NotEqualThenAssign", "!==", {}, {{288, "!="}, {'=', "="}}},
	{"AssignThenGreater", "=>", {}, {{'=', "="}, {'>', ">"}}},
	{"Arrow", "->", {}, {{292, "->"}}},
	{"LessGreater", "<> <>=", {}, {{'<', "<"}, {'>', ">"}, {290, "<>="}}},
	{"ApproxEqual", "~== ~=", {}, {{289, "~=="}, {'~', "~"}, {'=', "="}}},
	{"EveryOperator", ":: .. >>= <<= += -= *= /= %= &= ^= |= >> << ++ -- && || <= >= == **", {},
		{{264, "::"}, {265, ".."}, {267, ">>="}, {269, "<<="}, {270, "+="}, {271, "-="}, {272, "*="},
			{273, "/="}, {274, "%="}, {275, "&="}, {276, "^="}, {277, "|="}, {278, ">>"}, {280, "<<"},
			{281, "++"}, {282, "--"}, {283, "&&"}, {284, "||"}, {285, "<="}, {286, ">="}, {287, "=="},
			{291, "**"}}},
	{"OneByteTokens", "; { } , : = ( ) [ ] . & ! ~ - + * / % < > ^ | ? # @", {},
		{{';', ";"}, {'{', "{"}, {'}', "}"}, {',', ","}, {':', ":"}, {'=', "="}, {'(', "("}, {')', ")"},
			{'[', "["}, {']', "]"}, {'.', "."}, {'&', "&"}, {'!', "!"}, {'~', "~"}, {'-', "-"}, {'+', "+"},
			{'*', "*"}, {'/', "/"}, {'%', "%"}, {'<', "<"}, {'>', ">"}, {'^', "^"}, {'|', "|"}, {'?', "?"},
			{'#', "#"}, {'@', "@"}}},
	{"FloatThenFraction", "1.5.5", {}, {{262, "1.5"}, {262, ".5"}}},
	{"HexPrefixAlone", "0x", {}, {{260, "0"}, {257, "x"}}},
	{"HexThenFraction", "0x1.5", {}, {{260, "0x1"}, {262, ".5"}}},
	{"HexForms", "0x1F 0X1f 012", {}, {{260, "0x1F"}, {260, "0X1f"}, {260, "012"}}},
	{"ExponentNeedsDigits", "1e", {}, {{260, "1"}, {257, "e"}}},
	{"SuffixNeedsPoint", "1f", {}, {{260, "1"}, {257, "f"}}},
	{"PointThenSuffix", "1.f", {}, {{262, "1.f"}}},
	{"FloatThenDotDot", "1...", {}, {{262, "1."}, {265, ".."}}},
	{"FloatForms", "1e5 1E+5f 1.5e-3 .5 .5e2F 3.", {},
		{{262, "1e5"}, {262, "1E+5f"}, {262, "1.5e-3"}, {262, ".5"}, {262, ".5e2F"}, {262, "3."}}},
	{"SignedExponentNeedsDigits", "1e+", {}, {{260, "1"}, {257, "e"}, {'+', "+"}}},
	// GetToken turns the constants with a "u" into unsigned constants.
	{"IntegerSuffixes", "1ul 1lu 1uu 1UL 0xFFul 1L", {},
		{{261, "1ul"}, {261, "1lu"}, {261, "1uu"}, {261, "1UL"}, {261, "0xFFul"}, {260, "1L"}}},
	{"AtMostTwoSuffixes", "1lll", {}, {{260, "1ll"}, {257, "l"}}},
	{"MinusIsItsOwnToken", "-1", {}, {{'-', "-"}, {260, "1"}}},
	{"CommentsDoNotNest", "/* a /* b */ c */", {}, {{257, "c"}, {'*', "*"}, {'/', "/"}}},
	{"LineComment", "a // b c\nd", {}, {{257, "a"}, {257, "d"}}},
	{"CommentBeatsOperator", "a/**/b//c", {}, {{257, "a"}, {257, "b"}}},
	{"DivideAssignIsNotComment", "a /= b", {}, {{257, "a"}, {273, "/="}, {257, "b"}}},
	{"NameConstant", "'Zombie Man'", {}, {{259, "Zombie Man"}}},
	{"EmptyNameConstant", "''", {}, {{259, ""}}},
	{"StringConstantKeepsEscapedQuote", "\"a\\\"b\" c", {}, {{258, "a\"b"}, {257, "c"}}},
	{"StringConstantConvertsEscapes", "\"x\\ty\\n\"", {}, {{258, "x\ty\n"}}},
	{"EmptyStringConstant", "\"\"", {}, {{258, ""}}},
	{"TextEndingInsideComment", "a /* b", {}, {{257, "a"}}},
	{"VerticalTabAndFormFeedAreBlank", "a\vb\fc\rd", {}, {{257, "a"}, {257, "b"}, {257, "c"}, {257, "d"}}},
};

INSTANTIATE_TEST_SUITE_P(Scanner, CTokenRules, testing::ValuesIn(CTokenCases),
	[](const testing::TestParamInfo<TokenCase>& info) { return std::string(info.param.name); });

TEST(ScannerTokenRules, DefinitionTextWithLines)
{
	FScanner sc;
	sc.OpenString("test", "actor Foo : Bar 123 {\nx = 1.5e3; // comment\n\"str\\\"ing\" }");
	struct Expected
	{
		int kind;
		const char* text;
		int line;
	};
	const Expected expected[] = {
		{257, "actor", 1}, {257, "Foo", 1}, {':', ":", 1}, {257, "Bar", 1}, {260, "123", 1}, {'{', "{", 1},
		{257, "x", 2}, {'=', "=", 2}, {262, "1.5e3", 2}, {';', ";", 2}, {258, "str\"ing", 3}, {'}', "}", 3},
	};
	for (const Expected& e : expected)
	{
		ASSERT_TRUE(sc.GetToken()) << e.text;
		EXPECT_EQ(sc.TokenKind, e.kind) << e.text;
		EXPECT_STREQ(sc.TokenText, e.text);
		EXPECT_EQ(sc.Line, e.line) << e.text;
	}
	EXPECT_EQ(sc.Number, 123);
	EXPECT_DOUBLE_EQ(sc.Float, 1500.0);
	EXPECT_FALSE(sc.GetToken());
}

TEST(ScannerTokenRules, StringConstantAcrossLinesCountsLinesButNotCrossed)
{
	FScanner sc;
	sc.OpenString("test", "\"a\nb\" c");
	ASSERT_TRUE(sc.GetToken());
	EXPECT_EQ(sc.TokenKind, TK_StringConst);
	EXPECT_STREQ(sc.TokenText, "a\nb");
	EXPECT_EQ(sc.Line, 2);
	EXPECT_FALSE(sc.Crossed);

	sc.OpenString("test", "\"a\nb\" c");
	ASSERT_TRUE(sc.GetString());
	EXPECT_STREQ(sc.TokenText, "a\nb");
	EXPECT_EQ(sc.Line, 2);
	EXPECT_TRUE(sc.Crossed);
}

TEST(ScannerTokenRules, CrossedIsSetByLineBreaksBeforeTheToken)
{
	FScanner sc;
	sc.OpenString("test", "a b\nc /* x\n */ d");
	ASSERT_TRUE(sc.GetToken());
	EXPECT_FALSE(sc.Crossed);
	ASSERT_TRUE(sc.GetToken());
	EXPECT_FALSE(sc.Crossed);
	ASSERT_TRUE(sc.GetToken());
	EXPECT_TRUE(sc.Crossed);
	ASSERT_TRUE(sc.GetToken());
	EXPECT_TRUE(sc.Crossed);
	EXPECT_EQ(sc.Line, 3);
}

TEST(ScannerTokenRules, UnexpectedCharactersAreReportedAndSkipped)
{
	PrintCapture capture;
	Tokens tokens = ReadTokens("a $ \\ ` \x01 \x7f \xc3 b 'x\nc",
		[](FScanner& sc) { sc.SetNoFatalErrors(true); });
	EXPECT_EQ(tokens, (Tokens{{257, "a"}, {257, "b"}, {257, "x"}, {257, "c"}}));
	for (const char* part : {"(ASCII 36)", "(ASCII 92)", "(ASCII 96)", "(ASCII 1)", "(ASCII 127)", "(ASCII -61)",
			 "(ASCII 39)"})
	{
		EXPECT_NE(capture.text.find(part), std::string::npos) << part;
	}
	EXPECT_NE(capture.text.find("\x1cGUnexpected character: $ (ASCII 36)\n\n"), std::string::npos);
}

TEST(ScannerTokenRules, UnexpectedCharacterThrowsWithoutNoFatalErrors)
{
	FScanner sc;
	sc.OpenString("test", "a\n$ b");
	ASSERT_TRUE(sc.GetToken());
	try
	{
		sc.GetToken();
		FAIL() << "no error raised";
	}
	catch (const CRecoverableError& error)
	{
		EXPECT_STREQ(error.GetMessage(), "Script error, \"test\" line 2:\nUnexpected character: $ (ASCII 36)\n\n");
	}
	// The scanner stays usable past the bad byte.
	ASSERT_TRUE(sc.GetToken());
	EXPECT_STREQ(sc.TokenText, "b");
}

TEST(ScannerTokenRules, UnterminatedStringConstantIsReported)
{
	PrintCapture capture;
	FScanner sc;
	sc.SetNoFatalErrors(true);
	sc.OpenString("test", "\"abc");
	ASSERT_TRUE(sc.GetToken());
	EXPECT_NE(capture.text.find("Unterminated string constant"), std::string::npos);
	EXPECT_TRUE(sc.ParseError);
	EXPECT_EQ(sc.TokenKind, TK_StringConst);
	EXPECT_STREQ(sc.TokenText, "abc");
	EXPECT_FALSE(sc.GetToken());

	// A quote preceded by a backslash does not close it, even at the end.
	capture.text.clear();
	sc.OpenString("test", "x \"ab\\\"\ncd\\\"");
	ASSERT_TRUE(sc.GetToken());
	ASSERT_TRUE(sc.GetToken());
	EXPECT_NE(capture.text.find("line 1:"), std::string::npos);
	EXPECT_EQ(sc.Line, 2);
	EXPECT_FALSE(sc.GetToken());
}

TEST(ScannerTokenRules, UnterminatedStringConstantThrows)
{
	FScanner sc;
	sc.OpenString("test", "\"abc");
	EXPECT_THROW(sc.GetToken(), CRecoverableError);
	EXPECT_FALSE(sc.GetToken());
}

TEST(ScannerTokenRules, ControlBytesAreBlankInStringReads)
{
	EXPECT_EQ(ReadStrings(std::string("a\x01\0b", 4)), (Strings{"a", "b"}));
}

TEST(ScannerTokenRules, EndIsSetByTheReadAfterTheFinalLineFeed)
{
	FScanner sc;
	sc.OpenString("test", "a");
	ASSERT_TRUE(sc.GetToken());
	EXPECT_FALSE(sc.GetToken());
	EXPECT_FALSE(sc.End);
	EXPECT_FALSE(sc.GetToken());
	EXPECT_TRUE(sc.End);
}

//--------------------------------------------------------------------------
// State rules
//--------------------------------------------------------------------------

class StateRules : public testing::TestWithParam<TokenCase>
{
};

TEST_P(StateRules, ReadsTheExpectedTokens)
{
	const TokenCase& c = GetParam();
	EXPECT_EQ(ReadTokens(c.text, c.setup), c.expected);
}

const TokenCase StateCases[] = {
	{"SpawnState", "Spawn:\nTNT1 A 1 bright", StateMode,
		{{263, "Spawn"}, {':', ":"}, {263, "TNT1"}, {263, "A"}, {260, "1"}, {409, "bright"}}},
	{"GotoEndsStateMode", "POSS AB 10 A_Chase goto See", StateMode,
		{{263, "POSS"}, {263, "AB"}, {260, "10"}, {257, "A_Chase"}, {336, "goto"}, {257, "See"}}},
	{"StringIsNonWhitespace", "X \"a b\" Y", StateMode, {{263, "X"}, {263, "a b"}, {257, "Y"}}},
	{"RunsKeepOddBytes", "-1 : 1.5 : a/b : { : stopx", StateMode,
		{{263, "-1"}, {':', ":"}, {263, "1.5"}, {':', ":"}, {263, "a/b"}, {':', ":"}, {263, "{"}, {':', ":"},
			{263, "stopx"}}},
	{"ControlWords", "Stop WAIT fail Loop", StateMode, {{380, "Stop"}, {397, "WAIT"}, {396, "fail"}, {395, "Loop"}}},
	{"BraceEndsStateMode", "A } B", StateMode, {{263, "A"}, {'}', "}"}, {257, "B"}}},
	{"SlashThatCannotJoinIsAToken", "A / B", StateMode, {{263, "A"}, {'/', "/"}, {263, "B"}}},
	{"SlashBeforeEveryStopper", "/: /; /\" \" /} /", StateMode,
		{{'/', "/"}, {':', ":"}, {'/', "/"}, {';', ";"}, {'/', "/"}, {263, " "}, {'/', "/"}, {'}', "}"},
			{'/', "/"}}},
	{"SlashBeforeStarStartsComment", "A /* x */ B", StateMode, {{263, "A"}, {263, "B"}}},
	{"NullBytesAreBlank", std::string("A\0B", 3), StateMode, {{263, "A"}, {263, "B"}}},
};

INSTANTIATE_TEST_SUITE_P(Scanner, StateRules, testing::ValuesIn(StateCases),
	[](const testing::TestParamInfo<TokenCase>& info) { return std::string(info.param.name); });

TEST(ScannerStateRules, EveryReadMovesOn)
{
	// Slashes that no state rule takes must not stall the reads.
	std::string text;
	for (int i = 0; i < 50; i++)
	{
		text += "/ \n";
	}
	Tokens tokens = ReadTokens(text, StateMode);
	EXPECT_EQ(tokens.size(), 50u);
}

//--------------------------------------------------------------------------
// String rules
//--------------------------------------------------------------------------

struct StringCase
{
	const char* name;
	std::string text;
	ScannerSetup setup;
	Strings expected;
};

class StringRules : public testing::TestWithParam<StringCase>
{
};

TEST_P(StringRules, ReadsTheExpectedStrings)
{
	const StringCase& c = GetParam();
	EXPECT_EQ(ReadStrings(c.text, c.setup), c.expected);
}

const ScannerSetup NoEscape = [](FScanner& sc) { sc.SetEscape(false); };

const StringCase StringCases[] = {
	{"ClassicSemicolonComment", "a;b\nc", {}, {"a", "c"}},
	{"ClassicEquals", "a=b", {}, {"a", "=", "b"}},
	{"ClassicBracesAndBar", "{a|b}", {}, {"{", "a", "|", "b", "}"}},
	{"ClassicDoubleSlashComment", "a//b", {}, {"a"}},
	{"ClassicSlashJoins", "a/b/c", {}, {"a/b/c"}},
	{"ClassicTrailingSlash", "a/", {}, {"a", "/"}},
	{"ClassicSlashBeforeBlank", "a/ b", {}, {"a", "/", "b"}},
	{"ClassicSlashBeforeStar", "a/*x*/b", {}, {"a", "b"}},
	{"ClassicLeadingSlashJoins", "/b", {}, {"/b"}},
	{"ClassicOddBytesAreWords", "(a) a:b -1 1.5 'x' x\\y a,b", {}, {"(a)", "a:b", "-1", "1.5", "'x'", "x\\y", "a,b"}},
	{"ClassicQuotedThenWord", "\"a b\"c", {}, {"a b", "c"}},
	{"ClassicEmptyQuoted", "\"\"", {}, {""}},
	{"EscapedQuote", "\"a\\\"b\"", {}, {"a\"b"}},
	{"EscapeOff", "\"a\\\"b\"", NoEscape, {"a\\", "b", "\n"}},
	{"DoubleBackslashThenQuote", "\"a\\\\\" c\"", {}, {"a\\\" c"}},
	{"OtherEscapesStay", "\"a\\nb\"", {}, {"a\\nb"}},
	{"CrLfInQuotedString", "\"a\r\nb\"", {}, {"a\nb"}},
	{"LoneCarriageReturnStays", "\"a\rb\"", {}, {"a\rb"}},
	{"UnterminatedHoldsTheRest", "x \"ab", {}, {"x", "ab\n"}},
	{"QuotedNulIsKept", std::string("\"a\0b\"", 5), {}, {std::string("a\0b", 3)}},
	{"CMinusNumber", "-1.5 -1 -.5 -1e3 -12abc", CMode, {"-1.5", "-1", "-.5", "-1e3", "-12abc"}},
	{"CMinusAlone", "-.x -a", CMode, {"-", ".", "x", "-", "a"}},
	{"CTwoByteTokens", "&& :: << == >> || != &", CMode, {"&&", "::", "<<", "==", ">>", "||", "!", "=", "&"}},
	{"CNumberOrWord", "1.5fa 1e5x 1e5 a.b a.5 1..2 a'b", CMode,
		{"1.5f", "a", "1e5x", "1e5", "a", ".", "b", "a", ".5", "1.", ".2", "a'b"}},
	{"CHighBytesAreWordBytes", "a\xc3\xa9z", CMode, {"a\xc3\xa9z"}},
	{"CSemicolonIsAToken", "a;b", CMode, {"a", ";", "b"}},
	{"CContinuedLine", "\"ab\\\ncd\"", CMode, {"ab\ncd"}},
};

INSTANTIATE_TEST_SUITE_P(Scanner, StringRules, testing::ValuesIn(StringCases),
	[](const testing::TestParamInfo<StringCase>& info) { return std::string(info.param.name); });

TEST(ScannerStringRules, CMinusSetsTokenKind)
{
	FScanner sc;
	sc.OpenString("test", "x -1.5");
	sc.SetCMode(true);
	ASSERT_TRUE(sc.GetString());
	int before = sc.TokenKind;
	ASSERT_TRUE(sc.GetString());
	EXPECT_STREQ(sc.TokenText, "-1.5");
	EXPECT_EQ(sc.TokenKind, '-');
	EXPECT_NE(before, '-');
}

TEST(ScannerStringRules, CQuotedStringBrokenByLineFeedIsReported)
{
	PrintCapture capture;
	FScanner sc;
	sc.SetNoFatalErrors(true);
	sc.OpenString("test", "\"ab\ncd\" e");
	sc.SetCMode(true);
	ASSERT_TRUE(sc.GetString());
	EXPECT_STREQ(sc.TokenText, "ab\ncd");
	EXPECT_EQ(capture.text, "\x1cGScript error, \"test\"\x1cG line 2:\n\x1cGUnterminated string constant\n");
	ASSERT_TRUE(sc.GetString());
	EXPECT_STREQ(sc.TokenText, "e");

	// With a backslash before the line feed nothing is reported.
	capture.text.clear();
	sc.OpenString("test", "\"ab\\\ncd\"");
	sc.SetCMode(true);
	ASSERT_TRUE(sc.GetString());
	EXPECT_STREQ(sc.TokenText, "ab\ncd");
	EXPECT_EQ(capture.text, "");

	// Without escapes the backslash stays and the line feed is an error.
	sc.OpenString("test", "\"ab\\\ncd\"");
	sc.SetCMode(true);
	sc.SetEscape(false);
	ASSERT_TRUE(sc.GetString());
	EXPECT_STREQ(sc.TokenText, "ab\\\ncd");
	EXPECT_NE(capture.text.find("Unterminated string constant"), std::string::npos);
}

TEST(ScannerStringRules, ClassicQuotedStringAcrossLinesIsFine)
{
	PrintCapture capture;
	EXPECT_EQ(ReadStrings("\"ab\ncd\""), (Strings{"ab\ncd"}));
	EXPECT_EQ(capture.text, "");
}

TEST(ScannerStringRules, LongTokensAndStrings)
{
	for (size_t length : {127u, 128u, 129u, 5000u})
	{
		std::string word(length, 'w');
		std::string quoted = "\"" + std::string(length, 'q') + "\\\"x\"";
		FScanner sc;
		sc.OpenString("test", FString((word + " " + quoted + " " + word + " s").c_str()));
		ASSERT_TRUE(sc.GetString());
		EXPECT_EQ(std::string(sc.TokenText), word);
		EXPECT_EQ(sc.TokenLength, int(length));
		ASSERT_TRUE(sc.GetString());
		EXPECT_EQ(std::string(sc.TokenText), std::string(length, 'q') + "\"x");
		ASSERT_TRUE(sc.GetToken());
		EXPECT_EQ(sc.TokenKind, TK_Identifier);
		EXPECT_EQ(std::string(sc.TokenText), word);
		ASSERT_TRUE(sc.GetString());
		EXPECT_STREQ(sc.TokenText, "s");
	}
}

}
