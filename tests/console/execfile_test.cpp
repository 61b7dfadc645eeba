#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "console/dispatch.h"
#include "console/exec_file.h"
#include "command_recorder.h"
#include "console/game_state.h"
#include "utility/arguments.h"
#include "support/print_capture.h"
#include "support/tempdir.h"

namespace
{

using testsupport::TempDir;
using Lines = std::vector<std::string>;

Lines Texts(const TArray<FString>& list)
{
	Lines texts;
	for (const FString& text : list)
	{
		texts.emplace_back(text.GetChars());
	}
	return texts;
}

class ExecFiles : public ::testing::Test
{
protected:
	void SetUp() override
	{
		savedState = gamestate;
		gamestate = GS_LEVEL;
	}
	void TearDown() override { gamestate = savedState; }

	// Parses a file into a fresh list, owned by the test.
	std::unique_ptr<FExecList> Parse(const std::string& path)
	{
		return std::unique_ptr<FExecList>(C_ParseExecFile(path.c_str(), nullptr));
	}
	std::string Write(const char* name, const std::string& text) { return folder.write(name, text).string(); }

	gamestate_t savedState = GS_STARTUP;
	TempDir folder;
	PrintCapture output;
};

TEST_F(ExecFiles, CommentsAndShortLinesAreLeftOut)
{
	const std::string path = Write("script.cfg",
		"bind a \"say x\" // a comment\n"
		"say \"http://example\"\n"
		"x\n"
		"\n"
		"// only a comment\n"
		"echo done\r\n"
		"say \"open // quote\n"
		"last");
	auto list = Parse(path);
	ASSERT_NE(list, nullptr);
	EXPECT_EQ(Texts(list->commandList),
		(Lines{"bind a \"say x\" ", "say \"http://example\"", "echo done\r", "say \"open // quote", "last"}));
	EXPECT_EQ(list->pullinList.Size(), 0u);
}

TEST_F(ExecFiles, NestedExecExpandsInPlace)
{
	const std::string inner = Write("inner.cfg", "two\nthree\n");
	const std::string outer = Write("outer.cfg", "one\nEXEC " + inner + " " + inner + "\nfour\nexec\n");
	auto list = Parse(outer);
	ASSERT_NE(list, nullptr);
	EXPECT_EQ(Texts(list->commandList), (Lines{"one", "two", "three", "two", "three", "four", "exec"}));
}

TEST_F(ExecFiles, FilesNamingEachOtherAreReadOnce)
{
	const std::string first = (folder.path() / "first.cfg").string();
	const std::string second = (folder.path() / "second.cfg").string();
	Write("first.cfg", "aa\nexec " + second + "\nexec " + first + "\nbb\n");
	Write("second.cfg", "cc\nexec " + first + "\ndd\n");
	auto list = Parse(first);
	ASSERT_NE(list, nullptr);
	EXPECT_EQ(Texts(list->commandList), (Lines{"aa", "cc", "dd", "bb"}));
	const std::string refusal = "Not reading \"" + first + "\" again: it is already being read\n";
	EXPECT_EQ(output.Take(), refusal + refusal);

	// Once read, the file may be read again.
	auto again = Parse(first);
	ASSERT_NE(again, nullptr);
	EXPECT_EQ(again->commandList.Size(), 4u);
}

TEST_F(ExecFiles, MissingFileIsReportedAndTheListKept)
{
	const std::string missing = (folder.path() / "none.cfg").string();
	EXPECT_EQ(Parse(missing), nullptr);
	EXPECT_EQ(output.Take(), "Could not open \"" + missing + "\"\n");

	const std::string outer = Write("outer.cfg", "one\nexec " + missing + "\ntwo\n");
	auto list = Parse(outer);
	ASSERT_NE(list, nullptr);
	EXPECT_EQ(Texts(list->commandList), (Lines{"one", "two"}));
}

TEST_F(ExecFiles, LongLinesArriveInReadsOf4094Characters)
{
	const std::string path = Write("long.cfg", "say " + std::string(9996, 'a') + "\nafter\n");
	auto list = Parse(path);
	ASSERT_NE(list, nullptr);
	ASSERT_EQ(list->commandList.Size(), 4u);
	EXPECT_EQ(list->commandList[0].Len(), 4094u);
	EXPECT_EQ(list->commandList[1].Len(), 4094u);
	EXPECT_EQ(list->commandList[2].Len(), 10000u - 2 * 4094u);
	EXPECT_STREQ(list->commandList[3].GetChars(), "after");
}

TEST_F(ExecFiles, PullinsAreFoundNextToTheScript)
{
	Write("mods/extra.wad", "PWAD");
	const std::string path = Write("mods/load.cfg", "pullin extra.wad missing.wad\nPULLIN\tother.pk3\nsay hi\n");
	auto list = Parse(path);
	ASSERT_NE(list, nullptr);
	EXPECT_EQ(Texts(list->pullinList),
		(Lines{(folder.path() / "mods/extra.wad").string(), "missing.wad", "other.pk3"}));
	EXPECT_EQ(Texts(list->commandList), (Lines{"say hi"}));

	// Only lines of a script are pull-ins.
	FExecList direct;
	direct.AddCommand("pullin extra.wad");
	EXPECT_EQ(Texts(direct.commandList), (Lines{"pullin extra.wad"}));
	EXPECT_EQ(direct.pullinList.Size(), 0u);

	EXPECT_EQ(output.Take(), "");
	C_DoCommand("pullin x.wad");
	EXPECT_EQ(output.Take(), "\x1c+Pullin\x1c- is only valid from .cfg\nfiles and only when used at startup.\n");
}

TEST_F(ExecFiles, ExecFileRunsTheCommandsInOrder)
{
	CommandRecorder recorder;
	CommandSpy spy("ef_rec", recorder);
	const std::string path = Write("run.cfg", "ef_rec 1\nef_rec 2; ef_rec 3\n");
	EXPECT_TRUE(C_ExecFile(path.c_str()));
	ASSERT_EQ(recorder.runs.size(), 3u);
	EXPECT_EQ(recorder.runs[2].args, (Lines{"ef_rec", "3"}));
	EXPECT_EQ(output.Take(), "");

	const std::string withPullin = Write("pull.cfg", "pullin x.wad\nef_rec 4\n");
	EXPECT_TRUE(C_ExecFile(withPullin.c_str()));
	EXPECT_EQ(output.Take(), "\x1c+Notice: Pullin files were ignored.\n");

	EXPECT_FALSE(C_ExecFile(Write("empty.cfg", "// nothing\n\n").c_str()));
	EXPECT_FALSE(C_ExecFile((folder.path() / "none.cfg").string().c_str()));
}

TEST_F(ExecFiles, AScriptThatRunsItselfIsRefused)
{
	const std::string path = (folder.path() / "self.cfg").string();
	std::vector<bool> answers;
	FConsoleCommand again("ef_again", [&](FCommandLine&, int) { answers.push_back(C_ExecFile(path.c_str())); });
	Write("self.cfg", "ef_again\n");
	EXPECT_TRUE(C_ExecFile(path.c_str()));
	EXPECT_EQ(answers, std::vector<bool>{false});
	EXPECT_NE(output.Take().find("already being read"), std::string::npos);
}

struct CommandLineCase
{
	std::vector<const char*> args;
	Lines commands;
};

class PlusWords : public ::testing::TestWithParam<CommandLineCase>
{
protected:
	void SetUp() override { saved = Args; }
	void TearDown() override { Args = saved; }
	FArgs* saved = nullptr;
};

TEST_P(PlusWords, BecomeCommandTexts)
{
	std::vector<const char*> args = GetParam().args;
	FArgs arguments(int(args.size()), args.data());
	Args = &arguments;
	std::unique_ptr<FExecList> list(C_ParseCmdLineParams(nullptr));
	if (GetParam().commands.empty())
	{
		EXPECT_EQ(list, nullptr);
		return;
	}
	ASSERT_NE(list, nullptr);
	EXPECT_EQ(Texts(list->commandList), GetParam().commands);
}

const CommandLineCase commandLineCases[] = {
	{{"prog", "+cmd", "w", "-opt", "v"}, {"cmd w "}},
	{{"prog", "+map", "e1 m1"}, {"map \"e1 m1\" "}},
	{{"prog", "+give", "a;quit"}, {"give \"a;quit\" "}},
	{{"prog", "+say", "a\"b", ""}, {"say \"a\\\"b\" \"\" "}},
	{{"prog", "+logfile", "/my docs\\c.txt"}, {"logfile \"/my docs\\\\c.txt\" "}},
	{{"prog", "+god"}, {"god"}},
	{{"prog", "+god", "+fly", "1", "+set", "x", "-5"}, {"god", "fly 1 ", "set x "}},
	{{"prog", "file.wad", "-warp", "1"}, {}},
	{{"prog", "+"}, {""}},
};
INSTANTIATE_TEST_SUITE_P(Cases, PlusWords, ::testing::ValuesIn(commandLineCases));

TEST(BuildString, QuotesWordsThatWouldSplitOrRunMore)
{
	const FString words[] = {"bind", "a b", "x;y", "tab\there", "plain", "q\"t", "", "/my docs\\\\c\\x", "q\\\"t", "c:\\\\c"};
	EXPECT_STREQ(BuildString(7, words).GetChars(), "bind \"a b\" \"x;y\" \"tab\there\" plain \"q\\\"t\" \"\" ");
	const FString single[] = {"a;b c"};
	EXPECT_STREQ(BuildString(1, single).GetChars(), "a;b c");
	// Inside quotes a backslash is doubled: the splitter reads \\, \" and \c
	// there as escapes. Outside quotes it reads backslashes as they are.
	EXPECT_STREQ(BuildString(3, words + 7).GetChars(), "\"/my docs\\\\\\\\c\\\\x\" \"q\\\\\\\"t\" c:\\\\c ");

	// What it builds splits back into the same words, as one command.
	const FString built = BuildString(10, words);
	FCommandLine argv(built.GetChars());
	ASSERT_EQ(argv.argc(), 10);
	for (int i = 0; i < 10; i++)
	{
		EXPECT_STREQ(argv[i], words[i].GetChars());
	}
}

}
