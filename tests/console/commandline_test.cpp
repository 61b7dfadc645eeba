#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/command_line.h"
#include "console/quoted_argument.h"
#include "console/cvars.h"

namespace
{
std::vector<std::string> Split(const char* text, bool literalBackslashes = false)
{
	FCommandLine argv(text, literalBackslashes);
	std::vector<std::string> result;
	for (int i = 0; i < argv.argc(); i++)
	{
		result.emplace_back(argv[i]);
	}
	return result;
}

struct SplitCase
{
	const char* label;
	const char* text;
	bool literalBackslashes;
	std::vector<std::string> expected;
};

const SplitCase splitCases[] = {
	{ "empty", "", false, {} },
	{ "separators only", " \t\x01\x1f  \x80\xff", false, {} },
	{ "word, quoted pair, word", "a \"b c\" d", false, { "a", "b c", "d" } },
	{ "colour escape in quotes", "\"x\\cy\"", false, { "x\x1cy" } },
	{ "colour escape outside quotes stays", "x\\cy", false, { "x\\cy" } },
	{ "escaped quote stays in the argument", "\"say \\\"hi\\\"\" next", false, { "say \"hi\"", "next" } },
	{ "escaped backslash", "\"a\\\\b\"", false, { "a\\b" } },
	{ "other escape is copied", "\"a\\qb\"", false, { "a\\qb" } },
	{ "backslash at the very end", "\"a\\", false, { "a\\" } },
	{ "word then quoted word", "word\"quoted\"", false, { "word", "quoted" } },
	{ "quoted word then word", "\"quoted\"word", false, { "quoted", "word" } },
	{ "empty quotes count", "a \"\" b", false, { "a", "", "b" } },
	{ "unterminated quote ends at the end", "cmd \"open end", false, { "cmd", "open end" } },
	{ "escaped last quote runs to the end", "\"ab\\\" c", false, { "ab\" c" } },
	{ "literal: quote after backslash closes", "\"ab\\\" c", true, { "ab\\", "c" } },
	{ "literal: no colour escape", "\"x\\cy\"", true, { "x\\cy" } },
	{ "high bytes split unquoted words", "ab\xc3\xa9""cd", false, { "ab", "cd" } },
	{ "high bytes stay inside quotes", "\"ab\xc3\xa9""cd\"", false, { "ab\xc3\xa9""cd" } },
	{ "lone dollar", "$ $$", false, { "$", "$$" } },
};

class CommandLineSplit : public ::testing::TestWithParam<SplitCase>
{
};

TEST_P(CommandLineSplit, GivesTheArguments)
{
	const SplitCase& c = GetParam();
	EXPECT_EQ(Split(c.text, c.literalBackslashes), c.expected) << c.label;
}

INSTANTIATE_TEST_SUITE_P(Cases, CommandLineSplit, ::testing::ValuesIn(splitCases));

TEST(CommandLine, DollarWordTakesTheVariablesValueWhole)
{
	FStringCVar variable("cltest_v", "two words", 0);
	FIntCVar number("cltest_n", 42, 0);

	EXPECT_EQ(Split("echo $cltest_v $CLTEST_N"), (std::vector<std::string>{ "echo", "two words", "42" }));
	EXPECT_EQ(Split("echo \"$cltest_v\""), (std::vector<std::string>{ "echo", "$cltest_v" }));
	EXPECT_EQ(Split("echo $cltest_nosuch"), (std::vector<std::string>{ "echo", "$cltest_nosuch" }));
	EXPECT_EQ(Split("echo $cltest_v\"q\""), (std::vector<std::string>{ "echo", "two words", "q" }));
}

TEST(CommandLine, VariableChangedBetweenCountAndFillKeepsTheCountedValue)
{
	FStringCVar variable("cltest_grow", "x", 0);
	FCommandLine argv("a $cltest_grow b");
	ASSERT_EQ(argv.argc(), 3);
	variable = "a much longer value than the block was sized for";
	EXPECT_STREQ(argv[1], "x");
	EXPECT_STREQ(argv[2], "b");
	EXPECT_EQ(argv.argc(), 3);
}

TEST(CommandLine, ArgumentsAreWritableAndStable)
{
	FCommandLine argv("one two three");
	char* second = argv[1];
	second[0] = 'T';
	EXPECT_STREQ(argv[1], "Two");
	EXPECT_EQ(argv.argc(), 3);
	EXPECT_STREQ(argv.args(), "one two three");
}

TEST(CommandLine, ShiftDropsTheFirstArgumentAndKeepsTheCount)
{
	FCommandLine argv("cmd a b");
	ASSERT_STREQ(argv[0], "cmd");
	argv.Shift();
	EXPECT_EQ(argv.argc(), 3);
	EXPECT_STREQ(argv[0], "a");
	EXPECT_STREQ(argv[1], "b");
	EXPECT_STREQ(argv[2], "b");

	FCommandLine single("cmd");
	ASSERT_STREQ(single[0], "cmd");
	single.Shift();
	EXPECT_STREQ(single[0], "cmd");

	FCommandLine unsplit("x y");
	unsplit.Shift();
	EXPECT_STREQ(unsplit[0], "x");
}

TEST(CommandLine, NullTextHasNoArguments)
{
	FCommandLine argv(nullptr);
	EXPECT_EQ(argv.argc(), 0);
}

// Names from game data become one quoted argument that splits back into
// exactly the name; control characters are refused.
TEST(CommandLine, QuotedArgumentsSplitBackIntoTheText)
{
	for (const char* text : {"Sewer Pipe", "", "a\"; quit; \"b", "back\\slash\\", "\\\"", "\\c[red]"})
	{
		FString quoted;
		ASSERT_TRUE(C_QuoteArgument(text, quoted)) << text;
		FString line = "cmd ";
		line += quoted;
		FCommandLine argv(line.GetChars());
		ASSERT_EQ(argv.argc(), 2) << line.GetChars();
		EXPECT_STREQ(argv[1], text);
	}
	FString quoted = "left over";
	EXPECT_FALSE(C_QuoteArgument("bell\x07", quoted));
	EXPECT_FALSE(C_QuoteArgument("tab\there", quoted));
	EXPECT_TRUE(quoted.IsEmpty());
}
}
