// Every line that a freedoom2 map's blockmap lists is returned exactly once by
// a walk of the whole map, and no other line is.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "filesystem/filesystem.h"
#include "level/level_locals.h"
#include "game/flow/level_setup.h"
#include "simulation/movement/blockmap_iterators.h"
#include "support/tempdir.h"
#include "utility/arguments.h"

namespace
{

std::set<int> ListedLines(const FBlockmap& bmap, unsigned lineCount)
{
	std::set<int> listed;
	for (int cell = 0; cell < bmap.bmapwidth * bmap.bmapheight; cell++)
	{
		for (const int* entry = &bmap.blockmaplump[unsigned(bmap.blockmap[cell])] + 1; *entry != -1; entry++)
		{
			if (unsigned(*entry) < lineCount) listed.insert(*entry);
		}
	}
	return listed;
}

class FreedoomBlockmap : public ::testing::Test
{
protected:
	void SetUp() override
	{
		if (const char* old = getenv("VELMOR_HOME")) savedHome = old;
		setenv("VELMOR_HOME", home.path().c_str(), 1);
		savedLevel = ::Level;
		::Level = &level;
		savedArgs = Args;
		Args = &args;
	}

	void TearDown() override
	{
		level.ClearLevelData(true);
		::Level = savedLevel;
		Args = savedArgs;
		if (savedHome) setenv("VELMOR_HOME", savedHome->c_str(), 1);
		else unsetenv("VELMOR_HOME");
	}

	testsupport::TempDir home;
	std::optional<std::string> savedHome;
	FLevelLocals level;
	FArgs args;
	FLevelLocals* savedLevel = nullptr;
	FArgs* savedArgs = nullptr;
};

TEST_F(FreedoomBlockmap, AWholeMapWalkReturnsEveryListedLineOnce)
{
	const std::filesystem::path wad = std::filesystem::path(VELMOR_FREEDOOM_DIR) / "freedoom2.wad";
	// Every map load reads the engine archive's compatibility list.
	std::vector<std::string> files { wad.string(), std::string(VELMOR_SOURCE_DIR) + "/data/velmor/compatibility.txt" };
	if (!std::filesystem::exists(wad) || !fileSystem.InitMultipleFiles(files))
	{
		GTEST_SKIP() << "freedoom2.wad is not installed";
	}
	int maps = 0;
	for (int number = 1; number <= 32; number++)
	{
		char name[8];
		snprintf(name, sizeof(name), "MAP%02d", number);
		if (fileSystem.CheckNumForName(name) < 0) continue;
		SCOPED_TRACE(name);
		level.MapName = name;
		P_SetupLevel(&level, 0, true);
		const FBlockmap& bmap = level.blockmap;
		ASSERT_TRUE(bmap.isValid());
		maps++;

		std::vector<int> returned(level.lines.Size(), 0);
		FBlockLinesIterator it(&level, 0, 0, bmap.bmapwidth - 1, bmap.bmapheight - 1);
		while (line_t* line = it.Next()) returned[unsigned(line->Index())]++;

		const std::set<int> listed = ListedLines(bmap, level.lines.Size());
		for (unsigned i = 0; i < returned.size(); i++)
		{
			EXPECT_EQ(returned[i], listed.count(int(i)) ? 1 : 0) << "line " << i;
		}
		level.ClearLevelData(true);
	}
	EXPECT_EQ(maps, 32);
}

} // namespace
