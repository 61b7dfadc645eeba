// The S-expression dump of the syntax tree.

#include "parser_fixture.h"
#include <algorithm>

#include "scripting/compiler/nesting_limit.h"
#include "scripting/frontend/tree_dump.h"

TEST(FennicTreeDump, EmptyUnitIsNil)
{
	EXPECT_STREQ(FNX_PrintAST(nullptr).GetChars(), "nil");
}

TEST_F(FennicParserTest, DumpOfAParsedUnit)
{
	ParseOutcome outcome = Parse("class Dumped : Base {\n"
								 "  const DumpK = \"q\\\"b\\\\t\\t\";\n"
								 "  void F() { if (a) return; dumpX = -dumpY; }\n"
								 "}\n"
								 "enum Kinds { One }");
	ASSERT_EQ(outcome.error, "") << outcome.printed;
	EXPECT_EQ(std::string(FNX_PrintAST(outcome.state->TopNode).GetChars()),
		"((class 'Dumped' ((identifier 'Base')) nil 00000000\n"
		"  (constant-def 'DumpK' (expr-const \"q\\\"b\\\\t\\x09\"))\n"
		"  (func-declarator 00000000 nil nil 'F' nil\n"
		"   (compound-stmt\n"
		"    (if-stmt ((expr-id 'a'))\n"
		"     ((return-stmt nil))\n"
		"     nil)\n"
		"    (expression-stmt (expr 48 ((expr-id 'dumpX')) ((expr 16 (expr-id 'dumpY'))))))))\n"
		" (enum 'Kinds' intauto ...)\n"
		" (constant-def 'One' (expr-const 0)) (enum-term))");
}

// The four for-each forms: their variables' names, the iterated expression
// and the body, in that order.
TEST_F(FennicParserTest, DumpOfTheForEachLoops)
{
	ParseOutcome outcome = Parse("version \"4.14\"\n"
								 "class DumpLoops {\n"
								 "  void F() {\n"
								 "    foreach (dumpElem : dumpArr) dumpN++;\n"
								 "    foreach (dumpKey, dumpVal : dumpMap) dumpN++;\n"
								 "    foreach (dumpThing, dumpPos, dumpFlags : dumpBlocks) dumpN++;\n"
								 "    foreach (Actor dumpMo : dumpIter) dumpN++;\n"
								 "  }\n"
								 "}");
	ASSERT_EQ(outcome.error, "") << outcome.printed;
	EXPECT_EQ(std::string(FNX_PrintAST(outcome.state->TopNode).GetChars()),
		"((class 'DumpLoops' nil nil 00000000\n"
		"  (func-declarator 00000000 nil nil 'F' nil\n"
		"   (compound-stmt\n"
		"    (array-iteration-stmt (var-name nil 'dumpElem')\n"
		"     ((expr-id 'dumpArr'))\n"
		"     ((expression-stmt (expr 12 (expr-id 'dumpN')))))\n"
		"    (map-iteration-stmt (var-name nil 'dumpKey')\n"
		"     (var-name nil 'dumpVal')\n"
		"     ((expr-id 'dumpMap'))\n"
		"     ((expression-stmt (expr 12 (expr-id 'dumpN')))))\n"
		"    (block-iteration-stmt (var-name nil 'dumpThing')\n"
		"     (var-name nil 'dumpPos')\n"
		"     (var-name nil 'dumpFlags')\n"
		"     ((expr-id 'dumpBlocks'))\n"
		"     ((expression-stmt (expr 12 (expr-id 'dumpN')))))\n"
		"    (cast-iteration-stmt (var-name nil 'Actor')\n"
		"     (var-name nil 'dumpMo')\n"
		"     ((expr-id 'dumpIter'))\n"
		"     ((expression-stmt (expr 12 (expr-id 'dumpN')))))))))");
}

// A long list wraps before the item that would pass column 200, and the list
// openings written just before the break move to the new line.
TEST_F(FennicParserTest, LongLinesWrapAtTwoHundredColumns)
{
	// A left-leaning chain of sums nests 60 lists deep before its first item.
	std::string text = "const Wrapped = v0";
	for (int i = 1; i < 60; i++)
	{
		text += " + v" + std::to_string(i);
	}
	text += ";";
	ParseOutcome outcome = Parse(text);
	ASSERT_EQ(outcome.error, "") << outcome.printed;
	std::string dump = FNX_PrintAST(outcome.state->TopNode).GetChars();
	size_t start = 0;
	int lines = 0;
	while (start < dump.size())
	{
		size_t end = dump.find('\n', start);
		if (end == std::string::npos) end = dump.size();
		std::string line = dump.substr(start, end - start);
		// The column count leaves out the blank before a name, the closings
		// of a line and the carried openings, so a line may run a little
		// past 200; it never runs on unbroken.
		EXPECT_LE(line.size(), 230u) << line;
		// No line ends in an opening that the next line's items belong to.
		EXPECT_NE(line.back(), '(') << line;
		lines++;
		start = end + 1;
	}
	EXPECT_GT(lines, 2);
	// Balanced, whatever the breaks.
	EXPECT_EQ(std::count(dump.begin(), dump.end(), '('), std::count(dump.begin(), dump.end(), ')'));
}

namespace
{

std::string SumOf(int terms)
{
	std::string text = "const Deep = v0";
	for (int i = 1; i < terms; i++)
	{
		text += " + v" + std::to_string(i);
	}
	return text + ";";
}

size_t DeepestIndentation(const std::string& dump)
{
	size_t deepest = 0;
	for (size_t start = 0; start < dump.size();)
	{
		const size_t blanks = dump.find_first_not_of(' ', start);
		deepest = std::max(deepest, (blanks == std::string::npos ? dump.size() : blanks) - start);
		const size_t end = dump.find('\n', start);
		start = end == std::string::npos ? dump.size() : end + 1;
	}
	return deepest;
}

}

// Lines of a deep tree stay indented at half the wrap width: indented by the
// whole depth, every item of a long chain broke its line and wrote the depth
// again in blanks, and the dump grew with the square of the depth.
TEST_F(FennicParserTest, DumpOfADeepChainGrowsWithItsLength)
{
	const int terms = 1000;
	ParseOutcome outcome = Parse(SumOf(terms));
	ASSERT_EQ(outcome.error, "") << outcome.printed.substr(0, 300);
	const std::string dump = FNX_PrintAST(outcome.state->TopNode).GetChars();
	EXPECT_EQ(dump.find("..."), std::string::npos);
	EXPECT_NE(dump.find("'v" + std::to_string(terms - 1) + "'"), std::string::npos);
	EXPECT_LT(dump.size(), 150u * terms);
	EXPECT_EQ(DeepestIndentation(dump), 100u);
	EXPECT_EQ(std::count(dump.begin(), dump.end(), '('), std::count(dump.begin(), dump.end(), ')'));
}

// A chain deeper than the nesting limit is cut where the limit lies, still
// balanced; the conversion refuses the tree with its error.
TEST_F(FennicParserTest, DumpOfATreePastTheNestingLimitIsCut)
{
	ParseOutcome outcome = Parse(SumOf(30000));
	ASSERT_EQ(outcome.error, "") << outcome.printed.substr(0, 300);
	const std::string dump = FNX_PrintAST(outcome.state->TopNode).GetChars();
	EXPECT_NE(dump.find("..."), std::string::npos);
	EXPECT_EQ(dump.find("'v0'"), std::string::npos);
	EXPECT_NE(dump.find("'v29999'"), std::string::npos);
	EXPECT_LT(dump.size(), 150u * MaxNestingDepth);
	EXPECT_EQ(std::count(dump.begin(), dump.end(), '('), std::count(dump.begin(), dump.end(), ')'));
}
