// The scanner over the lump directory: opening lumps by name and number.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "filesystem/filesystem.h"
#include "support/fixtures.h"
#include "support/print_capture.h"
#include "support/tempdir.h"
#include "utility/engine_errors.h"
#include "utility/scanner.h"

namespace
{

// The message of the CRecoverableError the call raises, or "" when none.
template<class Call>
std::string ErrorOf(Call&& call)
{
	try
	{
		call();
	}
	catch (const CRecoverableError& error)
	{
		return error.GetMessage();
	}
	return "";
}

}

TEST(Scanner, OpenLumpThroughTheLumpDirectory)
{
	testsupport::TempDir dir;
	std::string wad = dir.write("defs.wad",
						   testsupport::WadBuilder().lump("MAPINFO", "map MAP01\n{\n  next = \"MAP02\"\n}").build())
						  .string();
	ASSERT_TRUE(fileSystem.InitSingleFile(wad.c_str()));
	int lump = fileSystem.CheckNumForName("MAPINFO");
	ASSERT_GE(lump, 0);

	FScanner sc(lump);
	EXPECT_EQ(sc.ScriptLump, lump);
	EXPECT_EQ(std::string(sc.SourceName.GetChars()), fileSystem.GetFileFullPath(lump));
	std::vector<std::string> strings;
	while (sc.GetString())
	{
		strings.emplace_back(sc.TokenText);
	}
	EXPECT_EQ(strings, (std::vector<std::string>{"map", "MAP01", "{", "next", "=", "MAP02", "}"}));

	FScanner byName;
	byName.Open("mapinfo");
	ASSERT_TRUE(byName.GetString());
	EXPECT_STREQ(byName.TokenText, "map");
	EXPECT_EQ(ErrorOf([&] { byName.MustGetStringName("level"); }),
		"Script error, \"" + fileSystem.GetFileFullPath(lump) + "\" line 1:\nExpected 'level', got 'MAP01'.\n");

	EXPECT_EQ(ErrorOf([&] { byName.Open("NOSUCH"); }), "Could not find script lump 'NOSUCH'\n");
	fileSystem.DeleteAll();
}

TEST(Scanner, FreedoomPaletteIsReadAsBadTokensWithoutOverrun)
{
	std::string wad = std::string(VELMOR_FREEDOOM_DIR) + "/freedoom2.wad";
	if (!std::filesystem::exists(wad))
	{
		GTEST_SKIP() << "freedoom2.wad not installed";
	}
	ASSERT_TRUE(fileSystem.InitSingleFile(wad.c_str()));
	int lump = fileSystem.CheckNumForName("PLAYPAL");
	ASSERT_GE(lump, 0);

	PrintCapture capture;
	FScanner sc;
	sc.SetNoFatalErrors(true);
	sc.OpenLumpNum(lump);
	EXPECT_FALSE(sc.isText());
	size_t length = sc.ScriptText.Len();
	int reads = 0;
	while (sc.GetToken())
	{
		ASSERT_LT(++reads, int(length) + 1) << "reads do not move on";
	}
	EXPECT_TRUE(sc.GetToken() == false);
	EXPECT_NE(capture.text.find("Unexpected character: "), std::string::npos);
	// Every unexpected byte gets its own report.
	size_t reports = 0;
	for (size_t at = capture.text.find("(ASCII -"); at != std::string::npos; at = capture.text.find("(ASCII -", at + 1))
	{
		reports++;
	}
	EXPECT_GT(reports, 100u);
	fileSystem.DeleteAll();
}
