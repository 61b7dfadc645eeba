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
#include "freedoom_map_fixture.h"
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

using FreedoomBlockmap = gametest::FreedoomMapFixture;

TEST_F(FreedoomBlockmap, AWholeMapWalkReturnsEveryListedLineOnce)
{
	if (!MountFreedoom2())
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
