// The scanner object: opening, the read protocol, positions, numbers, named
// constants, brace blocks and messages; FScriptPosition, ParseHex and
// VersionInfo.

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <limits>

#include "utility/engine_errors.h"
#include "utility/lump_source.h"
#include "scanner_test_support.h"
#include "support/tempdir.h"

namespace
{

// The message of the CRecoverableError the call raises, or "" when none.
template<class Call>
std::string ErrorOf(Call&& call)
{
	try
	{
		call();
	}
	catch (const CRecoverableError& error)
	{
		return error.GetMessage();
	}
	return "";
}

void Open(FScanner& sc, const std::string& text)
{
	sc.OpenString("t", FString(text.data(), text.size()));
}

//--------------------------------------------------------------------------
// Opening
//--------------------------------------------------------------------------

TEST(Scanner, ByteOrderMarkIsDroppedFromLongerTexts)
{
	EXPECT_EQ(ReadStrings("\xEF\xBB\xBF" "abc"), (std::vector<std::string>{"abc"}));
	EXPECT_EQ(ReadStrings("\xEF\xBB\xBF"), (std::vector<std::string>{"\xEF\xBB\xBF"}));
}

TEST(Scanner, TextEndingsReadTheSameTokens)
{
	const std::string bodies[] = {std::string("a b\nc"), std::string("a b\nc\n"), std::string("a b\nc\0", 6)};
	for (const std::string& body : bodies)
	{
		FScanner sc;
		sc.OpenMem("mem", body.data(), int(body.size()));
		std::vector<std::string> strings;
		int lastLine = 0;
		while (sc.GetString())
		{
			strings.emplace_back(sc.TokenText);
			lastLine = sc.Line;
		}
		EXPECT_EQ(strings, (std::vector<std::string>{"a", "b", "c"})) << body.size();
		EXPECT_EQ(lastLine, 2);
		EXPECT_EQ(sc.ScriptText.Back(), '\n');
	}
}

TEST(Scanner, EmptyTextsHaveNoTokens)
{
	FScanner sc;
	sc.OpenString("t", "");
	EXPECT_FALSE(sc.GetString());
	sc.OpenMem("t", nullptr, 0);
	EXPECT_FALSE(sc.GetToken());
	EXPECT_TRUE(sc.isText());
}

TEST(Scanner, ClosedScannerRaises)
{
	FScanner sc;
	EXPECT_EQ(ErrorOf([&] { sc.GetString(); }), "SC_ call before SC_Open().");
	sc.SetNoFatalErrors(true);
	EXPECT_EQ(ErrorOf([&] { sc.GetToken(); }), "SC_ call before SC_Open().");
	EXPECT_EQ(ErrorOf([&] { sc.GetNumber(); }), "SC_ call before SC_Open().");
	Open(sc, "a");
	sc.Close();
	EXPECT_EQ(ErrorOf([&] { sc.SavePos(); }), "SC_ call before SC_Open().");
	EXPECT_STREQ(sc.TokenText, "");
}

TEST(Scanner, OpenResetsModesButKeepsSettings)
{
	FScanner sc;
	sc.SetNoOctals(true);
	sc.SetNoFatalErrors(true);
	sc.LanguageVersion = MakeVersion(4, 0);
	sc.SetPrependMessage("P: ");
	Open(sc, "x");
	sc.SetCMode(true);
	sc.SetEscape(false);
	sc.SetStateMode(true);
	Open(sc, "010");
	EXPECT_FALSE(sc.CMode);
	EXPECT_TRUE(sc.Escape);
	EXPECT_EQ(sc.StateMode, 0);
	EXPECT_FALSE(sc.StateOptionWords);
	EXPECT_TRUE(sc.NoOctals);
	EXPECT_TRUE(sc.NoFatalErrors);
	EXPECT_EQ(sc.LanguageVersion, MakeVersion(4, 0));
	EXPECT_STREQ(sc.PrependMessage.GetChars(), "P: ");
	ASSERT_TRUE(sc.GetNumber());
	EXPECT_EQ(sc.Number, 10);
}

TEST(Scanner, IsText)
{
	struct Case
	{
		std::string text;
		bool isText;
	};
	const Case cases[] = {
		{"abc\t\r\n~", true},
		{std::string("a\0b", 3), false},
		{"a\x01", false},
		{"a\x7f", true},
		{"caf\xc3\xa9", false},
	};
	for (const Case& c : cases)
	{
		FScanner sc;
		sc.OpenMem("t", c.text.data(), int(c.text.size()));
		EXPECT_EQ(sc.isText(), c.isText) << c.text;
	}
}

TEST(Scanner, OpenFile)
{
	testsupport::TempDir dir;
	std::string path = dir.write("defs.txt", "alpha beta").string();
	FScanner sc;
	ASSERT_TRUE(sc.OpenFile(path.c_str()));
	EXPECT_EQ(sc.ScriptLump, -1);
	EXPECT_STREQ(sc.SourceName.GetChars(), path.c_str());
	ASSERT_TRUE(sc.GetString());
	EXPECT_STREQ(sc.TokenText, "alpha");

	std::string missing = (dir.path() / "missing.txt").string();
	EXPECT_FALSE(sc.OpenFile(missing.c_str()));
	EXPECT_FALSE(sc.IsOpen);
	EXPECT_EQ(ErrorOf([&] { sc.GetString(); }), "SC_ call before SC_Open().");
}

TEST(Scanner, LumpsFailAsMissingWithoutALumpDirectory)
{
	const LumpSource saved = LumpSourceHooks;
	LumpSourceHooks = {};
	FScanner sc;
	Open(sc, "kept");
	EXPECT_EQ(ErrorOf([&] { sc.Open("MAPINFO"); }), "Could not find script lump 'MAPINFO'\n");
	EXPECT_EQ(ErrorOf([&] { sc.OpenLumpNum(0); }), "Could not find script lump 0: no lump directory\n");
	EXPECT_FALSE(sc.IsOpen);
	EXPECT_EQ(ErrorOf([&] { FScanner byNumber(3); }), "Could not find script lump 3: no lump directory\n");
	LumpSourceHooks = saved;
}

//--------------------------------------------------------------------------
// Positions and ungetting
//--------------------------------------------------------------------------

TEST(Scanner, UnGetAfterStringReadRereadsAsToken)
{
	FScanner sc;
	Open(sc, "a,b");
	ASSERT_TRUE(sc.GetString());
	EXPECT_STREQ(sc.TokenText, "a,b");
	sc.UnGet();
	ASSERT_TRUE(sc.GetToken());
	EXPECT_EQ(sc.TokenKind, TK_Identifier);
	EXPECT_STREQ(sc.TokenText, "a");
	ASSERT_TRUE(sc.GetToken());
	EXPECT_EQ(sc.TokenKind, ',');
}

TEST(Scanner, UnGetReturnsTheTokenOnce)
{
	FScanner sc;
	Open(sc, "a b c");
	ASSERT_TRUE(sc.GetString());
	ASSERT_TRUE(sc.GetString());
	sc.UnGet();
	sc.UnGet();
	ASSERT_TRUE(sc.GetString());
	EXPECT_STREQ(sc.TokenText, "b");
	ASSERT_TRUE(sc.GetString());
	EXPECT_STREQ(sc.TokenText, "c");

	// A token read ungot and read again as a string keeps the converted text.
	Open(sc, "\"x\\ty\" z");
	ASSERT_TRUE(sc.GetToken());
	sc.UnGet();
	ASSERT_TRUE(sc.GetString());
	EXPECT_STREQ(sc.TokenText, "x\ty");
	ASSERT_TRUE(sc.GetToken());
	EXPECT_STREQ(sc.TokenText, "z");
}

TEST(Scanner, UnGetBeforeAnyReadIsIgnored)
{
	FScanner sc;
	Open(sc, "first second");
	sc.UnGet();
	ASSERT_TRUE(sc.GetToken());
	EXPECT_STREQ(sc.TokenText, "first");
	sc.UnGet();
	ASSERT_TRUE(sc.GetToken());
	EXPECT_STREQ(sc.TokenText, "first");
}

TEST(Scanner, UngotTokenReportsTheLineWhereItsReadBegan)
{
	PrintCapture capture;
	FScanner sc;
	sc.SetNoFatalErrors(true);
	Open(sc, "a\n\nb");
	ASSERT_TRUE(sc.GetString());
	ASSERT_TRUE(sc.GetString());
	EXPECT_EQ(sc.Line, 3);
	sc.UnGet();
	EXPECT_EQ(sc.GetMessageLine(), 1);
	sc.ScriptError("bad");
	EXPECT_NE(capture.text.find("line 1:"), std::string::npos);
}

TEST(Scanner, SaveAndRestorePosition)
{
	FScanner sc;
	Open(sc, "a\nb c");
	ASSERT_TRUE(sc.GetString());
	FScanner::SavedPos pos = sc.SavePos();
	ASSERT_TRUE(sc.GetString());
	ASSERT_TRUE(sc.GetString());
	EXPECT_EQ(sc.Line, 2);
	sc.RestorePos(pos);
	EXPECT_EQ(sc.Line, 1);
	ASSERT_TRUE(sc.GetString());
	EXPECT_STREQ(sc.TokenText, "b");

	while (sc.GetString())
	{
	}
	// The read that took the final line feed did not start at the end.
	EXPECT_FALSE(sc.End);
	EXPECT_FALSE(sc.GetString());
	EXPECT_TRUE(sc.End);
	FScanner::SavedPos atEnd = sc.SavePos();
	EXPECT_EQ(atEnd.TextPos, nullptr);
	sc.RestorePos(pos);
	sc.RestorePos(atEnd);
	EXPECT_TRUE(sc.End);
	EXPECT_FALSE(sc.GetString());
}

TEST(Scanner, BraceBlocks)
{
	FScanner sc;
	Open(sc, "{ a { b } c } d");
	FScanner::SavedPos blockEnd;
	EXPECT_EQ(sc.StartBraces(&blockEnd), 0);
	EXPECT_FALSE(sc.FoundEndBrace(blockEnd));
	std::vector<std::string> inside;
	while (!sc.FoundEndBrace(blockEnd))
	{
		ASSERT_TRUE(sc.GetString());
		inside.emplace_back(sc.TokenText);
	}
	EXPECT_EQ(inside, (std::vector<std::string>{"a", "{", "b", "}", "c", "}"}));
	ASSERT_TRUE(sc.GetString());
	EXPECT_STREQ(sc.TokenText, "d");

	PrintCapture capture;
	sc.SetNoFatalErrors(true);
	Open(sc, "x {");
	EXPECT_EQ(sc.StartBraces(&blockEnd), -1);
	EXPECT_NE(capture.text.find("'{' expected"), std::string::npos);
	ASSERT_TRUE(sc.GetString());
	EXPECT_STREQ(sc.TokenText, "x");

	// An unclosed block ends at the end of the text.
	capture.text.clear();
	ASSERT_EQ(sc.StartBraces(&blockEnd), 0);
	EXPECT_NE(capture.text.find("Missing string (unexpected end of file)."), std::string::npos);
	EXPECT_FALSE(sc.FoundEndBrace(blockEnd));
	EXPECT_FALSE(sc.GetString());
	EXPECT_TRUE(sc.FoundEndBrace(blockEnd));
}

TEST(Scanner, SkipToEndOfBlock)
{
	FScanner sc;
	Open(sc, "a { b } c } next");
	sc.SkipToEndOfBlock();
	ASSERT_TRUE(sc.GetString());
	EXPECT_STREQ(sc.TokenText, "next");
	Open(sc, "a { }");
	EXPECT_EQ(ErrorOf([&] { sc.SkipToEndOfBlock(); }),
		"Script error, \"t\" line 1:\nMissing string (unexpected end of file).\n");
}

//--------------------------------------------------------------------------
// String checks
//--------------------------------------------------------------------------

TEST(Scanner, CheckStringAndCompare)
{
	FScanner sc;
	Open(sc, "Foo bar");
	EXPECT_FALSE(sc.CheckString("bar"));
	EXPECT_TRUE(sc.CheckString("FOO"));
	EXPECT_TRUE(sc.Compare("foo"));
	EXPECT_TRUE(sc.CheckString("bar"));
	EXPECT_FALSE(sc.CheckString("bar"));
	EXPECT_EQ(ErrorOf([&] { sc.MustGetString(); }),
		"Script error, \"t\" line 1:\nMissing string (unexpected end of file).\n");
}

TEST(Scanner, MatchString)
{
	FScanner sc;
	Open(sc, "Bar");
	ASSERT_TRUE(sc.GetString());
	const char* const list[] = {"foo", "bar", nullptr};
	const char* const empty[] = {nullptr};
	EXPECT_EQ(sc.MatchString(list), 1);
	EXPECT_EQ(sc.MatchString(empty), -1);

	struct Record
	{
		const char* name;
		int value;
	};
	const Record records[] = {{"baz", 1}, {"BAR", 2}, {nullptr, 0}};
	EXPECT_EQ(sc.MatchString(&records[0].name, sizeof(Record)), 1);

	const char* const other[] = {"a", nullptr};
	EXPECT_EQ(ErrorOf([&] { sc.MustMatchString(other); }), "Script error, \"t\" line 1:\nUnknown keyword 'Bar'\n");
	sc.SetNoFatalErrors(true);
	PrintCapture capture;
	EXPECT_EQ(sc.MustMatchString(other), -1);
}

//--------------------------------------------------------------------------
// Numbers, symbols and values
//--------------------------------------------------------------------------

TEST(Scanner, GetNumber)
{
	struct Case
	{
		const char* text;
		bool noOctals;
		int number;
		int64_t number64;
	};
	const Case cases[] = {
		{"0x1F", false, 31, 31},
		{"010", false, 8, 8},
		{"010", true, 10, 10},
		{"0x10", true, 16, 16},
		{"MAXINT", false, INT32_MAX, INT64_MAX},
		{"4294967297", false, 1, 4294967297LL},
		{"-7", false, -7, -7},
		{"\"\"", false, 0, 0},
	};
	for (const Case& c : cases)
	{
		FScanner sc;
		sc.SetNoOctals(c.noOctals);
		Open(sc, c.text);
		ASSERT_TRUE(sc.GetNumber()) << c.text;
		EXPECT_EQ(sc.Number, c.number) << c.text;
		EXPECT_EQ(sc.Number64, c.number64) << c.text;
		EXPECT_EQ(sc.Float, double(c.number)) << c.text;
	}

	FScanner sc;
	Open(sc, "12abc");
	EXPECT_EQ(ErrorOf([&] { sc.GetNumber(); }),
		"Script error, \"t\" line 1:\nSC_GetNumber: Bad numeric constant \"12abc\".\n");
	EXPECT_EQ(ErrorOf([&] { sc.MustGetNumber(); }),
		"Script error, \"t\" line 1:\nMissing integer (unexpected end of file).\n");
}

TEST(Scanner, CheckNumberUngetsWhatIsNoNumber)
{
	FScanner sc;
	Open(sc, "12 word \"\" MAXINT");
	ASSERT_TRUE(sc.CheckNumber());
	EXPECT_EQ(sc.Number, 12);
	EXPECT_FALSE(sc.CheckNumber());
	ASSERT_TRUE(sc.GetString());
	EXPECT_STREQ(sc.TokenText, "word");
	EXPECT_FALSE(sc.CheckNumber());
	ASSERT_TRUE(sc.GetString());
	EXPECT_STREQ(sc.TokenText, "");
	ASSERT_TRUE(sc.CheckNumber());
	EXPECT_EQ(sc.Number64, INT64_MAX);
	EXPECT_EQ(sc.Number, INT32_MAX);
	EXPECT_FALSE(sc.CheckNumber());
}

TEST(Scanner, GetFloat)
{
	struct Case
	{
		const char* text;
		double value;
		int number;
	};
	const Case cases[] = {
		{"1e3", 1000.0, 1000},
		{"2.9", 2.9, 2},
		{"-2.9", -2.9, -2},
		{"1e20", 1e20, INT32_MAX},
		{"-1e20", -1e20, INT32_MIN},
	};
	for (const Case& c : cases)
	{
		FScanner sc;
		Open(sc, c.text);
		ASSERT_TRUE(sc.GetFloat()) << c.text;
		EXPECT_DOUBLE_EQ(sc.Float, c.value) << c.text;
		EXPECT_EQ(sc.Number, c.number) << c.text;
	}
	FScanner sc;
	Open(sc, "1.5x");
	EXPECT_EQ(ErrorOf([&] { sc.GetFloat(); }),
		"Script error, \"t\" line 1:\nSC_GetFloat: Bad numeric constant \"1.5x\".\n");
	EXPECT_EQ(ErrorOf([&] { sc.MustGetFloat(); }),
		"Script error, \"t\" line 1:\nMissing floating-point number (unexpected end of file).\n");

	Open(sc, "0.5 x");
	sc.Number = 7;
	ASSERT_TRUE(sc.CheckFloat());
	EXPECT_DOUBLE_EQ(sc.Float, 0.5);
	EXPECT_EQ(sc.Number, 7);
	EXPECT_FALSE(sc.CheckFloat());
	ASSERT_TRUE(sc.GetString());
	EXPECT_STREQ(sc.TokenText, "x");
}

TEST(Scanner, ScaledWithinClampsBeforeTheNumberBecomesAnInt)
{
	struct Case
	{
		double value, scale;
		int low, high, expected;
	};
	const Case cases[] = {
		{0.5, 255, 0, 255, 127},
		{8888888, 255, 1, 254, 254},
		{-1e300, 255, 1, 254, 1},
		{1e10, 35, INT_MIN, INT_MAX, INT_MAX},
		{-1e10, 35, INT_MIN, INT_MAX, INT_MIN},
		{std::numeric_limits<double>::quiet_NaN(), 1, 3, 9, 3},
		{std::numeric_limits<double>::infinity(), 1, 3, 9, 9},
		{-2.75, 1, -10, 10, -2},
	};
	for (const Case& c : cases)
	{
		EXPECT_EQ(ScaledWithin(c.value, c.scale, c.low, c.high), c.expected) << c.value << " * " << c.scale;
	}
}

TEST(Scanner, GetTokenNumbers)
{
	struct Case
	{
		const char* text;
		bool noOctals;
		int kind;
		int number;
		int64_t number64;
		double value;
	};
	const Case cases[] = {
		{"7u", false, TK_UIntConst, 7, 7, 7.0},
		{"0x10u", false, TK_UIntConst, 16, 16, 16.0},
		{"1ul", false, TK_UIntConst, 1, 1, 1.0},
		{"5", false, TK_IntConst, 5, 5, 5.0},
		{"5l", false, TK_IntConst, 5, 5, 5.0},
		{"010", false, TK_IntConst, 8, 8, 8.0},
		{"010", true, TK_IntConst, 10, 10, 10.0},
		{"4294967295", false, TK_IntConst, -1, 4294967295LL, -1.0},
		{"4294967295u", false, TK_UIntConst, -1, 4294967295LL, 4294967295.0},
	};
	for (const Case& c : cases)
	{
		FScanner sc;
		sc.SetNoOctals(c.noOctals);
		Open(sc, c.text);
		ASSERT_TRUE(sc.GetToken()) << c.text;
		EXPECT_EQ(sc.TokenKind, c.kind) << c.text;
		EXPECT_EQ(sc.Number, c.number) << c.text;
		EXPECT_EQ(sc.Number64, c.number64) << c.text;
		EXPECT_DOUBLE_EQ(sc.Float, c.value) << c.text;
	}
	FScanner sc;
	Open(sc, "2.5e1");
	ASSERT_TRUE(sc.GetToken());
	EXPECT_EQ(sc.TokenKind, TK_FloatConst);
	EXPECT_DOUBLE_EQ(sc.Float, 25.0);
}

TEST(Scanner, Symbols)
{
	FScanner sc;
	sc.AddSymbol("FOO", 5);
	sc.AddSymbol("BIG", uint64_t(0xFFFFFFFFull));
	sc.AddSymbol("BAR", 2.5);
	Open(sc, "foo foo Big foo bar other");
	ASSERT_TRUE(sc.GetToken(true));
	EXPECT_EQ(sc.TokenKind, TK_IntConst);
	EXPECT_EQ(sc.Number, 5);
	EXPECT_DOUBLE_EQ(sc.Float, 5.0);
	ASSERT_TRUE(sc.GetToken(false));
	EXPECT_EQ(sc.TokenKind, TK_Identifier);
	ASSERT_TRUE(sc.GetToken(true));
	EXPECT_EQ(sc.TokenKind, TK_UIntConst);
	EXPECT_EQ(sc.Number64, 4294967295LL);
	EXPECT_DOUBLE_EQ(sc.Float, 4294967295.0);
	ASSERT_TRUE(sc.GetNumber(true));
	EXPECT_EQ(sc.Number, 5);
	EXPECT_EQ(ErrorOf([&] { sc.GetFloat(true); }),
		"Script error, \"t\" line 1:\nSC_GetFloat: Bad numeric constant \"bar\".\n");
	ASSERT_TRUE(sc.GetToken(true));
	EXPECT_EQ(sc.TokenKind, TK_Identifier);

	// A shared table serves several scanners.
	FScanner::SymbolTable shared;
	FScanner first(&shared);
	first.AddSymbol("LIMIT", int64_t(-3));
	FScanner second(&shared);
	Open(second, "limit");
	ASSERT_TRUE(second.GetNumber(true));
	EXPECT_EQ(second.Number, -3);
	EXPECT_EQ(first.OwnSymbols.CountUsed(), 0u);
}

TEST(Scanner, Values)
{
	FScanner sc;
	Open(sc, "- 5 + 7 -2.5 - x");
	ASSERT_TRUE(sc.CheckValue(false));
	EXPECT_EQ(sc.Number, -5);
	EXPECT_EQ(sc.Number64, -5);
	ASSERT_TRUE(sc.CheckValue(false));
	EXPECT_EQ(sc.Number, 7);
	EXPECT_FALSE(sc.CheckValue(false));
	ASSERT_TRUE(sc.CheckValue(true));
	EXPECT_DOUBLE_EQ(sc.Float, -2.5);
	EXPECT_FALSE(sc.CheckValue(true));
	ASSERT_TRUE(sc.GetToken());
	EXPECT_EQ(sc.TokenKind, '-');

	Open(sc, "1.5");
	EXPECT_EQ(ErrorOf([&] { sc.MustGetValue(false); }), "Script error, \"t\" line 1:\nInteger constant expected\n");
	Open(sc, "x");
	EXPECT_EQ(ErrorOf([&] { sc.MustGetValue(true); }), "Script error, \"t\" line 1:\nNumeric constant expected\n");

	sc.NamedValues.Insert(FName("pi"), 3.25);
	sc.NamedValues.Insert(FName("two"), 2.0);
	Open(sc, "pi PI -two 3u");
	EXPECT_FALSE(sc.CheckValue(false));
	ASSERT_TRUE(sc.CheckValue(true));
	EXPECT_DOUBLE_EQ(sc.Float, 3.25);
	EXPECT_EQ(sc.Number, 3);
	ASSERT_TRUE(sc.CheckValue(true));
	EXPECT_EQ(sc.Number64, 3);
	ASSERT_TRUE(sc.CheckValue(false));
	EXPECT_EQ(sc.Number, -2);
	EXPECT_DOUBLE_EQ(sc.Float, -2.0);
	// Unsigned constants are not values.
	EXPECT_FALSE(sc.CheckValue(false));
}

TEST(Scanner, BoolTokens)
{
	FScanner sc;
	Open(sc, "true TRUE false maybe");
	ASSERT_TRUE(sc.CheckBoolToken());
	EXPECT_EQ(sc.Number, 1);
	ASSERT_TRUE(sc.CheckBoolToken());
	EXPECT_EQ(sc.Number, 1);
	ASSERT_TRUE(sc.CheckBoolToken());
	EXPECT_EQ(sc.Number, 0);
	EXPECT_DOUBLE_EQ(sc.Float, 0.0);
	EXPECT_FALSE(sc.CheckBoolToken());
	ASSERT_TRUE(sc.GetToken());
	EXPECT_STREQ(sc.TokenText, "maybe");
	Open(sc, "maybe");
	EXPECT_EQ(ErrorOf([&] { sc.MustGetBoolToken(); }), "Script error, \"t\" line 1:\nExpected true or false\n");
}

TEST(Scanner, TokenChecks)
{
	FScanner sc;
	Open(sc, "a ; b");
	EXPECT_FALSE(sc.CheckToken(';'));
	EXPECT_TRUE(sc.CheckToken(TK_Identifier));
	EXPECT_TRUE(sc.CheckToken(';'));
	EXPECT_EQ(ErrorOf([&] { sc.MustGetToken(TK_IntConst); }),
		"Script error, \"t\" line 1:\nExpected integer constant but got identifier 'b' instead.\n");
	EXPECT_EQ(ErrorOf([&] { sc.MustGetAnyToken(); }),
		"Script error, \"t\" line 1:\nMissing token (unexpected end of file).\n");
}

TEST(Scanner, TokenNames)
{
	struct Case
	{
		int token;
		const char* string;
		const char* name;
	};
	const Case cases[] = {
		{59, nullptr, "';'"},
		{258, "x", "string constant \"x\""},
		{257, "x", "identifier 'x'"},
		{262, "1.5", "float constant '1.5'"},
		{263, "x", "non-whitespace"},
		{300, "x", "'else'"},
		{264, nullptr, "'::'"},
		{292, nullptr, "'->'"},
		{293, nullptr, "'action'"},
		{381, nullptr, "'include'"},
		{409, nullptr, "'bright'"},
		{411, nullptr, "'static const'"},
		{256, nullptr, "Unknown(256)"},
		{412, nullptr, "Unknown(412)"},
		{0, nullptr, "Unknown(0)"},
	};
	for (const Case& c : cases)
	{
		EXPECT_STREQ(FScanner::TokenName(c.token, c.string).GetChars(), c.name) << c.token;
	}
}

//--------------------------------------------------------------------------
// Messages
//--------------------------------------------------------------------------

TEST(Scanner, ScriptErrorPrintsWithNoFatalErrors)
{
	PrintCapture capture;
	FScanner sc;
	sc.SetNoFatalErrors(true);
	sc.OpenString("t", "a b");
	sc.ScriptError("msg");
	EXPECT_EQ(capture.text, "\x1cGScript error, \"t\"\x1cG line 1:\n\x1cGmsg\n");
	EXPECT_TRUE(sc.ParseError);
	ASSERT_TRUE(sc.GetString());
	EXPECT_FALSE(sc.ParseError);

	capture.text.clear();
	sc.SetPrependMessage("In MAPINFO: ");
	sc.ScriptError("value %d", 4);
	EXPECT_EQ(capture.text, "\x1cGIn MAPINFO: Script error, \"t\"\x1cG line 1:\n\x1cGvalue 4\n");
}

TEST(Scanner, ScriptErrorThrows)
{
	FScanner sc;
	sc.OpenString("t", "a");
	EXPECT_EQ(ErrorOf([&] { sc.ScriptError("msg %s", "x"); }), "Script error, \"t\" line 1:\nmsg x\n");
	EXPECT_TRUE(sc.ParseError);

	PrintCapture capture;
	sc.ScriptMessage("note");
	EXPECT_EQ(capture.text, "\x1cGScript error, \"t\"\x1cG line 1:\n\x1cGnote\n");
}

class ScriptPositionMessages : public testing::Test
{
protected:
	void SetUp() override
	{
		savedDeveloper = DeveloperLevel;
		FScriptPosition::ErrorCount = 0;
		FScriptPosition::WarningCount = 0;
		FScriptPosition::OptionalErrorsAreErrors = false;
		FScriptPosition::ErrorsAreFatal = false;
	}
	void TearDown() override
	{
		DeveloperLevel = savedDeveloper;
		FScriptPosition::ErrorCount = 0;
		FScriptPosition::WarningCount = 0;
		FScriptPosition::OptionalErrorsAreErrors = false;
		FScriptPosition::ErrorsAreFatal = false;
	}
	int savedDeveloper = 0;
	FScriptPosition pos{FString("defs.txt"), 12};
};

TEST_F(ScriptPositionMessages, SeveritiesPrintAndCount)
{
	struct Case
	{
		int severity;
		const char* printed;
		int level;
		int warnings;
		int errors;
	};
	const Case cases[] = {
		{SevWarning, "\x1cIScript warning, \"defs.txt\" line 12:\n\x1cIm\n", 2, 1, 0},
		{SevError, "\x1cGScript error, \"defs.txt\" line 12:\n\x1cGm\n", 2, 0, 1},
		{SevOptionalError, "\x1cIScript warning, \"defs.txt\" line 12:\n\x1cIm\n", 2, 1, 0},
		{SevMessage, "\x1c" "DScript message, \"defs.txt\" line 12:\n\x1c" "Dm\n", 2, 0, 0},
		{SevLog, "Script message, \"defs.txt\" line 12:\nm\n", 5, 0, 0},
		{10, "", 0, 0, 0},
		{-1, "", 0, 0, 0},
	};
	for (const Case& c : cases)
	{
		SetUp();
		PrintCapture capture;
		pos.Message(c.severity, "%s", "m");
		EXPECT_EQ(capture.text, c.printed) << c.severity;
		if (c.printed[0] != '\0')
		{
			ASSERT_EQ(capture.levels.size(), 1u);
			EXPECT_EQ(capture.levels[0], c.level);
		}
		EXPECT_EQ(FScriptPosition::WarningCount, c.warnings) << c.severity;
		EXPECT_EQ(FScriptPosition::ErrorCount, c.errors) << c.severity;
	}
}

TEST_F(ScriptPositionMessages, DeveloperLevelFiltersDebugSeverities)
{
	PrintCapture capture;
	DeveloperLevel = 1;
	pos.Message(SevDebugWarning, "hidden");
	EXPECT_EQ(capture.text, "");
	EXPECT_EQ(FScriptPosition::WarningCount, 0);
	pos.Message(SevDebugError, "shown");
	EXPECT_EQ(FScriptPosition::WarningCount, 1);

	DeveloperLevel = 2;
	capture.text.clear();
	capture.levels.clear();
	pos.Message(SevDebugWarning, "shown");
	EXPECT_EQ(capture.text, "\x1cIScript warning, \"defs.txt\" line 12:\n\x1cIshown\n");
	EXPECT_EQ(FScriptPosition::WarningCount, 2);
	pos.Message(SevDebugMessage, "hidden");
	pos.Message(SevDebugLog, "hidden");
	EXPECT_EQ(capture.levels.size(), 1u);

	DeveloperLevel = 3;
	pos.Message(SevDebugMessage, "shown");
	EXPECT_EQ(capture.levels.size(), 2u);

	DeveloperLevel = 0;
	pos.Message(SevDebugError, "hidden");
	EXPECT_EQ(FScriptPosition::WarningCount, 2);
}

TEST_F(ScriptPositionMessages, ErrorSwitches)
{
	PrintCapture capture;
	FScriptPosition::OptionalErrorsAreErrors = true;
	pos.Message(SevOptionalError, "m");
	EXPECT_EQ(FScriptPosition::ErrorCount, 1);

	FScriptPosition::ErrorsAreFatal = true;
	EXPECT_EQ(ErrorOf([&] { pos.Message(SevError, "bad %d", 1); }), "Script error, \"defs.txt\" line 12:\nbad 1\n");
	EXPECT_EQ(ErrorOf([&] { pos.Message(SevOptionalError, "m"); }), "Script error, \"defs.txt\" line 12:\nm\n");
	FScriptPosition::ErrorsAreFatal = false;
	EXPECT_EQ(ErrorOf([&] { pos.Message(SevFatal, "m"); }), "Script error, \"defs.txt\" line 12:\nm\n");
	EXPECT_EQ(FScriptPosition::ErrorCount, 1);
}

TEST_F(ScriptPositionMessages, PositionFromScanner)
{
	FScanner sc;
	sc.OpenString("Lump.Txt", "a\nb\nc");
	sc.GetString();
	sc.GetString();
	FScriptPosition here(sc);
	EXPECT_EQ(here.SourceLine, 2);
	EXPECT_STREQ(here.SourceFile.GetChars(), "Lump.Txt");
	sc.UnGet();
	here = sc;
	EXPECT_EQ(here.SourceLine, 1);
}

TEST_F(ScriptPositionMessages, ParseHex)
{
	PrintCapture capture;
	EXPECT_EQ(ParseHex("1aF"), 431);
	EXPECT_EQ(ParseHex(""), 0);
	EXPECT_EQ(ParseHex("FFFFFFFF"), -1);
	EXPECT_EQ(ParseHex("123456789"), 0x23456789);
	EXPECT_EQ(capture.text, "");
	EXPECT_EQ(ParseHex("0x1"), 0);
	EXPECT_EQ(capture.text, "Bad hex number: 0x1\n");

	capture.text.clear();
	EXPECT_EQ(ParseHex("12g", &pos), 0);
	EXPECT_EQ(capture.text, "\x1cIScript warning, \"defs.txt\" line 12:\n\x1cIBad hex number: 12g\n");
	EXPECT_EQ(FScriptPosition::WarningCount, 1);
}

TEST(VersionInfo, FromText)
{
	struct Case
	{
		const char* text;
		VersionInfo expected;
	};
	const Case cases[] = {
		{"4.10", {4, 10, 0}},
		{"4.14.2", {4, 14, 2}},
		{"3", {3, 0, 0}},
		{"4.x", {65535, 0, 7}},
		{"70000", {65535, 0, 0}},
		{"2.70000.1", {2, 65535, 1}},
		{"1.2.3x", {65535, 2, 3}},
		{"1-2", {65535, 9, 7}},
	};
	for (const Case& c : cases)
	{
		VersionInfo version{9, 9, 7};
		version = c.text;
		EXPECT_EQ(version.major, c.expected.major) << c.text;
		EXPECT_EQ(version.minor, c.expected.minor) << c.text;
		EXPECT_EQ(version.revision, c.expected.revision) << c.text;
	}
	VersionInfo v;
	v = "2.4";
	EXPECT_TRUE(v >= MakeVersion(2, 4, 0));
	EXPECT_TRUE(v < MakeVersion(2, 4, 1));
	EXPECT_TRUE(MakeVersion(1, 65535, 65535) < MakeVersion(2, 0, 0));
	EXPECT_TRUE(MakeVersion(2, 4, 70000) > MakeVersion(2, 4, 65535));
}

}
