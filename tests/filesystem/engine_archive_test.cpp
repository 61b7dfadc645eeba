#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "filesystem/filesystem.h"
#include "support/engine_archive.h"

namespace
{

class EngineArchive : public ::testing::Test
{
protected:
	void SetUp() override
	{
		VELMOR_SKIP_WITHOUT_ENGINE_ARCHIVE();
		std::vector<std::string> names = {VELMOR_ENGINE_ARCHIVE};
		ASSERT_TRUE(files.InitMultipleFiles(names));
	}

	FileSys::FileSystem files;
};

} // namespace

// The start-up code finds the archive's definitions by their short lump names
// and by full paths; a member at the wrong path, or a root MAPINFO that every
// game would read, shows up here before any reader of it exists.
TEST_F(EngineArchive, MembersAreFoundAsTheStartUpLooksForThem)
{
	for (const char* name : {"IWADINFO", "TEAMINFO", "TEXTCOLO", "X11R6RGB", "SPALDOOM", "SPALHTIC"})
	{
		const int lump = files.CheckNumForName(name);
		ASSERT_GE(lump, 0) << name;
		EXPECT_EQ(files.GetFileContainer(lump), 0) << name;
	}
	EXPECT_EQ(files.FileLength(files.CheckNumForName("SPALDOOM")), 768);
	EXPECT_EQ(files.FileLength(files.CheckNumForName("SPALHTIC")), 768);
	EXPECT_EQ(files.CheckNumForName("MAPINFO"), -1);

	for (const char* name : {"newconsolefont.hex", "compatibility.txt", "mapinfo/mindefaults.txt",
			 "mapinfo/common.txt", "mapinfo/doomcommon.txt", "mapinfo/doom1.txt", "mapinfo/doom2.txt",
			 "maparrows/arrow.txt", "maparrows/cheatarrow.txt", "engine/commonbinds.txt", "engine/defbinds.txt",
			 "engine/origbinds.txt", "engine/leftbinds.txt"})
	{
		EXPECT_GE(files.CheckNumForFullName(name), 0) << name;
	}
	// About 3.7 MB of glyph lines: far below it the font would lack scripts.
	EXPECT_GT(files.FileLength(files.CheckNumForFullName("newconsolefont.hex")), 3000000);
}
