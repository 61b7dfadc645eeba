#include <gtest/gtest.h>

#include <string>

#include "console/cvars.h"
#include "console/dispatch.h"
#include "console/expressions.h"
#include "command_recorder.h"
#include "console/game_state.h"
#include "support/print_capture.h"
#include "scoped_cvar.h"
#include "utility/engine_errors.h"
#include "utility/system_hooks.h"

namespace
{

class ConsoleExpressions : public ::testing::Test
{
protected:
	void SetUp() override
	{
		savedState = gamestate;
		gamestate = GS_LEVEL;
		UnsafeContext = false;
		savedHooks = SystemHooks;
	}
	void TearDown() override
	{
		gamestate = savedState;
		UnsafeContext = false;
		SystemHooks = savedHooks;
	}

	std::string Run(const char* text)
	{
		output.Take();
		C_DoCommand(text);
		return output.Take();
	}

	gamestate_t savedState = GS_STARTUP;
	SystemCallbacks savedHooks{};
	PrintCapture output;
};

struct EvalCase
{
	const char* command;
	const char* printed;
};

TEST_F(ConsoleExpressions, EvalPrintsTheValueOfPrefixExpressions)
{
	const EvalCase cases[] = {
		{"eval + 1 2", "3\n"},
		{"eval * + 1 2 4", "12\n"},
		{"eval + ab 1", "ab1\n"},
		{"eval + 1 ab", "1ab\n"},
		{"eval + 0.5 x", "0.5x\n"},
		{"eval - ab 1", "-1\n"},
		{"eval && 0.5 1", "0\n"},
		{"eval && 1 -1", "1\n"},
		{"eval || 0 0.9", "0\n"},
		{"eval || 0 2", "1\n"},
		{"eval 1.", "1.\n"},
		{"eval / 1 0", "Inf\n"},
		{"eval % 7 4", "3\n"},
		{"eval ^ 2 10", "1024\n"},
		{"eval xor 6 3", "5\n"},
		{"eval & 6 3", "2\n"},
		{"eval | 6 3", "7\n"},
		{"eval < 1 2", "1\n"},
		{"eval >= 1 2", "0\n"},
		{"eval <> 2 2", "0\n"},
		{"eval == 2 2.0", "1\n"},
		// Words compare without regard to letter case.
		{"eval < abC abd", "1\n"},
		{"eval = ABC abc", "1\n"},
		{"eval != ABC abd", "1\n"},
		// A number against a word compares texts: "10" sorts before "9".
		{"eval < 10 9x", "1\n"},
		{"eval ! 0", "1\n"},
		{"eval ! word", "1\n"},
		{"eval ! ! 3", "1\n"},
		{"eval true", "1\n"},
		{"eval FALSE", "0\n"},
		// Operators are case-sensitive tokens.
		{"eval XOR", "XOR\n"},
		// Saturation instead of an undefined conversion of a huge value.
		{"eval & 1e300 1", "1\n"},
		// Arguments past the expression and the variable are ignored.
		{"eval 5", "5\n"},
	};
	for (const EvalCase& c : cases)
	{
		EXPECT_EQ(Run(c.command), c.printed) << c.command;
	}
}

TEST_F(ConsoleExpressions, MissingOperandsPrintTheOperatorThenUsage)
{
	EXPECT_EQ(Run("eval !"), "Missing argument to !\nUsage: eval <expression> [variable]\n");
	EXPECT_EQ(Run("eval + 1"), "Missing argument to +\nUsage: eval <expression> [variable]\n");
	EXPECT_EQ(Run("eval * + 1"), "Missing argument to +\nMissing argument to *\nUsage: eval <expression> [variable]\n");
	EXPECT_EQ(Run("eval"), "Usage: eval <expression> [variable]\n");
	EXPECT_EQ(Run("test"), "Usage: test <expr> <true cmd> [false cmd]\n");
	EXPECT_EQ(Run("test 1"), "Usage: test <expr> <true cmd> [false cmd]\n");
}

TEST_F(ConsoleExpressions, DeepNestingIsRefusedInsteadOfExhaustingTheStack)
{
	std::string command = "eval";
	for (int i = 0; i < 5000; i++)
	{
		command += " !";
	}
	command += " 0";
	const std::string printed = Run(command.c_str());
	EXPECT_EQ(printed.rfind("Expression nested deeper than 1000 levels\n", 0), 0u) << printed.substr(0, 80);
	EXPECT_NE(printed.find("Usage: eval <expression> [variable]\n"), std::string::npos);
}

TEST_F(ConsoleExpressions, EvalStoresIntoANamedVariable)
{
	ScopedCVar<FIntCVar> number("ex_number", 0, 0u);
	ScopedCVar<FStringCVar> text("ex_text", "", 0u);

	EXPECT_EQ(Run("eval * 3 4 ex_number"), "");
	EXPECT_EQ(**number, 12);
	EXPECT_EQ(Run("eval + ab cd ex_text ignored"), "");
	EXPECT_STREQ(**text, "abcd");
	EXPECT_EQ(Run("eval 2 nosuch"), "Unknown variable nosuch\n");
}

struct CheatAnswer
{
	static inline int asked = 0;
	static inline bool refuse = true;
	static bool Check(bool printMessage, bool)
	{
		asked++;
		if (printMessage && refuse)
		{
			Printf("cheats off\n");
		}
		return refuse;
	}
};

TEST_F(ConsoleExpressions, EvalAsksTheCheatTestBeforeSettingACheatVariable)
{
	ScopedCVar<FIntCVar> cheat("ex_cheat", 0, CVarFlags::Cheat);
	ScopedCVar<FIntCVar> plain("ex_plain", 0, 0u);
	SystemHooks.CheckCheatmode = &CheatAnswer::Check;
	CheatAnswer::asked = 0;

	CheatAnswer::refuse = true;
	EXPECT_EQ(Run("eval 7 ex_cheat"), "cheats off\n");
	EXPECT_EQ(**cheat, 0);
	CheatAnswer::refuse = false;
	EXPECT_EQ(Run("eval 7 ex_cheat"), "");
	EXPECT_EQ(**cheat, 7);
	EXPECT_EQ(CheatAnswer::asked, 2);

	CheatAnswer::refuse = true;
	EXPECT_EQ(Run("eval 7 ex_plain"), "");
	EXPECT_EQ(**plain, 7);
	EXPECT_EQ(CheatAnswer::asked, 2);
}

TEST_F(ConsoleExpressions, TestRunsTheCommandOfTheOutcome)
{
	CommandRecorder recorder;
	CommandSpy spy("echo", recorder);
	struct Case
	{
		const char* command;
		const char* ran; // null: nothing runs
	};
	const Case cases[] = {
		{"test 1 \"echo a\" \"echo b\"", "a"},
		{"test 0 \"echo a\" \"echo b\"", "b"},
		{"test 0 \"echo a\"", nullptr},
		{"test = x X \"echo same\" \"echo differ\"", "same"},
		{"test word \"echo a\" \"echo b\"", "b"},
		{"test 0.5 \"echo a\" \"echo b\" \"echo c\"", "a"},
	};
	for (const Case& c : cases)
	{
		recorder.runs.clear();
		EXPECT_EQ(Run(c.command), "") << c.command;
		if (c.ran == nullptr)
		{
			EXPECT_TRUE(recorder.runs.empty()) << c.command;
			continue;
		}
		ASSERT_EQ(recorder.runs.size(), 1u) << c.command;
		ASSERT_EQ(recorder.runs[0].args.size(), 2u);
		EXPECT_EQ(recorder.runs[0].args[1], c.ran) << c.command;
	}
}

// A command of either outcome may leave by exception (a quit, an error);
// the condition's value must not leak with it, which the sanitizer reports
// when the program ends.
TEST_F(ConsoleExpressions, TestLetsItsCommandFail)
{
	for (const char* command : {"test 1 \"error broken\"", "test 0 \"echo a\" \"error broken\""})
	{
		EXPECT_THROW(C_DoCommand(command), CRecoverableError) << command;
	}
}

TEST(ConsoleNumberSyntax, IsFloatAcceptsExactlyTheNumberForms)
{
	const char* numbers[] = {"5", "-5", "+5", "5.5", ".5", "-.5", "1e5", "1E+5", "1e-5", "2.5e3", "007"};
	const char* others[] = {"", "-", "+", ".", "5.", "e5", "1e", "1e+", "5a", "1.5.5", "--5", " 5", "5 ", "0x10",
		"inf", "nan"};
	for (const char* text : numbers)
	{
		EXPECT_TRUE(IsFloat(text)) << text;
	}
	for (const char* text : others)
	{
		EXPECT_FALSE(IsFloat(text)) << text;
	}
}

TEST(ConsoleProductions, CoercionsConvertInPlace)
{
	FProduction* left = NewDoubleProd(2.5);
	FProduction* right = NewStringProd("x");
	MaybeStringCoerce(left, right);
	ASSERT_EQ(left->Type, FProduction::String);
	EXPECT_STREQ(static_cast<FStringProd*>(left)->Text(), "2.5");
	EXPECT_STREQ(static_cast<FStringProd*>(right)->Text(), "x");

	DoubleCoerce(left, right);
	ASSERT_EQ(left->Type, FProduction::Double);
	ASSERT_EQ(right->Type, FProduction::Double);
	EXPECT_EQ(static_cast<FDoubleProd*>(left)->Value, 2.5);
	EXPECT_EQ(static_cast<FDoubleProd*>(right)->Value, 0.0);

	// Two numbers stay numbers unless a text is demanded.
	MaybeStringCoerce(left, right);
	EXPECT_EQ(left->Type, FProduction::Double);
	MustStringCoerce(left, right);
	EXPECT_STREQ(static_cast<FStringProd*>(right)->Text(), "0");
	FreeProduction(left);
	FreeProduction(right);
}

}
