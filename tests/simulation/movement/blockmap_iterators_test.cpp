// Walks of the blockmap's lines and linked actors.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "simulation/movement/blockmap_iterators.h"
#include "simulation/movement/movement_actors.h"
#include "simulation/movement/multi_block_iterators.h"
#include "level/polyobjects.h"

using testsupport::LevelBuilder;
using movementtest::MovementTest;

namespace
{

std::map<int, int> WalkLines(FLevelLocals& level, const FBoundingBox& box)
{
	std::map<int, int> seen;
	FBlockLinesIterator it(&level, box);
	while (line_t* line = it.Next())
	{
		seen[line->Index()]++;
	}
	return seen;
}

TEST(BlockLinesIteratorTest, ALineCrossingFourCellsIsReturnedOnce)
{
	LevelBuilder map;
	map.AddSector(0, 128);
	map.AddLine(0, 0, 500, 500, 0);
	map.AddLine(0, 500, 10, 500, 0);
	map.Finish();
	const std::map<int, int> seen = WalkLines(map.level, { 500, 0, 0, 500, 0 });
	EXPECT_EQ(seen, (std::map<int, int> { { 0, 1 }, { 1, 1 } }));
}

TEST(BlockLinesIteratorTest, CellsLeftOfTheGrid)
{
	// Origin at (0, 0): one vertical line in each of the first three columns.
	LevelBuilder map;
	map.AddSector(0, 128);
	map.AddLine(0, 0, 0, 100, 0);
	map.AddLine(200, 0, 200, 100, 0);
	map.AddLine(300, 0, 300, 100, 0);
	map.Finish();
	ASSERT_EQ(map.level.blockmap.bmaporgx, 0);
	// 100 units out still truncates into cell 0.
	EXPECT_EQ(WalkLines(map.level, { 50, 10, -100, 10, 0 }), (std::map<int, int> { { 0, 1 } }));
	// 300 units out: cells -2 and -1 are skipped, the rest are walked.
	EXPECT_EQ(WalkLines(map.level, { 50, 10, -300, 210, 0 }), (std::map<int, int> { { 0, 1 }, { 1, 1 } }));
	// Entirely outside.
	EXPECT_TRUE(WalkLines(map.level, { 50, 10, -600, -300, 0 }).empty());
}

TEST(BlockLinesIteratorTest, PolyobjectLinesComeFirstAndOnce)
{
	LevelBuilder map;
	map.AddSector(0, 128);
	map.AddLine(10, 10, 20, 10, 0);
	map.AddLine(30, 30, 40, 30, 0);
	// The polyobject spans the first two columns.
	map.AddLine(100, 50, 150, 50, 0);
	map.AddLine(150, 50, 150, 60, 0);
	map.AddLine(200, 10, 210, 10, 0);
	map.Finish();
	FLevelLocals& level = map.level;
	FPolyObj po;
	po.Level = &level;
	// The polyobject's walls: its bounds come from its sides' lines.
	side_t walls[2];
	for (unsigned i : { 2u, 3u })
	{
		walls[i - 2].linedef = &level.lines[i];
		level.lines[i].sidedef[0] = &walls[i - 2];
		po.Sidedefs.Push(&walls[i - 2]);
		po.Linedefs.Push(&level.lines[i]);
		po.Vertices.Push(level.lines[i].v1);
		po.Vertices.Push(level.lines[i].v2);
	}
	level.PolyBlockMap.Resize(unsigned(level.blockmap.bmapwidth * level.blockmap.bmapheight));
	for (FPolyBlock*& head : level.PolyBlockMap) head = nullptr;
	po.LinkPolyobj();

	std::vector<int> order;
	FBlockLinesIterator it(&level, FBoundingBox { 100, 0, 0, 250, 0 });
	while (line_t* line = it.Next()) order.push_back(line->Index());
	// Cell (0, 0) gives the polyobject's lines before its own; cell (1, 0)
	// enters the polyobject no more and repeats no line.
	EXPECT_EQ(order, (std::vector<int> { 2, 3, 0, 1, 4 }));

	// A polyobject without lines is passed over.
	FPolyObj empty;
	empty.Level = &level;
	empty.Vertices = po.Vertices;
	empty.LinkPolyobj();
	order.clear();
	FBlockLinesIterator again(&level, FBoundingBox { 100, 0, 0, 250, 0 });
	while (line_t* line = again.Next()) order.push_back(line->Index());
	EXPECT_EQ(order, (std::vector<int> { 2, 3, 0, 1, 4 }));
	level.ClearPolyBlockMap();
}

TEST(BlockLinesIteratorTest, KeptValidCountSkipsLinesOfTheSamePass)
{
	LevelBuilder map;
	map.AddSector(0, 128);
	map.AddLine(0, 0, 100, 100, 0);
	map.Finish();
	FBlockLinesIterator first(&map.level, 0, 0, 0, 0);
	EXPECT_NE(first.Next(), nullptr);
	FBlockLinesIterator same(&map.level, 0, 0, 0, 0, true);
	EXPECT_EQ(same.Next(), nullptr);
}

class BlockThingsIteratorTest : public MovementTest
{
protected:
	void SetUp() override
	{
		MovementTest::SetUp();
		map.AddSector(0, 128);
		map.Box(0, 0, 1024, 1024, 0);
		map.Finish();
	}

	LevelBuilder map;
};

TEST_F(BlockThingsIteratorTest, AnActorInSixCellsIsReturnedOnce)
{
	// 3 x 2 cells.
	AActor* wide = Place(map, 192, 128, 100);
	int count = 0;
	for (FBlockNode* node = wide->BlockNodeList; node != nullptr; node = node->chainnext) count++;
	ASSERT_EQ(count, 6);
	FBlockThingsIterator it(&map.level, 0, 0, 7, 7);
	EXPECT_EQ(it.Next(), wide);
	EXPECT_EQ(it.Next(), nullptr);
	EXPECT_EQ(it.numfixed, 1);
}

TEST_F(BlockThingsIteratorTest, ActorsInOneCellSkipTheHash)
{
	AActor* small = Place(map, 64, 64, 16);
	FBlockThingsIterator it(&map.level, 0, 0, 7, 7);
	EXPECT_EQ(it.Next(), small);
	EXPECT_EQ(it.Next(), nullptr);
	EXPECT_EQ(it.numfixed, 0);
}

TEST_F(BlockThingsIteratorTest, TheEleventhDistinctActorGoesIntoTheDynamicHash)
{
	for (int i = 0; i < 11; i++)
	{
		// Each straddles the line between cell rows 0 and 1.
		Place(map, 64 + 128 * (i % 8), i < 8 ? 128 : 384, 16);
	}
	FBlockThingsIterator it(&map.level, 0, 0, 7, 7);
	int returned = 0;
	while (it.Next() != nullptr) returned++;
	EXPECT_EQ(returned, 11);
	EXPECT_EQ(it.numfixed, 10);
	EXPECT_EQ(it.dynhash.Size(), 1u);
}

// A crowd on one spot across two cells: past 128 the chains start in a wide
// table of their own, and every actor still comes once, in the cells' order.
TEST_F(BlockThingsIteratorTest, ACrowdAcrossCellsIsReturnedOnceEach)
{
	std::vector<AActor*> crowd;
	for (int i = 0; i < 600; i++)
	{
		crowd.push_back(Place(map, 64 + (i % 7), 128, 16));
	}
	FBlockThingsIterator it(&map.level, 0, 0, 7, 7);
	std::set<AActor*> seen;
	std::vector<AActor*> order;
	while (AActor* actor = it.Next())
	{
		EXPECT_TRUE(seen.insert(actor).second) << "returned twice";
		order.push_back(actor);
	}
	EXPECT_EQ(seen.size(), crowd.size());
	EXPECT_GE(it.wideBuckets.Size(), 2 * crowd.size());
	// The cells' order: the first cell's list, newest first, holds them all.
	EXPECT_EQ(order.front(), crowd.back());
	EXPECT_EQ(order.back(), crowd.front());
}

TEST_F(BlockThingsIteratorTest, CentreOnlyReturnsTheCellOfTheCentre)
{
	// x exactly on the left edge of column 1.
	AActor* edge = Place(map, 128, 64, 16);
	FBlockThingsIterator left(&map.level, 0, 0, 0, 0);
	EXPECT_EQ(left.Next(true), nullptr);
	FBlockThingsIterator right(&map.level, 1, 0, 1, 0);
	EXPECT_EQ(right.Next(true), edge);
	// Without centre-only the left cell reports it too.
	FBlockThingsIterator any(&map.level, 0, 0, 0, 0);
	EXPECT_EQ(any.Next(false), edge);
}

TEST_F(BlockThingsIteratorTest, SwitchBlockKeepsTheHash)
{
	AActor* wide = Place(map, 128, 64, 16);
	FBlockThingsIterator it(&map.level, 0, 0, 0, 0);
	EXPECT_EQ(it.Next(), wide);
	it.SwitchBlock(1, 0);
	EXPECT_EQ(it.Next(), nullptr);
}

TEST(PortalGroupArrayTest, SpillsPastFourInlineEntries)
{
	FPortalGroupArray groups(1);
	for (uint16_t i = 0; i < 6; i++) groups.Add(uint16_t(i | FPortalGroupArray::UPPER));
	ASSERT_EQ(groups.Size(), 6u);
	EXPECT_EQ(groups[3], 3 | 0x8000);
	EXPECT_EQ(groups[5], 5 | 0x8000);
	EXPECT_EQ(groups.mode, 1);
}

} // namespace

namespace
{

TEST_F(BlockThingsIteratorTest, MultiGroupWalksInOneGroupMatchTheSingleWalks)
{
	AActor* looker = Place(map, 200, 200, 20);
	AActor* near = Place(map, 260, 200, 40);

	FPortalGroupArray groups(1);
	FMultiBlockLinesIterator lines(groups, looker, 300);
	EXPECT_TRUE(groups.inited);
	std::map<int, int> seen;
	FMultiBlockLinesIterator::CheckResult line;
	while (lines.Next(&line))
	{
		seen[line.line->Index()]++;
		EXPECT_EQ(line.position.X, 200);
		EXPECT_EQ(line.position.Y, 200);
		EXPECT_EQ(line.portalflags, 0);
	}
	EXPECT_EQ(seen, WalkLines(map.level, FBoundingBox(200, 200, 300)));

	FMultiBlockThingsIterator things(groups, looker);
	std::vector<AActor*> found;
	FMultiBlockThingsIterator::CheckResult thing;
	while (things.Next(&thing))
	{
		found.push_back(thing.thing);
		EXPECT_EQ(thing.position.Z, 20);
	}
	EXPECT_EQ(found.size(), 2u);
	EXPECT_NE(std::find(found.begin(), found.end(), near), found.end());
}

TEST_F(BlockThingsIteratorTest, APortalBackIntoItsOwnGroupEndsTheWalk)
{
	// A broken map: the room's ceiling portal leads into the room itself.
	map.LinkedPortal(0, 1, 128, 0, 0);
	map.level.sectorPortals[0].mDestination = map.Sector(0);
	FPortalGroupArray groups(1);
	FMultiBlockLinesIterator lines(groups, &map.level, 512, 512, 0, 56, 600, nullptr);
	FMultiBlockLinesIterator::CheckResult line;
	int count = 0;
	while (lines.Next(&line) && count < 100) count++;
	EXPECT_EQ(count, 4);
}

} // namespace
