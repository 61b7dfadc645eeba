// The Fennic parser driver: version directive, includes, namespaces, syntax
// errors and hostile input.

#include <filesystem>
#include <fstream>
#include <sstream>

#include "parser_fixture.h"
#include "scripting/compiler/nesting_limit.h"
#include "scripting/frontend/tree_dump.h"
#include "utility/arguments.h"

namespace
{

int CountClasses(FNX_TreeNode* top, const char* name)
{
	int count = 0;
	for (FNX_TreeNode* node : Ring(top))
	{
		if (node->NodeType == NT_Class && static_cast<FNX_Class*>(node)->NodeName == FName(name))
		{
			count++;
		}
	}
	return count;
}

}

TEST_F(FennicParserTest, VersionDirective)
{
	struct Case
	{
		const char* directive;
		VersionInfo version; // when accepted
		const char* error;   // part of the error when refused
	};
	const Case cases[] = {
		{"4.10", MakeVersion(4, 10, 0), nullptr},
		{"4.14.2", MakeVersion(4, 14, 2), nullptr},
		{"3.7.1", MakeVersion(3, 7, 1), nullptr},
		{"4", {}, "Bad version directive"},
		{"4.1x", {}, "Bad version directive"},
		{"4.65535", {}, "Bad version directive"},
		{"4.99999", {}, "Bad version directive"},
		{"", {}, "Bad version directive"},
		{"4.14.3", {}, "requires a newer version of Velmor"},
		{"5.0", {}, "Fennic version 5.0.0 is required, but your copy of Velmor only supports 4.14.2"},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.directive);
		ParseOutcome outcome = Parse(std::string("version \"") + c.directive + "\"\nclass A {}\n");
		if (c.error == nullptr)
		{
			EXPECT_EQ(outcome.error, "");
			EXPECT_EQ(outcome.state->ParseVersion, c.version);
			EXPECT_EQ(CountClasses(outcome.state->TopNode, "A"), 1);
		}
		else
		{
			EXPECT_NE(outcome.error.find(c.error), std::string::npos) << outcome.error;
		}
		TearDown();
	}
}

TEST_F(FennicParserTest, WithoutDirectiveTheVersionIs23AndTheFirstTokenStays)
{
	ParseOutcome outcome = Parse("class First {}");
	EXPECT_EQ(outcome.error, "");
	EXPECT_EQ(outcome.state->ParseVersion, MakeVersion(2, 3, 0));
	EXPECT_EQ(CountClasses(outcome.state->TopNode, "First"), 1);
}

TEST_F(FennicParserTest, RelativeIncludesResolveAgainstTheIncludingLump)
{
	Load({}, {{"res.pk3",
				 {{"dir/sub/main.fs",
					  "#include \"./a.fs\"\n#include \"../a.fs\"\n#include \"../../../a.fs\"\n"
					  "#include \"dir/sub/a.fs\"\nclass Main {}"},
					 {"dir/sub/a.fs", "class SubA {}"}, {"dir/a.fs", "class DirA {}"}}}});
	ParseOutcome outcome = ParseLump("dir/sub/main.fs");
	// The climb above the archive's root keeps the path as written, which
	// names no lump.
	EXPECT_NE(outcome.printed.find("Include script lump ../../../a.fs not found"), std::string::npos)
		<< outcome.printed;
	EXPECT_EQ(outcome.errors, 1);
	EXPECT_NE(outcome.error.find("1 errors while parsing"), std::string::npos) << outcome.error;
	EXPECT_NE(outcome.error.find("res.pk3:dir/sub/main.fs"), std::string::npos) << outcome.error;
	EXPECT_EQ(CountClasses(outcome.state->TopNode, "Main"), 1);
	EXPECT_EQ(CountClasses(outcome.state->TopNode, "DirA"), 1);
	// "./a.fs" and "dir/sub/a.fs" are the same path: parsed once.
	EXPECT_EQ(CountClasses(outcome.state->TopNode, "SubA"), 1);
}

TEST_F(FennicParserTest, IncludedTwiceIsParsedOnce)
{
	Load({}, {{"mod.pk3", {{"main.fs", "#include \"lib.fs\" #include \"lib.fs\" class Main {}"},
							  {"lib.fs", "#include \"lib.fs\" class Lib {}"}}}});
	ParseOutcome outcome = ParseLump("main.fs");
	EXPECT_EQ(outcome.error, "");
	EXPECT_EQ(CountClasses(outcome.state->TopNode, "Lib"), 1);
	EXPECT_EQ(CountClasses(outcome.state->TopNode, "Main"), 1);
}

TEST_F(FennicParserTest, NamespaceFollowsTheResourceFile)
{
	Load({{"fennic/core.fs", "class Core {}"}},
		{{"one.pk3", {{"one.fs", "class One {}"}}}, {"two.pk3", {{"two.fs", "class Two {}"}}}});
	ParseOutcome core = ParseLump("fennic/core.fs");
	EXPECT_EQ(core.error, "");
	EXPECT_EQ(core.state->FileNo, 0);
	EXPECT_EQ(core.ns, Namespaces.GlobalNamespace);

	ParseOutcome two = ParseLump("two.fs");
	EXPECT_EQ(two.state->FileNo, 2);
	ASSERT_NE(two.ns, nullptr);
	EXPECT_NE(two.ns, Namespaces.GlobalNamespace);
	EXPECT_EQ(two.ns->FileNum, 2);
}

TEST_F(FennicParserTest, EngineScriptsMayNotIncludeAnotherFilesLump)
{
	Load({{"fennic/core.fs", "#include \"fennic/extra.fs\" class Core {}"}},
		{{"mod.pk3", {{"fennic/extra.fs", "class Extra {}"}}}});
	int lump = fileSystem.CheckNumForFullName("fennic/core.fs");
	ASSERT_GE(lump, 0);
	FNXParseState state;
	PrintCapture capture;
	try
	{
		ParseOneScript(lump, state);
		ADD_FAILURE() << "no fatal error";
	}
	catch (const CFatalError& error)
	{
		EXPECT_EQ(std::string(error.GetMessage()), "File mod.pk3 is overriding core lump fennic/extra.fs.");
	}
	FatalErrorRaised = false;
	ConsoleOutputClosed = false;
}

// Reserved words the language has no place for end the lump; "long" is one
// the scanner still reads as a keyword ("float32" it reads as an identifier).
TEST_F(FennicParserTest, UnmappedKeywordEndsTheLumpWithoutCountingAnError)
{
	ParseOutcome outcome = Parse("class A {}\nclass B {}\nlong x;\nclass C {}\n");
	EXPECT_NE(outcome.printed.find("Unexpected token 'long'."), std::string::npos) << outcome.printed;
	EXPECT_EQ(outcome.errors, 0);
	EXPECT_EQ(outcome.error, "");
	EXPECT_EQ(CountClasses(outcome.state->TopNode, "B"), 1);
	EXPECT_EQ(CountClasses(outcome.state->TopNode, "C"), 0);
}

TEST_F(FennicParserTest, VoidVariableIsDroppedWithAMessage)
{
	ParseOutcome outcome = Parse("class A { void x; int y; }");
	EXPECT_NE(outcome.printed.find("Variables may not be of type void."), std::string::npos) << outcome.printed;
	EXPECT_EQ(outcome.errors, 0);
	EXPECT_EQ(outcome.error, "");
	auto* cls = static_cast<FNX_Class*>(outcome.state->TopNode);
	ASSERT_NE(cls, nullptr);
	// Only "int y" remains.
	EXPECT_EQ(RingTypes(cls->Body), std::vector<int>{NT_VarDeclarator});

	ParseOutcome twoTypes = Parse("class B { int, double z; }");
	EXPECT_NE(twoTypes.printed.find("Variables may be of only one type."), std::string::npos) << twoTypes.printed;
	EXPECT_EQ(static_cast<FNX_Class*>(twoTypes.state->TopNode)->Body, nullptr);
}

TEST_F(FennicParserTest, SyntaxErrorNamesTheTokenAndTheExpectedOnes)
{
	ParseOutcome outcome = Parse("const A = ;");
	EXPECT_EQ(outcome.errors, 1);
	EXPECT_NE(outcome.printed.find("Unexpected ';'\nExpecting "), std::string::npos) << outcome.printed;
	// Every way an expression can start is offered, joined by " or ".
	for (const char* expected : {"'-'", "'('", "identifier", "string constant", "'super'", "'!'", "'null'"})
	{
		EXPECT_NE(outcome.printed.find(expected), std::string::npos) << expected << "\n" << outcome.printed;
	}
	EXPECT_NE(outcome.printed.find(" or "), std::string::npos);
	EXPECT_NE(outcome.error.find("1 errors while parsing mod.pk3:scripts/a.fs"), std::string::npos) << outcome.error;
}

TEST_F(FennicParserTest, ErrorsAreNotReportedAgainUntilThreeTokensWereShifted)
{
	// After the first error, ";" and "y" are shifted before "]": too few.
	ParseOutcome close = Parse("class A { void F() { x = ; y ] ; } }");
	EXPECT_EQ(close.errors, 1) << close.printed;
	// Here "a", "=", "1", ";" come between the two bad tokens.
	ParseOutcome apart = Parse("class A { void F() { x = ; a = 1; y ] ; } }");
	EXPECT_EQ(apart.errors, 2) << apart.printed;
}

TEST_F(FennicParserTest, LumpEndingInsideAClassBody)
{
	ParseOutcome outcome = Parse("class A { int x;");
	EXPECT_NE(outcome.printed.find("Unexpected end of file\nExpecting "), std::string::npos) << outcome.printed;
	EXPECT_EQ(outcome.errors, 1);
	EXPECT_EQ(outcome.error, "1 errors while parsing mod.pk3:scripts/a.fs");
}

TEST_F(FennicParserTest, MissingOperandAfterRecoveryIsAFatalParseError)
{
	ParseOutcome outcome = Parse("const A = 1 + ( ] );");
	EXPECT_EQ(outcome.errors, 1);
	EXPECT_NE(outcome.printed.find("Unexpected ']'"), std::string::npos) << outcome.printed;
	EXPECT_EQ(outcome.error, "Fatal parse error");
}

TEST_F(FennicParserTest, DoubleCloseOfTypeArgumentsIsAnErrorUnderEveryVersion)
{
	for (const char* version : {"", "version \"4.14.2\"\n", "version \"2.4\"\n"})
	{
		SCOPED_TRACE(version);
		ParseOutcome joined = Parse(std::string(version) + "class A { map<int, array<int>> m; }");
		EXPECT_EQ(joined.errors, 1) << joined.printed;
		EXPECT_NE(joined.printed.find(">> without space in parametrized types only supported for fennic >= 4.15.1"),
			std::string::npos)
			<< joined.printed;
		TearDown();
		ParseOutcome spaced = Parse(std::string(version) + "class A { map<int, array<int> > m; }");
		EXPECT_EQ(spaced.errors, 0) << spaced.printed;
		EXPECT_EQ(spaced.error, "");
		TearDown();
	}
}

// A unit nested deeper than the parser's stack is refused with a counted
// error instead of being parsed as if it ended there.
TEST_F(FennicParserTest, NestingDeeperThanTheStackIsACountedError)
{
	std::string text = "const A = ";
	for (int i = 0; i < 5000; i++)
	{
		text += "(";
	}
	text += "1";
	for (int i = 0; i < 5000; i++)
	{
		text += ")";
	}
	text += "; class After {}";
	ParseOutcome outcome = Parse(text);
	EXPECT_NE(outcome.printed.find("Parser stack overflow"), std::string::npos) << outcome.printed.substr(0, 300);
	EXPECT_EQ(outcome.errors, 1);
	EXPECT_EQ(outcome.error, "1 errors while parsing mod.pk3:scripts/a.fs");
}

// Prefix operators nest as deep as the parser's stack allows, deeper than
// the nesting limit of the passes over the tree. The dump and the deep copy
// walk a tree inside the limit whole; past it, the dump is cut and the copy
// shares the source's subtrees below the limit instead of recursing on.
TEST_F(FennicParserTest, DeepestNestingBelowTheCapIsWalkedToTheNestingLimit)
{
	for (const int depth : {MaxNestingDepth - 10, 4000})
	{
		std::string text = "const A = ";
		for (int i = 0; i < depth; i++)
		{
			text += "- ";
		}
		text += "x;";
		ParseOutcome outcome = Parse(text);
		ASSERT_EQ(outcome.error, "") << outcome.printed.substr(0, 300);
		FString dump = FNX_PrintAST(outcome.state->TopNode);
		const bool cut = depth > MaxNestingDepth;
		EXPECT_EQ(dump.IndexOf("...") >= 0, cut) << depth;
		EXPECT_GT(dump.Len(), size_t(std::min(depth, MaxNestingDepth)) * 6);

		FNX_AST copyTree;
		FNX_TreeNode* copy = TreeNodeDeepCopy(&copyTree, outcome.state->TopNode, true);
		EXPECT_STREQ(FNX_PrintAST(copy).GetChars(), dump.GetChars());
		// The constant is the first level; its chain of operators follows.
		int copied = 1;
		FNX_TreeNode* source = static_cast<FNX_ConstantDef*>(outcome.state->TopNode)->Value;
		FNX_TreeNode* made = static_cast<FNX_ConstantDef*>(copy)->Value;
		while (made != source && made->NodeType == NT_ExprUnary)
		{
			copied++;
			source = static_cast<FNX_ExprUnary*>(source)->Operand;
			made = static_cast<FNX_ExprUnary*>(made)->Operand;
		}
		EXPECT_EQ(copied, cut ? MaxNestingDepth + 1 : depth + 1) << depth;
	}
}

TEST_F(FennicParserTest, DumpAstWritesOnlyCleanUnits)
{
	const std::filesystem::path previous = std::filesystem::current_path();
	std::filesystem::current_path(dir.path());
	FArgs* previousArgs = Args;
	const char* argv[] = {"velmor", "-dumpast"};
	FArgs args(2, argv);
	Args = &args;

	Load({}, {{"mod.pk3", {{"scripts/a.fs", "class DumpedClass { int x; }"}, {"scripts/b.fs", "class B { int x }"}}}});
	ParseOutcome clean = ParseLump("scripts/a.fs");
	ParseOutcome broken = ParseLump("scripts/b.fs");

	Args = previousArgs;
	std::filesystem::current_path(previous);

	EXPECT_EQ(clean.error, "");
	std::ifstream file(dir.path() / "mod.pk3.scripts.a.fs.ast");
	ASSERT_TRUE(file.good());
	std::stringstream written;
	written << file.rdbuf();
	EXPECT_EQ(written.str(), FNX_PrintAST(clean.state->TopNode).GetChars());
	EXPECT_NE(written.str().find("(class 'DumpedClass'"), std::string::npos) << written.str();

	EXPECT_NE(broken.error, "");
	EXPECT_FALSE(std::filesystem::exists(dir.path() / "mod.pk3.scripts.b.fs.ast"));
}

TEST(FennicDumpFileName, PathCharactersBecomeDots)
{
	EXPECT_STREQ(DumpFileName("mod.pk3:scripts/a.fs").GetChars(), "mod.pk3.scripts.a.fs.ast");
	EXPECT_STREQ(DumpFileName("a\\b?c|d").GetChars(), "a.b.c.d.ast");
}
