// FraggleScript preprocessing: comments, strings, labels and sections, the
// dry run's section kinds, child scripts, includes and their limits.

#include "fragglescript_world.h"

#include <thread>

#include <pthread.h>

#include "utility/engine_errors.h"

namespace fstest
{
namespace
{

using Preprocessing = FraggleWorld;

// A child script of the given text, preprocessed.
DFsScript* Child(DFraggleThinker* thinker, const std::string& text, int number = 3)
{
	DFsScript* script = Create<DFsScript>();
	script->scriptnum = number;
	script->parent = thinker->levelscript;
	SetScriptText(script, text);
	script->Preprocess(thinker->Level);
	return script;
}

std::vector<DFsSection*> Sections(DFsScript* script)
{
	std::vector<DFsSection*> found;
	for (DFsSection* chain : script->sections)
	{
		for (DFsSection* section = chain; section != nullptr; section = section->next.Get()) found.push_back(section);
	}
	return found;
}

TEST_F(Preprocessing, CommentsStringsAndBraces)
{
	const std::string text = "a(); // { not a block\nb(\"}\"); /* { */ if (1) { c(); { } }";
	DFsScript* script = Child(thinker, text);
	std::string expected = text;
	for (const char* comment : { "// { not a block", "/* { */" })
	{
		const size_t at = expected.find(comment);
		expected.replace(at, strlen(comment), std::string(strlen(comment), ' '));
	}
	EXPECT_EQ(std::string(script->data.Data()), expected);
	std::vector<DFsSection*> sections = Sections(script);
	ASSERT_EQ(sections.size(), 2u);
	DFsSection* outer = script->FindSectionStart(int32_t(text.find("{ c")));
	DFsSection* inner = script->FindSectionStart(int32_t(text.find("{ }")));
	ASSERT_NE(outer, nullptr);
	ASSERT_NE(inner, nullptr);
	EXPECT_EQ(outer->end_index, int32_t(text.size() - 1));
	EXPECT_LT(inner->end_index, outer->end_index);
	EXPECT_EQ(outer->type, SectionIf);
	EXPECT_EQ(inner->type, SectionPlain);
	EXPECT_EQ(script->FindSectionEnd(inner->end_index), inner);
	EXPECT_EQ(script->len, int32_t(text.size()));
}

TEST_F(Preprocessing, SectionKindsOfTheDryRun)
{
	const std::string text = "if (1) { } elseif (0) { } else { }\nelse { }\nwhile (0) { }\n  for (i = 0, 0, 0) { }\nx(1) { }";
	DFsScript* script = Child(thinker, text);
	struct Case
	{
		const char* statement;
		int32_t type;
	};
	// An else written before its block is a name, not a call: its block
	// stays plain.
	const Case cases[] = { { "if", SectionIf }, { "elseif", SectionElseIf }, { "} else {", SectionPlain },
		{ "\nelse", SectionPlain }, { "while", SectionLoop }, { "for", SectionLoop }, { "x(1)", SectionPlain } };
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.statement);
		const size_t statement = text.find(c.statement);
		DFsSection* section = script->FindSectionStart(int32_t(text.find('{', statement)));
		ASSERT_NE(section, nullptr);
		EXPECT_EQ(section->type, c.type);
		if (c.type == SectionLoop)
		{
			EXPECT_EQ(section->loop_index, int32_t(statement));
		}
	}
}

TEST_F(Preprocessing, LabelsInChildScriptsOnly)
{
	PrintCapture capture;
	DFsScript* script = Child(thinker, "a(); foo: b(); : c();");
	DFsVariable* foo = script->VariableForName("foo");
	ASSERT_NE(foo, nullptr);
	EXPECT_EQ(foo->type, SvLabel);
	EXPECT_EQ(foo->value.i, 4) << "the character before the name";
	DFsVariable* unnamed = script->VariableForName("");
	ASSERT_NE(unnamed, nullptr);
	EXPECT_EQ(unnamed->type, SvLabel);
	EXPECT_EQ(capture.levels, std::vector<int>{ PRINT_BOLD });
	EXPECT_EQ(capture.Take(), "Script 3: ':' encountrered in incorrect position!\n");

	DFsScript* start = Child(thinker, "top: b();");
	EXPECT_EQ(start->VariableForName("top")->value.i, 0);

	RunLevel("foo: int x = 1;");
	EXPECT_EQ(thinker->levelscript->VariableForName("foo"), nullptr);
}

TEST_F(Preprocessing, Failures)
{
	try
	{
		Child(thinker, "a(); /* open");
		ADD_FAILURE() << "no error";
	}
	catch (const CFsError& error)
	{
		EXPECT_STREQ(error.msg, "script terminated inside comment\n");
	}
	for (const char* text : { "if (1) { a();", "if (1) { a(\"}\"); ", "{ { }", "{ \"open }" })
	{
		SCOPED_TRACE(text);
		try
		{
			Child(thinker, text, 7);
			ADD_FAILURE() << "no error";
		}
		catch (const CRecoverableError& error)
		{
			EXPECT_STREQ(error.GetMessage(), "Script 7: section error: no ending brace\n");
		}
	}
	// At level start the comment error leaves set-up as a script error.
	SetScriptText(thinker->levelscript, "/*");
	try
	{
		T_PreprocessScripts(level);
		ADD_FAILURE() << "no error";
	}
	catch (const CFraggleScriptError& error)
	{
		EXPECT_STREQ(error.GetMessage(), "script terminated inside comment\n");
	}
	// A string open at the end of the text outside blocks ends the scan.
	DFsScript* open = Child(thinker, "a(); \"{ /*");
	EXPECT_TRUE(Sections(open).empty());
}

TEST_F(Preprocessing, DeepNestingNeedsNoDeepStack)
{
	constexpr int Depth = 10000;
	const std::string text = std::string(Depth, '{') + std::string(Depth, '}');
	DFsScript* script = Create<DFsScript>();
	script->scriptnum = 1;
	SetScriptText(script, text);
	bool done = false;
	auto work = [&] {
		script->len = int32_t(text.size());
		script->ProcessFindChar(0);
		done = true;
	};
	// A thread of 1 MB of stack: a frame per block would need more.
	pthread_attr_t attributes;
	pthread_attr_init(&attributes);
	pthread_attr_setstacksize(&attributes, 1 << 20);
	pthread_t thread;
	auto entry = [](void* argument) -> void* {
		(*static_cast<decltype(work)*>(argument))();
		return nullptr;
	};
	ASSERT_EQ(pthread_create(&thread, &attributes, entry, &work), 0);
	pthread_join(thread, nullptr);
	pthread_attr_destroy(&attributes);
	ASSERT_TRUE(done);
	std::vector<DFsSection*> sections = Sections(script);
	ASSERT_EQ(sections.size(), size_t(Depth));
	for (int i = 0; i < Depth; i += 997)
	{
		DFsSection* section = script->FindSectionStart(i);
		ASSERT_NE(section, nullptr);
		EXPECT_EQ(section->end_index, 2 * Depth - 1 - i);
	}
	script->Destroy();
}

TEST_F(Preprocessing, ChildScriptsTakeTheirBlock)
{
	EXPECT_EQ(RunLevel("script 256 {\n record(1);\n}\nscript 0 { }\nscript 1 { record(2); }\nrecord(0);"), "");
	DFsScript* child = thinker->levelscript->children[256];
	ASSERT_NE(child, nullptr);
	EXPECT_STREQ(child->data.Data(), "\n record(1);");
	EXPECT_EQ(child->scriptnum, 256);
	EXPECT_EQ(child->parent.Get(), thinker->levelscript);
	EXPECT_STREQ(thinker->levelscript->children[0]->data.Data(), "");
	EXPECT_EQ(Recorded, (std::vector<std::vector<std::string>>{ { "0" } })) << "the parent skips its children's bodies";

	EXPECT_EQ(RunLevel("script 257 { }"), "Script -1, line 0: invalid newscript number\n\n");
	EXPECT_EQ(RunLevel("script -1 { }"), "Script -1, line 0: invalid newscript number\n\n");
	EXPECT_EQ(RunLevel("script 2;"), "Script -1, line 0: need seperators for newscript\n\n");
	EXPECT_EQ(RunLevel("script { }"), "Script -1, line 0: need newscript number\n\n");
}

class Includes : public FraggleWorld
{
protected:
	void SetUp() override
	{
		// The map's module first: the lumps after it are no map lumps.
		std::vector<uint8_t> emptyModule(32, 0);
		emptyModule[0] = 'A';
		emptyModule[1] = 'C';
		emptyModule[2] = 'S';
		emptyModule[4] = 8;
		lumps = {
			{ "BEHAVIOR", emptyModule },
			{ "INCA", Bytes("record(\"a\"); int fromlump = 1; inside: record(\"label\");") },
			{ "INCLOOP", Bytes("int n = 0; while (n < 3) { n = n + 1; } if (0) { } else { record(\"else\"); }") },
			{ "INCWAIT", Bytes("record(\"before\"); delay(2); record(\"after\", local);") },
			{ "INCSELF", Bytes("depth = depth + 1; include(\"INCSELF\");") },
			// Longer than the including script, with long tokens.
			{ "INCLONG", Bytes("string s = \"" + std::string(3000, 'x') + "\"; record(s == \"" + std::string(3000, 'x') +
							   "\");") },
		};
		FraggleWorld::SetUp();
	}
};

TEST_F(Includes, AnIncludedTextStaysWithTheScript)
{
	ASSERT_EQ(RunLevel("script 1 { int local = 5; include(\"INCA\"); include(\"INCA\"); record(fromlump); }\n"
					   "script 2 { include(\"INCA\"); gotolabel(inside); }"),
		"");
	ASSERT_TRUE(T_RunScript(level, 1, nullptr));
	Tics(1);
	EXPECT_EQ(Recorded, (std::vector<std::vector<std::string>>{ { "a" }, { "label" }, { "a" }, { "label" }, { "1" } }));
	DFsScript* script = thinker->levelscript->children[1];
	const unsigned size = script->data.Size();
	EXPECT_EQ(script->VariableForName("fromlump"), nullptr) << "the run's variables are cleared";
	ASSERT_NE(script->VariableForName("inside"), nullptr);
	EXPECT_EQ(script->VariableForName("inside")->type, SvLabel);

	// A second run reuses the text already appended.
	Recorded.clear();
	ASSERT_TRUE(T_RunScript(level, 1, nullptr));
	Tics(1);
	EXPECT_EQ(script->data.Size(), size);
	EXPECT_EQ(Recorded.size(), 5u);

	// A jump to an included label after the include returned runs there.
	Recorded.clear();
	ASSERT_TRUE(T_RunScript(level, 2, nullptr));
	Tics(1);
	EXPECT_EQ(Recorded, (std::vector<std::vector<std::string>>{ { "a" }, { "label" }, { "label" } }));
}

TEST_F(Includes, LoopsWaitsAndLimits)
{
	PrintCapture capture;
	ASSERT_EQ(RunLevel("script 1 { include(\"INCLOOP\"); record(n); }\n"
					   "script 2 { int local = 7; include(\"INCWAIT\"); record(\"back\"); }\n"
					   "script 3 { int depth = 0; include(\"INCSELF\"); }\n"
					   "script 4 { include(\"INCLONG\"); }\n"
					   "script 5 { include(\"NOSUCH\"); }"),
		"");
	ASSERT_TRUE(T_RunScript(level, 1, nullptr));
	Tics(1);
	EXPECT_EQ(Recorded, (std::vector<std::vector<std::string>>{ { "else" }, { "3" } }));

	Recorded.clear();
	ASSERT_TRUE(T_RunScript(level, 2, nullptr));
	Tics(1);
	EXPECT_EQ(Recorded, (std::vector<std::vector<std::string>>{ { "before" }, { "back" } }));
	Tics(1);
	EXPECT_EQ(Recorded.size(), 2u);
	Tics(1);
	EXPECT_EQ(Recorded.back(), (std::vector<std::string>{ "after", "7" })) << "the wait resumed inside the include";

	Recorded.clear();
	capture.Take();
	ASSERT_TRUE(T_RunScript(level, 3, nullptr));
	Tics(1);
	EXPECT_EQ(capture.Take(), "Script 3, line 0: include nesting too deep\n\n");

	ASSERT_TRUE(T_RunScript(level, 4, nullptr));
	Tics(1);
	EXPECT_EQ(Recorded, (std::vector<std::vector<std::string>>{ { "1" } }));

	ASSERT_TRUE(T_RunScript(level, 5, nullptr));
	try
	{
		Tics(1);
		ADD_FAILURE() << "no error";
	}
	catch (const CRecoverableError& error)
	{
		EXPECT_STREQ(error.GetMessage(), "include lump 'NOSUCH' not found!\n");
	}
}

} // namespace
} // namespace fstest
