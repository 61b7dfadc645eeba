// FraggleScript statements: if chains, loops, declarations and their errors,
// run as level scripts.

#include "fragglescript_world.h"

namespace fstest
{
namespace
{

using Statements = FraggleWorld;

std::vector<std::string> Flat(const std::vector<std::vector<std::string>>& calls)
{
	std::vector<std::string> flat;
	for (const auto& call : calls)
	{
		for (const std::string& text : call) flat.push_back(text);
	}
	return flat;
}

TEST_F(Statements, ControlFlow)
{
	struct Case
	{
		const char* text;
		std::vector<std::string> recorded;
	};
	const Case cases[] = {
		{ "if (1) { record(1); } elseif (1) { record(2); } else { record(3); }", { "1" } },
		{ "if (0) { record(1); } elseif (1) { record(2); } else { record(3); }", { "2" } },
		{ "if (0) { record(1); } elseif (0) { record(2); } else { record(3); }", { "3" } },
		{ "if (0) { record(1); } else { record(3); } record(4);", { "3", "4" } },
		{ "if (1) record(1); if (0) record(2); if (2 > 1) { record(3); }", { "1", "3" } },
		{ "if (1) { } elseif (1) record(9); record(0);", { "0" } },
		{ "int i = 0; while (i < 3) { record(i); i = i + 1; }", { "0", "1", "2" } },
		{ "while (0) { record(1); } record(2);", { "2" } },
		{ "int i; for (i = 0, i < 3, i = i + 1) { record(i); }", { "0", "1", "2" } },
		{ "int i; for (i = 5, i < 3, i = i + 1) { record(i); } record(i);", { "5", "6" } },
		{ "int i = 0; while (i < 2) { i = i + 1; if (i == 1) { record(\"one\"); } else { record(\"two\"); } }",
			{ "one", "two" } },
		// A closing brace right after a statement without ";" belongs to it:
		// the loop is not repeated.
		{ "int i = 0; while (i < 3) { i = i + 1 } record(i);", { "1" } },
		{ "int a = 1, b = a + 1; record(a, b);", { "1", "2" } },
		{ "hub int h = 4; record(h);", { "4" } },
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.text);
		Recorded.clear();
		EXPECT_EQ(RunLevel(c.text), "");
		EXPECT_EQ(Flat(Recorded), c.recorded);
	}
}

TEST_F(Statements, Errors)
{
	struct Case
	{
		const char* text;
		const char* message;
	};
	const Case cases[] = {
		{ "if (1) { } record(1); else { }", "else statement without if\n" },
		{ "else { }", "else statement without if\n" },
		{ "record(1) { } elseif (1) { }", "elseif statement without if\n" },
		{ "if (1;", "parse error in if statement\n" },
		{ "if (1) { } elseif (1 { }", "parse error in elseif statement\n" },
		{ "while (1);", "no {} section given for loop\n" },
		{ "while (1 { }", "parse error in loop statement\n" },
		{ "for (1, 2, 3);", "need {} delimiters for for()\n" },
		{ "for (1, 2) { }", "incorrect arguments to for()\n" },
		{ "int 5;", "invalid name for variable: '5'\n" },
		{ "int a, , b;", "invalid name for variable: ','\n" },
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.text);
		EXPECT_EQ(RunLevel(c.text), std::string("Script -1, line 0: ") + c.message + "\n");
	}
}

TEST_F(Statements, RedeclarationKeepsTheValue)
{
	EXPECT_EQ(RunLevel("int kept = 1;"), "");
	thinker->levelscript->VariableForName("kept")->value.i = 5;
	// The same declaration run once more in the level script.
	PrintCapture capture;
	thinker->levelscript->ParseScript(-1, thinker);
	EXPECT_EQ(capture.Take(), "FS: redefined symbol: 'kept'\n");
	EXPECT_EQ(Int("kept"), 5);
}

} // namespace
} // namespace fstest
