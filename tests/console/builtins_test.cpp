#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <cctype>
#include <string>
#include <unistd.h>
#include <vector>

#include "console/builtin_commands.h"
#include "console/dispatch.h"
#include "command_recorder.h"
#include "utility/engine_errors.h"
#include "support/console_commands.h"
#include "support/fixtures.h"
#include "filesystem/filesystem.h"
#include "console/game_state.h"
#include "console/working_folder.h"
#include "support/print_capture.h"
#include "sink_fixture.h"
#include "utility/string_table.h"
#include "support/tempdir.h"
#include "support/wad_directory.h"

namespace
{

using testsupport::TempDir;
using testsupport::WadBuilder;

struct CommandCase
{
	const char* command;
	const char* printed;
};

class BuiltinCommands : public ::testing::Test
{
protected:
	std::string Run(const std::string& text)
	{
		output.Take();
		C_DoCommand(text.c_str());
		return output.Take();
	}

	std::string Quoted(const std::filesystem::path& path) const { return "\"" + path.string() + "\""; }

	testsupport::CommandsInALevel inLevel;
	TempDir folder;
	PrintCapture output;
};

TEST_F(BuiltinCommands, QuitAndExitEndTheEngineWithStatusZero)
{
	for (const char* command : {"quit", "exit"})
	{
		try
		{
			C_DoCommand(command);
			ADD_FAILURE() << command << " returned";
		}
		catch (const CExitEvent& event)
		{
			EXPECT_EQ(event.Reason(), 0) << command;
		}
	}
}

TEST_F(BuiltinCommands, ErrorRaisesARecoverableErrorWithTheText)
{
	try
	{
		C_DoCommand("error \"100% broken\"");
		ADD_FAILURE() << "no error raised";
	}
	catch (const CRecoverableError& error)
	{
		EXPECT_STREQ(error.GetMessage(), "100% broken");
	}
	EXPECT_EQ(Run("error"), "Usage: error <error text>\n");
	EXPECT_EQ(Run("error_fatal"), "Usage: error_fatal <error text>\n");
}

TEST_F(BuiltinCommands, ExecRunsFilesInTurnAndStopsAtTheFirstFailure)
{
	CommandRecorder recorder;
	CommandSpy spy("echo", recorder);
	const auto first = folder.write("first.cfg", "echo one\n");
	const auto second = folder.write("second.cfg", "echo two\n");
	const auto empty = folder.write("empty.cfg", "// nothing here\n");
	const auto missing = folder.path() / "missing.cfg";

	std::string printed = Run("exec " + Quoted(missing) + " " + Quoted(first));
	EXPECT_NE(printed.find("Could not exec \"" + missing.string() + "\"\n"), std::string::npos) << printed;
	EXPECT_TRUE(recorder.runs.empty());

	printed = Run("exec " + Quoted(first) + " " + Quoted(empty) + " " + Quoted(second));
	EXPECT_NE(printed.find("Could not exec \"" + empty.string() + "\"\n"), std::string::npos) << printed;
	ASSERT_EQ(recorder.runs.size(), 1u);
	EXPECT_EQ(recorder.runs[0].args, (std::vector<std::string>{"echo", "one"}));

	recorder.runs.clear();
	EXPECT_EQ(Run("exec"), "");
	EXPECT_TRUE(recorder.runs.empty());

	// Text of untrusted origin may not run scripts.
	UnsafeContext = true;
	Run("exec " + Quoted(second));
	UnsafeContext = false;
	EXPECT_TRUE(recorder.runs.empty());
}

TEST_F(BuiltinCommands, DirListsAFolderOrThePatternMatchesInIt)
{
	folder.write("b.wad", "b");
	folder.write("a.wad", "a");
	folder.write("notes.txt", "n");
	folder.write(".hidden.wad", "h");
	folder.write("maps.wad/inside.txt", "x");
	const std::string root = folder.path().string();

	output.Take();
	C_DoCommand(("dir " + root + "/*.wad").c_str());
	EXPECT_EQ(output.text, "Listing of " + root + "/*.wad:\na.wad\nb.wad\nmaps.wad <dir>\n");
	EXPECT_EQ(output.levels, (std::vector<int>{PRINT_HIGH, PRINT_HIGH, PRINT_HIGH, PRINT_BOLD}));

	EXPECT_EQ(Run("dir " + root), "Listing of " + root + ":\na.wad\nb.wad\nmaps.wad <dir>\nnotes.txt\n");
	EXPECT_EQ(Run("dir " + root + "/*.pk3"), "Nothing matching " + root + "/*.pk3\n");
	EXPECT_EQ(Run("dir " + root + "/nosuch"), "Nothing matching " + root + "/nosuch\n");
}

TEST_F(BuiltinCommands, DirWithoutAFolderUsesTheWorkingFolder)
{
	folder.write("only.wad", "x");
	folder.write("other.txt", "y");
	const FString previous = I_GetCWD();
	ASSERT_EQ(chdir(folder.path().c_str()), 0);
	const FString here = I_GetCWD();
	const std::string all = Run("dir");
	const std::string matched = Run("dir *.wad");
	ASSERT_EQ(chdir(previous.GetChars()), 0);

	EXPECT_EQ(std::filesystem::path(here.GetChars()), std::filesystem::canonical(folder.path()));
	EXPECT_EQ(all, std::string("Listing of ") + here.GetChars() + ":\nonly.wad\nother.txt\n");
	EXPECT_EQ(matched, "Listing of *.wad:\nonly.wad\n");
}

TEST_F(BuiltinCommands, Md5sumPrintsTheDigestOfEachFile)
{
	const auto abc = folder.write("abc.txt", "abc");
	const auto empty = folder.write("empty.bin", "");
	// Longer than one read block, and not a multiple of it.
	const auto longer = folder.write("long.bin", std::string(20000, 'a'));

	EXPECT_EQ(Run("md5sum " + Quoted(abc) + " " + Quoted(empty) + " " + Quoted(longer)),
		"900150983cd24fb0d6963f7d28e17f72 *" + abc.string() + "\n" +
		"d41d8cd98f00b204e9800998ecf8427e *" + empty.string() + "\n" +
		"9bb57f821953f3c232116e38badc8e96 *" + longer.string() + "\n");
	EXPECT_EQ(Run("md5sum nosuch " + Quoted(abc)),
		"nosuch: No such file or directory\n900150983cd24fb0d6963f7d28e17f72 *" + abc.string() + "\n");
	EXPECT_EQ(Run("md5sum " + Quoted(folder.path())), folder.path().string() + ": Is a directory\n");
	EXPECT_EQ(Run("md5sum"), "Usage: md5sum <file> ...\n");
}

class StringTableCommands : public BuiltinCommands
{
protected:
	void SetUp() override
	{
		BuiltinCommands::SetUp();
		LocalStrings.InsertString(0, default_table, FName("BT_HELLO"), "hi");
		LocalStrings.InsertString(0, MakeLanguageId('f', 'r'), FName("BT_HELLO"), "salut");
		LocalStrings.InsertString(0, MakeLanguageId('f', 'r', 'a'), FName("BT_HELLO"), "bonjour");
		LocalStrings.UpdateLanguage(nullptr);
	}
	void TearDown() override
	{
		LocalStrings.DeleteString(default_table, FName("BT_HELLO"));
		LocalStrings.DeleteString(MakeLanguageId('f', 'r'), FName("BT_HELLO"));
		LocalStrings.DeleteString(MakeLanguageId('f', 'r', 'a'), FName("BT_HELLO"));
		LocalStrings.UpdateLanguage(nullptr);
		BuiltinCommands::TearDown();
	}
};

TEST_F(StringTableCommands, PrintShowsATextOrSaysItIsUnknown)
{
	EXPECT_EQ(Run("print BT_HELLO"), "hi\n");
	EXPECT_EQ(Run("print x"), "x unknown\n");
	EXPECT_EQ(Run("print"), "print <name>: Print a string from the string table\n");
	EXPECT_EQ(Run("print BT_HELLO more"), "print <name>: Print a string from the string table\n");
}

TEST_F(StringTableCommands, PrintLocalizedReadsOneLanguageTable)
{
	const CommandCase cases[] = {
		{"printlocalized BT_HELLO FR", "salut\n"},
		{"printlocalized BT_HELLO fr", "salut\n"},
		{"printlocalized BT_HELLO Francais", "bonjour\n"},
		{"printlocalized BT_HELLO", "hi\n"},
		{"printlocalized BT_HELLO f", "hi\n"},
		{"printlocalized BT_HELLO de", "BT_HELLO\n"},
		{"printlocalized BT_NONE", "BT_NONE\n"},
		{"printlocalized", ""},
	};
	for (const CommandCase& c : cases)
	{
		EXPECT_EQ(Run(c.command), c.printed) << c.command;
	}
}

class WadDirectory : public BuiltinCommands
{
protected:
	void TearDown() override
	{
		fileSystem.DeleteAll();
		BuiltinCommands::TearDown();
	}
};

TEST_F(WadDirectory, WdirListsTheLumpsOfOneLoadedFileOrAll)
{
	const auto first = folder.write("first.wad", WadBuilder(true).lump("PLAYPAL", std::string(768, 'p')).lump("MAP01", "").build());
	const auto second = folder.write("second.wad", WadBuilder().lump("DEHACKED", "patch").build());
	std::vector<std::string> names = {first.string(), second.string()};
	ASSERT_TRUE(fileSystem.InitMultipleFiles(names));

	const std::string secondListing = Run("wdir second.wad");
	EXPECT_EQ(secondListing, "         5 DEHACKED\n");
	const std::string all = Run("wdir");
	EXPECT_NE(all.find("       768 PLAYPAL\n         0 MAP01\n"), std::string::npos) << all;
	EXPECT_NE(all.find(secondListing), std::string::npos);
	// More than one argument lists everything too.
	EXPECT_EQ(Run("wdir second.wad first.wad"), all);
	EXPECT_EQ(Run("wdir third.wad"), "third.wad must be loaded to view its directory.\n");
}

TEST_F(WadDirectory, WdirOfFreedoom2ListsEveryLump)
{
	const std::filesystem::path path = std::filesystem::path(VELMOR_FREEDOOM_DIR) / "freedoom2.wad";
	if (access(path.c_str(), R_OK) != 0)
	{
		GTEST_SKIP() << "freedoom2.wad is not installed";
	}
	const auto directory = testsupport::ReadWadDirectory(path);
	ASSERT_FALSE(directory.empty());
	std::vector<std::string> names = {path.string()};
	ASSERT_TRUE(fileSystem.InitMultipleFiles(names));
	const std::string listing = Run("wdir freedoom2.wad");
	EXPECT_EQ(size_t(std::count(listing.begin(), listing.end(), '\n')), directory.size());
}

// The log needs the real print sink, which writes to it.
class LogFileCommand : public SinkTest
{
protected:
	void TearDown() override
	{
		UnsafeContext = false;
		SinkTest::TearDown();
	}

	std::vector<std::string> Lines(const std::filesystem::path& path) const
	{
		std::vector<uint8_t> bytes = testsupport::readFile(path);
		std::vector<std::string> lines;
		std::string line;
		for (uint8_t byte : bytes)
		{
			if (byte == '\n')
			{
				lines.push_back(line);
				line.clear();
			}
			else
			{
				line += char(byte);
			}
		}
		EXPECT_TRUE(line.empty()) << "the log ends inside a line";
		return lines;
	}

	// The prefix, then the local time as "YYYY-MM-DD HH:MM:SS".
	static bool IsStamp(const std::string& line, const std::string& prefix)
	{
		const std::string form = "dddd-dd-dd dd:dd:dd";
		if (line.size() != prefix.size() + form.size() || line.compare(0, prefix.size(), prefix) != 0)
		{
			return false;
		}
		for (size_t i = 0; i < form.size(); i++)
		{
			const char c = line[prefix.size() + i];
			if (form[i] == 'd' ? !isdigit(uint8_t(c)) : c != form[i])
			{
				return false;
			}
		}
		return true;
	}
};

TEST_F(LogFileCommand, StartsAppendsAndStopsTheLog)
{
	const auto path = folder.path() / "x.log";
	C_DoCommand(("logfile \"" + path.string() + "\"").c_str());
	ASSERT_NE(Logfile, nullptr);
	Printf("first run\n");
	C_DoCommand("logfile");
	EXPECT_EQ(Logfile, nullptr);
	Printf("not logged\n");

	std::vector<std::string> lines = Lines(path);
	ASSERT_EQ(lines.size(), 3u);
	EXPECT_TRUE(IsStamp(lines[0], "Log started: ")) << lines[0];
	EXPECT_EQ(lines[1], "first run");
	EXPECT_TRUE(IsStamp(lines[2], "Log stopped: ")) << lines[2];

	// Any third word appends.
	C_DoCommand(("logfile \"" + path.string() + "\" yes").c_str());
	Printf("second run\n");
	C_DoCommand("logfile");
	lines = Lines(path);
	ASSERT_EQ(lines.size(), 6u);
	EXPECT_EQ(lines[4], "second run");

	// Only a path: the old log is gone. A new log closes the open one first.
	const auto other = folder.path() / "other.log";
	C_DoCommand(("logfile \"" + path.string() + "\"").c_str());
	C_DoCommand(("logfile \"" + other.string() + "\"").c_str());
	C_DoCommand("logfile");
	lines = Lines(path);
	ASSERT_EQ(lines.size(), 2u);
	EXPECT_TRUE(IsStamp(lines[1], "Log stopped: "));
	EXPECT_EQ(Lines(other).size(), 2u);
}

TEST_F(LogFileCommand, AnUnopenableLogLeavesNoLogActive)
{
	const auto path = folder.path() / "no" / "such" / "folder.log";
	const bool opened = execLogfile(path.string().c_str(), false);
	const std::string terminal = Terminal();
	EXPECT_FALSE(opened);
	EXPECT_EQ(Logfile, nullptr);
	EXPECT_EQ(terminal, "Could not start log " + path.string() + ": No such file or directory\n");

	// Text of untrusted origin may not redirect the log.
	UnsafeContext = true;
	C_DoCommand(("logfile \"" + (folder.path() / "x.log").string() + "\"").c_str());
	EXPECT_EQ(Logfile, nullptr);
}

}
