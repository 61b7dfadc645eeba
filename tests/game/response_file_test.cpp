// Response files: @name arguments replaced by the arguments in the file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/configuration/response_file.h"
#include "support/print_capture.h"
#include "support/tempdir.h"
#include "utility/arguments.h"

namespace
{

class ResponseFiles : public ::testing::Test
{
protected:
	void SetUp() override
	{
		saved = Args;
		Args = &arguments;
	}
	void TearDown() override { Args = saved; }

	void SetCommandLine(const std::vector<std::string>& words)
	{
		arguments.FlushArgs();
		for (const std::string& word : words)
		{
			arguments.AppendArg(word.c_str());
		}
	}

	std::vector<std::string> CommandLine() const
	{
		std::vector<std::string> words;
		for (int i = 0; i < arguments.NumArgs(); i++)
		{
			words.push_back(arguments.GetArg(i));
		}
		return words;
	}

	std::string At(const std::string& name) const { return "@" + (folder.path() / name).string(); }
	std::string PathOf(const std::string& name) const { return (folder.path() / name).string(); }

	testsupport::TempDir folder;
	FArgs arguments;
	FArgs* saved = nullptr;
	PrintCapture output;
};

using Words = std::vector<std::string>;

TEST(ResponseText, SplitsAtBlanksAndKeepsQuotedText)
{
	struct Case
	{
		const char* text;
		Words words;
	};
	const Case cases[] = {
		{ "-iwad \"my file.wad\" -file x", { "-iwad", "my file.wad", "-file", "x" } },
		{ "\"say \\\"hi\\\" now\"", { "say \"hi\" now" } },
		{ "a\\b \"c\\d\"", { "a\\b", "c\\d" } },
		{ "word\"quoted part\"tail", { "word", "quoted part", "tail" } },
		{ "\"unterminated to the end", { "unterminated to the end" } },
		{ "\"\" x", { "", "x" } },
		{ "\t\r\n  spaced\x01out\x1f", { "spaced", "out" } },
		{ "-file \xC3\xA9t\xC3\xA9.wad", { "-file", "\xC3\xA9t\xC3\xA9.wad" } },
		{ "", {} },
		{ "   \n\t", {} },
	};
	for (const Case& test : cases)
	{
		const TArray<FString> split = M_SplitResponseText(test.text);
		Words words;
		for (const FString& word : split) words.push_back(word.GetChars());
		EXPECT_EQ(words, test.words) << test.text;
	}
}

TEST_F(ResponseFiles, ExpandsInPlaceAndReports)
{
	folder.write("game.rsp", "-iwad \"my file.wad\" -file x");
	SetCommandLine({ "velmor", "-nosound", At("game.rsp"), "-skill", "3" });
	M_FindResponseFile();
	EXPECT_EQ(CommandLine(), (Words { "velmor", "-nosound", "-iwad", "my file.wad", "-file", "x", "-skill", "3" }));
	EXPECT_EQ(output.Take(), "Found response file " + PathOf("game.rsp") +
			"!\nAdded 1 response file, now have 8 command-line args:\n-nosound\n-iwad\nmy file.wad\n-file\nx\n-skill\n3\n");
}

TEST_F(ResponseFiles, NestedFilesAndMissingOnes)
{
	folder.write("inner.rsp", "-warp 1");
	folder.write("outer.rsp", "-fast " + At("inner.rsp") + " " + At("missing.rsp"));
	SetCommandLine({ "velmor", At("outer.rsp") });
	M_FindResponseFile();
	EXPECT_EQ(CommandLine(), (Words { "velmor", "-fast", "-warp", "1" }));
	const std::string printed = output.Take();
	EXPECT_NE(printed.find("No such response file (" + PathOf("missing.rsp") + ")!\n"), std::string::npos);
	EXPECT_NE(printed.find("Added 2 response files, now have 4 command-line args:\n"), std::string::npos);
}

TEST_F(ResponseFiles, EmptyFilesVanishWithoutCounting)
{
	folder.write("empty.rsp", "");
	folder.write("blank.rsp", "  \n\t ");
	SetCommandLine({ "velmor", At("empty.rsp"), "-a", At("blank.rsp") });
	M_FindResponseFile();
	EXPECT_EQ(CommandLine(), (Words { "velmor", "-a" }));
	EXPECT_EQ(output.Take().find("Added"), std::string::npos) << "nothing was expanded";

	SetCommandLine({ "velmor" });
	M_FindResponseFile();
	EXPECT_EQ(CommandLine(), (Words { "velmor" }));
	EXPECT_EQ(output.Take(), "");
}

TEST_F(ResponseFiles, AFileNamingItselfStopsAtTheLimit)
{
	folder.write("self.rsp", "-x " + At("self.rsp"));
	SetCommandLine({ "velmor", At("self.rsp") });
	M_FindResponseFile();
	EXPECT_EQ(arguments.NumArgs(), 101);
	EXPECT_STREQ(arguments.GetArg(100), "-x");
	const std::string printed = output.Take();
	EXPECT_NE(printed.find("Response file limit of 100 hit.\nIgnored response file " + PathOf("self.rsp") + ".\n"),
		std::string::npos);
	EXPECT_NE(printed.find("Added 100 response files, now have 101 command-line args:\n"), std::string::npos);
}

TEST_F(ResponseFiles, FilesThatCannotBeUsedAreRemovedWithAReason)
{
	folder.write("huge.rsp", std::string((1 << 20) + 1, 'a'));
	std::filesystem::create_directories(folder.path() / "folder.rsp");
	SetCommandLine({ "velmor", At("huge.rsp"), At("folder.rsp"), "-last" });
	M_FindResponseFile();
	EXPECT_EQ(CommandLine(), (Words { "velmor", "-last" }));
	const std::string printed = output.Take();
	EXPECT_NE(printed.find("Response file " + PathOf("huge.rsp") + " is too large (1048577 bytes; at most 1048576).\n"),
		std::string::npos);
	EXPECT_NE(printed.find("No such response file (" + PathOf("folder.rsp") + ")!\n"), std::string::npos);
	EXPECT_EQ(printed.find("Added"), std::string::npos);

	// Many arguments, each expansion multiplying them: the list stops
	// growing at its bound instead of exhausting memory.
	std::string many;
	for (int i = 0; i < 30000; i++) many += "a ";
	folder.write("many.rsp", many + At("many.rsp") + " " + At("many.rsp"));
	SetCommandLine({ "velmor", At("many.rsp") });
	M_FindResponseFile();
	EXPECT_LE(arguments.NumArgs(), 65537);
	EXPECT_NE(output.Take().find("would make more than 65536 command-line args; ignored.\n"), std::string::npos);
}

}
