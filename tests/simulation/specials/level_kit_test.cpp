// The level kit itself: what it reads back from its description and how it
// runs tics.
#include <gtest/gtest.h>

#include "objects/thinker.h"
#include "level/tag_iterators.h"
#include "support/level_kit.h"
#include "../../objects/objects_support.h"

using namespace testsupport;

namespace
{

class DKitCounter : public DThinker
{
	DECLARE_CLASS(DKitCounter, DThinker)
public:
	static inline int ticks = 0;
	void Tick() override { ticks++; }
};
IMPLEMENT_CLASS(DKitCounter, false, false)

}

TEST(LevelKitTest, ChainOfRoomsFacesForward)
{
	LevelKit kit;
	kit.map.chain(3, 128, 0, {}, true);
	FLevelLocals* level = kit.Build();
	ASSERT_NE(level, nullptr);
	ASSERT_EQ(level->sectors.Size(), 3u);
	int shared = 0;
	for (line_t& line : level->lines)
	{
		if (line.backsector == nullptr) continue;
		shared++;
		const int front = line.frontsector->sectornum;
		EXPECT_EQ(line.backsector->sectornum, front + 1) << "line " << line.Index();
		EXPECT_TRUE(line.flags & ML_TWOSIDED);
	}
	EXPECT_EQ(shared, 2);
	// Each room's own lines, and its centre in the room's middle.
	for (int s = 0; s < 3; s++)
	{
		const sector_t& sector = level->sectors[unsigned(s)];
		EXPECT_EQ(sector.LinesCount, s == 1 ? 4 : 4) << s;
		for (int i = 0; i < sector.LinesCount; i++)
		{
			const line_t* line = sector.Lines[i];
			EXPECT_TRUE(line->frontsector == &sector || line->backsector == &sector);
		}
		EXPECT_EQ(sector.centerspot.X, 64 + 128 * s) << s;
		EXPECT_EQ(sector.centerspot.Y, 64) << s;
		EXPECT_EQ(sector.floorplane.ZatPoint(sector.centerspot.X, sector.centerspot.Y), 0);
		EXPECT_EQ(sector.ceilingplane.ZatPoint(sector.centerspot.X, sector.centerspot.Y), 128);
	}
}

TEST(LevelKitTest, WhatTheBinaryLayoutsCannotHold)
{
	LevelKit kit;
	kit.map.chain(2);
	kit.Tag(0, 70000);
	kit.Tag(0, 12);
	kit.LineId(3, 123456);
	kit.LineSpecial(3, 12, { 1 << 20, -5, 70000, 0, 1 }, 0x210);
	kit.BeforeHash([](FLevelLocals& level) { level.sectors[1].planes[0].Flags = 2; });
	FLevelLocals* level = kit.Build();
	ASSERT_NE(level, nullptr);
	EXPECT_TRUE(level->tagManager.SectorHasTag(0, 70000));
	EXPECT_EQ(level->tagManager.CountSectorTags(0), 2);
	FSectorTagIterator tagged(level->tagManager, 12);
	EXPECT_EQ(tagged.Next(), 0);
	EXPECT_EQ(tagged.Next(), -1);
	FLineIdIterator ids(level->tagManager, 123456);
	EXPECT_EQ(ids.Next(), 3);
	EXPECT_EQ(ids.Next(), -1);
	const line_t& line = level->lines[3];
	EXPECT_EQ(line.special, 12);
	EXPECT_EQ(line.args[0], 1 << 20);
	EXPECT_EQ(line.args[1], -5);
	EXPECT_EQ(line.args[2], 70000);
	EXPECT_EQ(line.args[4], 1);
	EXPECT_EQ(line.activation, 0x210u);
	EXPECT_EQ(level->sectors[1].planes[0].Flags, 2);
	EXPECT_EQ(::Level, level);
}

class LevelKitTicks : public objectstest::RegistryTest
{
};

TEST_F(LevelKitTicks, RunningTicsTicksThinkersAndAdvancesTheClocks)
{
	LevelKit kit;
	kit.map.room(0, 0, 64, 64);
	FLevelLocals* level = kit.Build();
	ASSERT_NE(level, nullptr);
	DKitCounter::ticks = 0;
	auto* counter = Create<DKitCounter>();
	counter->Level = level;
	level->Thinkers.Link(counter, 100);
	kit.RunTics(5);
	EXPECT_EQ(DKitCounter::ticks, 5);
	EXPECT_EQ(level->maptime, 5);
	EXPECT_EQ(level->time, 5);
	level->Thinkers.DestroyAllThinkers(true);
}
