// Sector tags and line ids: storing, removing, the owner queries and the
// walks by tag, on kit levels and on freedoom's MAP01.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <set>
#include <utility>
#include <vector>

#include "level/tag_iterators.h"
#include "support/console_commands.h"
#include "support/level_kit.h"
#include "support/print_capture.h"

using namespace testsupport;

namespace
{

template <class Iterator>
std::vector<int> Walk(Iterator it)
{
	std::vector<int> found;
	for (int i = 0; i < 100000; i++)
	{
		const int next = it.Next();
		found.push_back(next);
		if (next < 0) break;
	}
	return found;
}

// Three rooms in a row; sector 1 carries tag 3 from the map and 259 from
// the kit (both in bucket 3).
struct TaggedRooms
{
	LevelKit kit;
	FLevelLocals* level = nullptr;

	TaggedRooms()
	{
		kit.map.chain(3, 128, 0, {}, true);
		kit.map.sectors[1].tag = 3;
		kit.Tag(1, 259);
		level = kit.Build();
	}

	FTagManager& Tags() { return level->tagManager; }
};

}

TEST(TagManagerTest, TagsStoredOnceAndWalkedByBucket)
{
	TaggedRooms rooms;
	ASSERT_NE(rooms.level, nullptr);
	FTagManager& tags = rooms.Tags();
	EXPECT_EQ(Walk(FSectorTagIterator(tags, 259)), (std::vector<int>{ 1, -1 }));
	EXPECT_EQ(Walk(FSectorTagIterator(tags, 3)), (std::vector<int>{ 1, -1 }));
	EXPECT_EQ(Walk(FSectorTagIterator(tags, 0)), (std::vector<int>{ 0, 2, -1 }));
	EXPECT_EQ(Walk(FSectorTagIterator(tags, 515)), (std::vector<int>{ -1 })) << "same bucket, no sector";

	const int records = int(tags.SectorRecords().Size());
	tags.AddSectorTag(2, 0);
	tags.AddSectorTag(1, 259);
	EXPECT_EQ(int(tags.SectorRecords().Size()), records) << "tag 0 and a tag held already store nothing";
	EXPECT_EQ(tags.CountSectorTags(1), 2);
	EXPECT_FALSE(tags.SectorHasTags(2));

	// An exhausted walk stays exhausted.
	FSectorTagIterator it(tags, 259);
	it.Next();
	EXPECT_EQ(it.Next(), -1);
	EXPECT_EQ(it.Next(), -1);
}

TEST(TagManagerTest, LineIdsAndTheLineFormOfTagZero)
{
	TaggedRooms rooms;
	ASSERT_NE(rooms.level, nullptr);
	FTagManager& tags = rooms.Tags();
	FLevelLocals& level = *rooms.level;
	line_t* wall = nullptr;
	line_t* shared = nullptr;
	for (line_t& line : level.lines)
	{
		if (line.backsector == nullptr && wall == nullptr) wall = &line;
		if (line.backsector == &level.sectors[2]) shared = &line;
	}
	ASSERT_NE(wall, nullptr);
	ASSERT_NE(shared, nullptr);
	EXPECT_EQ(Walk(FSectorTagIterator(tags, 0, wall)), (std::vector<int>{ -1 }));
	EXPECT_EQ(Walk(FSectorTagIterator(tags, 0, shared)), (std::vector<int>{ 2, -1 }));
	EXPECT_EQ(Walk(FSectorTagIterator(tags, 0, nullptr)), (std::vector<int>{ -1 }));
	EXPECT_EQ(Walk(FSectorTagIterator(tags, 259, wall)), (std::vector<int>{ 1, -1 }));

	// A plain walk for INT_MIN is a tag like any other: never a sector
	// number taken from the chains.
	tags.AddSectorTag(0, INT_MIN);
	tags.HashTags();
	EXPECT_EQ(Walk(FSectorTagIterator(tags, INT_MIN)), (std::vector<int>{ 0, -1 }));
	EXPECT_EQ(Walk(FSectorTagIterator(tags, INT_MIN + 256)), (std::vector<int>{ -1 }));

	FTagManager ids(&level);
	ids.AddLineID(4, -1);
	ids.AddLineID(5, 0);
	ids.AddLineID(6, 7);
	ids.AddLineID(7, 263);
	ids.AddLineID(8, 7);
	ids.HashTags();
	EXPECT_EQ(ids.CountLineIDs(4), 0);
	EXPECT_EQ(Walk(FLineIdIterator(ids, 0)), (std::vector<int>{ 5, -1 }));
	EXPECT_EQ(Walk(FLineIdIterator(ids, 7)), (std::vector<int>{ 6, 8, -1 }));
	EXPECT_EQ(Walk(FLineIdIterator(ids, 263)), (std::vector<int>{ 7, -1 }));
	EXPECT_EQ(Walk(FLineIdIterator(ids, -1)), (std::vector<int>{ -1 }));
	// Ids given after hashing, as map set-up code does, are walked too.
	ids.AddLineID(9, 7);
	EXPECT_EQ(Walk(FLineIdIterator(ids, 7)), (std::vector<int>{ 6, 8, 9, -1 }));
	EXPECT_TRUE(ids.LineHasID(5, 0));
	EXPECT_EQ(ids.GetFirstLineID(8), 7);
}

TEST(TagManagerTest, RemovedTagsAreGoneFromQueriesAndWalks)
{
	TaggedRooms rooms;
	ASSERT_NE(rooms.level, nullptr);
	FTagManager& tags = rooms.Tags();
	tags.RemoveSectorTags(-1);
	tags.RemoveSectorTags(1000);
	EXPECT_TRUE(tags.SectorHasTag(1, 3));
	tags.RemoveSectorTags(1);
	tags.HashTags();
	EXPECT_FALSE(tags.SectorHasTag(1, 3));
	EXPECT_FALSE(tags.SectorHasTag(1, 259));
	EXPECT_EQ(tags.CountSectorTags(1), 0);
	EXPECT_EQ(tags.GetFirstSectorTag(1), 0);
	EXPECT_EQ(Walk(FSectorTagIterator(tags, 3)), (std::vector<int>{ -1 }));
	EXPECT_EQ(Walk(FSectorTagIterator(tags, 259)), (std::vector<int>{ -1 }));
	EXPECT_EQ(Walk(FSectorTagIterator(tags, 0)), (std::vector<int>{ 0, 2, -1 }))
		<< "a sector whose tags were removed stays out of the untagged walk";

	// Indexes past the start arrays answer "no tag".
	EXPECT_FALSE(tags.SectorHasTags(500));
	EXPECT_EQ(tags.GetSectorTag(500, 0), 0);
	EXPECT_FALSE(tags.LineHasID(50000, 0));
	EXPECT_EQ(tags.GetFirstLineID(-3), 0);
}

// A tag added to a sector after other sectors' records, as the level
// post-processor does, is found by every query and every walk.
TEST(TagManagerTest, TagAddedAfterOtherSectorsRecords)
{
	LevelKit kit;
	kit.map.room(0, 0, 64, 64);
	kit.map.room(128, 0, 64, 64);
	kit.map.sectors[0].tag = 5;
	kit.map.sectors[1].tag = 7;
	kit.Tag(0, 7);
	FLevelLocals* level = kit.Build();
	ASSERT_NE(level, nullptr);
	FTagManager& tags = level->tagManager;
	EXPECT_TRUE(tags.SectorHasTag(0, 7));
	EXPECT_EQ(tags.CountSectorTags(0), 2);
	EXPECT_EQ(tags.GetSectorTag(0, 0), 5);
	EXPECT_EQ(tags.GetSectorTag(0, 1), 7);
	EXPECT_EQ(tags.GetSectorTag(0, 2), 0);
	EXPECT_EQ(tags.GetSectorTag(0, -1), 0);
	EXPECT_EQ(tags.GetFirstSectorTag(0), 5);
	EXPECT_EQ(Walk(FSectorTagIterator(tags, 7)), (std::vector<int>{ 1, 0, -1 }));

	// Removed and given a tag again: only the new one counts.
	tags.RemoveSectorTags(0);
	tags.AddSectorTag(0, 7);
	tags.HashTags();
	EXPECT_EQ(tags.CountSectorTags(0), 1);
	EXPECT_EQ(tags.GetFirstSectorTag(0), 7);
	EXPECT_FALSE(tags.SectorHasTag(0, 5));
	EXPECT_EQ(Walk(FSectorTagIterator(tags, 7)), (std::vector<int>{ 1, 0, -1 }));
	EXPECT_EQ(Walk(FSectorTagIterator(tags, 5)), (std::vector<int>{ -1 }));
}

TEST(TagManagerTest, CompatibleWalkGoesInIndexOrder)
{
	LevelKit kit;
	kit.map.chain(4, 64, 0, {}, true);
	kit.Tag(3, 9);
	kit.Tag(1, 9);
	FLevelLocals* level = kit.Build();
	ASSERT_NE(level, nullptr);
	FSectorTagIterator it(level->tagManager, 9);
	EXPECT_EQ(it.NextCompat(true, -1), 1);
	EXPECT_EQ(it.NextCompat(true, 1), 3);
	EXPECT_EQ(it.NextCompat(true, 3), -1);
	EXPECT_EQ(it.NextCompat(false, -1), 3) << "the chain keeps the order of addition";
}

TEST(TagManagerTest, DumpTagsListsEveryRecordAndTheMarkers)
{
	// The Doom layout gives every line its tag as its id.
	LevelKit kit(MapBuilder::Doom);
	kit.map.room(0, 0, 64, 64);
	kit.map.room(128, 0, 64, 64);
	kit.map.sectors[0].tag = 5;
	kit.map.sectors[1].tag = 6;
	FLevelLocals* level = kit.Build();
	ASSERT_NE(level, nullptr);
	level->tagManager.RemoveSectorTags(0);
	PrintCapture capture;
	RunCommand("dumptags");
	std::string expected = "Sector -1, tag -1\nSector 1, tag 6\nSector -1, tag -1\n";
	for (const FTagRecord& record : level->tagManager.LineRecords())
	{
		expected += "Line " + std::to_string(record.owner) + ", ID " + std::to_string(record.tag) + "\n";
	}
	EXPECT_EQ(capture.Take(), expected);
	const auto& lines = level->tagManager.LineRecords();
	ASSERT_EQ(lines.Size(), level->lines.Size() + 1);
	EXPECT_EQ(lines.Last().owner, -1);
	EXPECT_EQ(lines.Last().tag, -1);
}

TEST(TagManagerTest, FreedoomMap01UntaggedSectorsAndLines)
{
	LevelKit kit;
	FLevelLocals* level = kit.LoadFreedoom("freedoom2.wad", "MAP01");
	if (level == nullptr) GTEST_SKIP() << "freedoom2.wad is not installed";
	std::vector<int> untagged = Walk(FSectorTagIterator(level->tagManager, 0));
	ASSERT_EQ(untagged.back(), -1);
	untagged.pop_back();
	ASSERT_EQ(untagged.size(), 186u);
	EXPECT_EQ(untagged[0], 0);
	EXPECT_EQ(untagged[1], 1);
	EXPECT_EQ(untagged[2], 2);
	EXPECT_EQ(untagged[183], 195);
	EXPECT_EQ(untagged[184], 196);
	EXPECT_EQ(untagged[185], 197);
	std::vector<int> lines = Walk(FLineIdIterator(level->tagManager, 0));
	EXPECT_EQ(lines.size(), 1052u) << "1051 lines and the end";
}

// A table of many owners and ids, built and changed in the orders map set-up
// and scripts use, against a plain list of (owner, id) pairs kept beside it:
// every walk and owner query gives the same answer as a scan of that list.
TEST(TagManagerTest, ManyIdsAddedRemovedAndAddedAfterHashingAgreeWithAScan)
{
	constexpr int lineCount = 6000;
	FTagManager ids;
	std::vector<std::pair<int, int>> added;
	std::set<std::pair<int, int>> held;
	auto add = [&](int line, int id) {
		ids.AddLineID(line, id);
		if (held.emplace(line, id).second) added.emplace_back(line, id);
	};
	// Every line an id, many sharing one (as binary maps give every line
	// its tag), ids past one hash bucket and negative ones.
	for (int line = 0; line < lineCount; line++) add(line, line % 7 == 0 ? line * 37 - 9000 : line % 3);
	ids.HashTags();
	for (int line = 0; line < lineCount; line += 5) add(line, 4096 + line % 11);
	add(17, 2);
	ids.RemoveLineIDs(300);
	ids.RemoveLineIDs(301);
	std::erase_if(added, [](const auto& pair) { return pair.first == 300 || pair.first == 301; });
	std::erase_if(held, [](const auto& pair) { return pair.first == 300 || pair.first == 301; });
	add(300, 1);

	std::set<int> tagsSeen { 123456 };
	for (const auto& pair : added) tagsSeen.insert(pair.second);
	for (int tag : tagsSeen)
	{
		std::vector<int> inOrder, owners;
		for (const auto& [owner, id] : added)
		{
			if (id != tag) continue;
			inOrder.push_back(owner);
			owners.push_back(owner);
		}
		inOrder.push_back(-1);
		std::sort(owners.begin(), owners.end());
		owners.erase(std::unique(owners.begin(), owners.end()), owners.end());
		ASSERT_EQ(Walk(FLineIdIterator(ids, tag)), inOrder) << "id " << tag;
		const TArray<int> found = ids.LinesWithID(tag);
		ASSERT_EQ(std::vector<int>(found.begin(), found.end()), owners) << "id " << tag;
	}
	EXPECT_EQ(ids.CountLineIDs(300), 1);
	EXPECT_EQ(ids.GetFirstLineID(300), 1);
	EXPECT_EQ(ids.CountLineIDs(301), 0);
	EXPECT_EQ(ids.GetLineID(5, 1), 4096 + 5);
	EXPECT_EQ(ids.LineRecords().Last().owner, -1) << "the end marker stays last after later additions";
}
