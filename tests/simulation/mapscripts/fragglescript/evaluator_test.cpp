// The FraggleScript tokenizer, the evaluator's operator table and the
// operators: precedence and direction, kinds of results, calls, and the
// errors that end a run.

#include "fragglescript_world.h"
#include "simulation/mapscripts/fragglescript/parser.h"

#include <climits>

namespace fstest
{
namespace
{

using Evaluator = FraggleWorld;

struct Expected
{
	const char* expression;
	int32_t type;
	int32_t number; // integer or fixed point
	const char* text = nullptr;
};

TEST_F(Evaluator, ExpressionsTakeTheTablesOrder)
{
	const std::string declarations = "int m = -3; int n = -7; string s = \"9\"; int mn = -2147483647; mn = mn - 1;";
	const Expected cases[] = {
		{ "10 - 4 - 3", SvInt, 3 },
		{ "3 * 5 / 2", SvInt, 6 },
		{ "1 == 2 != 3", SvInt, 1 },
		{ "(1) + (2)", SvInt, 3 },
		{ "((1 + 2)) * 2", SvInt, 6 },
		{ "\"ab\" \"cd\"", SvString, 0, "abcd" },
		{ "\"\\1\\a\\n\\t\\\"\\?\"", SvString, 0, "\x1c" "B\a\n\t\"?" },
		{ "1.2.3", SvFixed, 78643 },
		{ "7 % m", SvInt, 1 },
		{ "n % 3", SvInt, -1 },
		{ "7 / (m + 1)", SvInt, -3 },
		{ "1 + 2.5", SvFixed, 229376 },
		{ "2.5 * 2", SvFixed, 327680 },
		{ "5 / 2", SvInt, 2 },
		{ "5.0 / 2", SvFixed, 163840 },
		{ "\"a\" + 1.5", SvString, 0, "a1.5000" },
		{ "\"a\" + 7", SvString, 0, "a7" },
		{ "1 + \"2\"", SvInt, 3 },
		{ "\"10\" < \"9\"", SvInt, 0 },
		{ "\"abc\" == \"abc\"", SvInt, 1 },
		{ "\"abc\" < \"abd\"", SvInt, 0 },
		{ "-1.5", SvFixed, -98304 },
		{ "2 + -3", SvInt, -1 },
		{ "~0 | 0", SvInt, -1 },
		{ "!5", SvInt, 0 },
		{ "6 & 3", SvInt, 2 },
		{ "0 || 2", SvInt, 1 },
		{ "3 && 0", SvInt, 0 },
		{ "2 >= 2.0", SvInt, 1 },
		{ "1.5 > 1", SvInt, 1 },
		{ "1 <= 0", SvInt, 0 },
		{ "2147483647 + 1", SvInt, INT_MIN },
		{ "mn / (0 - 1)", SvInt, INT_MIN },
		{ "mn % (0 - 1)", SvInt, 0 },
		{ "s++", SvString, 0, "9" },
		{ "record(, 1)", SvInt, 0 },
		{ "record()", SvInt, 0 },
		{ "m.record(1, 2)", SvInt, 3 },
	};
	for (const Expected& c : cases)
	{
		SCOPED_TRACE(c.expression);
		const svalue_t value = Eval(c.expression, declarations);
		EXPECT_EQ(printed, "");
		EXPECT_EQ(value.type, c.type);
		if (c.type == SvString)
		{
			EXPECT_STREQ(value.string.GetChars(), c.text);
		}
		else EXPECT_EQ(value.value.i, c.number);
	}
	ASSERT_FALSE(Recorded.empty());
	EXPECT_EQ(Recorded.back(), (std::vector<std::string>{ "-3", "1", "2" })) << "the value before the point comes first";
}

TEST_F(Evaluator, AssignmentsAndSteps)
{
	AddSpawned(kit->Place(Derive("FsTarget"), 0, 64, 64));
	RunLevel("int a; int b; a = b = 3;\n"
			 "int x = 0; 0 && (x = 1); 1 || (x = 2);\n"
			 "int p = 4; int q = 4; string t = \"9\"; fixed f = 1.5;\n"
			 "int post = p++; int pre = ++q; t++; f--;\n"
			 "int i; keep(i = 2.5);\n"
			 "mobj o = 0; int same = o == -1;\n");
	EXPECT_EQ(Int("a"), 3);
	EXPECT_EQ(Int("b"), 3);
	EXPECT_EQ(Int("x"), 0) << "the right sides never ran";
	EXPECT_EQ(Int("post"), 4);
	EXPECT_EQ(Int("p"), 5);
	EXPECT_EQ(Int("pre"), 5);
	EXPECT_STREQ(Variable("t").string.GetChars(), "10");
	EXPECT_EQ(Variable("f").value.f, 32768);
	EXPECT_EQ(Int("i"), 2);
	EXPECT_EQ(Kept.type, SvFixed) << "the assignment's value is the right side as evaluated";
	EXPECT_EQ(Kept.value.f, 163840);
	EXPECT_EQ(Int("same"), 1) << "an actor's integer value is -1";
}

TEST_F(Evaluator, ErrorsEndTheRunWithTheirMessage)
{
	thinker->globalScope->NewVariable("number", SvInt);
	struct Case
	{
		const char* statement;
		const char* message;
	};
	const Case cases[] = {
		{ "keep(nothing);", "unknown variable 'nothing'\n" },
		{ "nothing = 1;", "unknown variable 'nothing'\n" },
		{ "nothing++;", "unknown variable 'nothing'\n" },
		{ "absent(1);", "no such function: 'absent'\n" },
		{ "number(1);", "'number' not a function\n" },
		{ "keep(1) 2;", "misplaced closing paren\n" },
		{ "keep(1 / 0);", "divide by zero\n" },
		{ "keep(1.0 / 0);", "divide by zero\n" },
		{ "keep(1 % 0);", "divide by zero\n" },
		{ "1 ++ 2;", "incorrect arguments to ++ operator\n" },
		{ "1 -- 2;", "incorrect arguments to -- operator\n" },
		{ "keep(2 * -3);", "couldnt evaluate expression: \n" },
		{ "keep(1 2);", "couldnt evaluate expression: 1 2 \n" },
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.statement);
		EXPECT_EQ(RunLevel(std::string("int before = 1;\n") + c.statement + "\nrecord(\"after\");"),
			std::string("Script -1, line 1: ") + c.message + "\n");
		EXPECT_TRUE(Recorded.empty()) << "the run ended at the error";
	}
	EXPECT_EQ(RunLevel("int before = 1;\nkeep(1) + "), "Script -1, line 1: missing ';'\n\n");
}

TEST_F(Evaluator, StatementsHoldAtMost256Tokens)
{
	// 2 tokens per term and 2 more: 127 terms fill the 256, 128 do not fit.
	auto sum = [](int terms) {
		std::string text = "keep(1";
		for (int i = 1; i < terms; i++) text += "+1";
		return text + ");";
	};
	EXPECT_EQ(RunLevel(sum(127)), "");
	EXPECT_EQ(intvalue(Kept), 127);
	EXPECT_EQ(RunLevel(sum(128)), "Script -1, line 0: too many tokens\n\n");
	EXPECT_EQ(RunLevel(sum(150)), "Script -1, line 0: too many tokens\n\n");

	// The most arguments one statement can carry arrive whole; a 129th
	// argument would need more tokens than a statement holds.
	auto call = [](int arguments) {
		std::string text = "record(0";
		for (int i = 1; i < arguments; i++) text += "," + std::to_string(i);
		return text + ");";
	};
	EXPECT_EQ(RunLevel(call(127)), "");
	ASSERT_EQ(Recorded.size(), 1u);
	EXPECT_EQ(Recorded[0].size(), 127u);
	EXPECT_EQ(Recorded[0].back(), "126");
	EXPECT_EQ(RunLevel(call(129)), "Script -1, line 0: too many tokens\n\n");
}

TEST_F(Evaluator, TextsThatEndInTheMiddleStopAtTheirEnd)
{
	const char* texts[] = { "keep(\"abc", "keep(\"ab\\", "record(\"a\" \"", "\"", "keep(1);\n\"open {" };
	for (const char* text : texts)
	{
		SCOPED_TRACE(text);
		RunLevel(text);
	}
	EXPECT_TRUE(Recorded.empty());
	EXPECT_EQ(intvalue(Kept), 1) << "the statement before the open string ran";
}

TEST_F(Evaluator, DebugPrintsTheTokens)
{
	script_debug = true;
	const std::string text = RunLevel("keep(\"x\", 1.5) ;");
	script_debug = false;
	EXPECT_EQ(text, "\n'keep' \t\t --function name\n'(' \t\t --operator\n'x' \t\t --string\n',' \t\t --operator"
					"\n'1.5' \t\t --number\n')' \t\t --operator\n");
}

} // namespace
} // namespace fstest
