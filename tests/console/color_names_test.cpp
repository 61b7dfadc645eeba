#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/colors.h"
#include "filesystem/filesystem.h"
#include "support/fixtures.h"
#include "support/print_capture.h"
#include "support/tempdir.h"

namespace
{

using testsupport::TempDir;
using testsupport::WadBuilder;

// The colour-name list is an outside text lump: blanks inside names, comment
// lines, trailing blanks and a damaged line must all be handled as the
// engine's own list would be.
class ColorNames : public testing::Test
{
protected:
	void Load(const char* list)
	{
		WadBuilder wad(true);
		if (list != nullptr)
		{
			wad.lump("X11R6RGB", list);
		}
		else
		{
			wad.lump("OTHER", "x");
		}
		std::vector<std::string> names{folder.write("colors.wad", wad.build()).string()};
		ASSERT_TRUE(fileSystem.InitMultipleFiles(names));
	}

	void TearDown() override { fileSystem.DeleteAll(); }

	TempDir folder;
};

TEST_F(ColorNames, NamesFromTheListLump)
{
	Load("! a comment line 1 2 3\n"
		 "255 250 250\t\tsnow\n"
		 " 47  79  79\t\tdark slate gray   \n"
		 "  0 191 255\t\tDeepSkyBlue\n");
	const struct
	{
		const char* name;
		const char* text;
	} cases[] = {
		{"snow", "#fffafa"}, {"Dark Slate Gray", "#2f4f4f"}, {"deepskyblue", "#00bfff"},
		{"dark slate", ""}, {"a comment line", ""}, {"ff 00 00", ""},
	};
	for (const auto& c : cases)
	{
		EXPECT_STREQ(V_GetColorStringByName(c.name, nullptr).GetChars(), c.text) << c.name;
	}
	EXPECT_EQ(V_GetColor("dark slate gray"), 0x2F4F4F);
	// Not a name: the text itself is the colour.
	EXPECT_EQ(V_GetColor("ff 8 0"), 0xFF8800);
}

TEST_F(ColorNames, MissingOrDamagedList)
{
	PrintCapture capture;
	Load(nullptr);
	EXPECT_TRUE(V_GetColorStringByName("snow", nullptr).IsEmpty());
	EXPECT_EQ(capture.Take(), "X11R6RGB lump not found\n");
	fileSystem.DeleteAll();

	Load("255 250 250 snow\n10 twenty 30 broken\n1 2 3 late\n");
	EXPECT_STREQ(V_GetColorStringByName("snow", nullptr).GetChars(), "#fffafa");
	EXPECT_TRUE(V_GetColorStringByName("late", nullptr).IsEmpty());
	EXPECT_EQ(capture.Take(), "X11R6RGB lump is corrupt\n");
}

// The list is read once and kept while the same files stay loaded: another
// set of files must bring its own list, not the colours of the last one.
TEST_F(ColorNames, ListFollowsTheLoadedFiles)
{
	Load("255 0 0 signal\n0 0 255 signal\n");
	EXPECT_STREQ(V_GetColorStringByName("SIGNAL", nullptr).GetChars(), "#ff0000");
	EXPECT_STREQ(V_GetColorStringByName("signal", nullptr).GetChars(), "#ff0000");
	fileSystem.DeleteAll();

	Load("0 255 0 signal\n");
	EXPECT_STREQ(V_GetColorStringByName("signal", nullptr).GetChars(), "#00ff00");
	fileSystem.DeleteAll();

	PrintCapture capture;
	Load(nullptr);
	EXPECT_TRUE(V_GetColorStringByName("signal", nullptr).IsEmpty());
	EXPECT_EQ(capture.Take(), "X11R6RGB lump not found\n");
}

TEST(ColorNamesWithoutFiles, NothingLoadedGivesNoName)
{
	PrintCapture capture;
	EXPECT_TRUE(V_GetColorStringByName("snow", nullptr).IsEmpty());
	EXPECT_EQ(capture.Take(), "");
}

}
