// Polyobjects from start lines, explicit lines, start spots and anchors.
#include <gtest/gtest.h>

#include <string>

#include "level/gamedefs/editor_numbers.h"
#include "support/line_action_setup_support.h"
#include "support/print_capture.h"

using namespace testsupport;

namespace
{

class PolyobjectSetup : public setuptest::LoadedMap
{
protected:
	void SetUp() override
	{
		LoadedMap::SetUp();
		for (int kind = SMT_PolyAnchor; kind <= SMT_PolySpawnHurt; kind++) entries[kind - SMT_PolyAnchor].Special = int16_t(kind);
	}

	FMapThing Spot(int kind, int number, double x, double y, double health = 1)
	{
		FMapThing thing;
		thing.info = &entries[kind - SMT_PolyAnchor];
		thing.EdNum = int16_t(9300 + kind - SMT_PolyAnchor);
		thing.angle = int16_t(number);
		thing.pos = { x, y, 0 };
		thing.Health = health;
		return thing;
	}

	// A big room with a square polyobject 1 (start line) drawn at
	// (100, 100), to be moved to (300, 300).
	void SquareMap(int kind = SMT_PolySpawn, double health = 1)
	{
		MapBuilder map(MapBuilder::Hexen);
		map.room(0, 0, 512, 512);
		map.polyobject(1, 100, 100, 64, 0, 300, 300);
		LoadMap(map);
		loader().MapThingsConverted.Clear();
		loader().MapThingsConverted.Push(Spot(SMT_PolyAnchor, 1, 132, 132));
		loader().MapThingsConverted.Push(Spot(kind, 1, 300, 300, health));
	}

	EditorNumberEntry entries[4];
};

TEST_F(PolyobjectSetup, AClosedSquareCollectsItsSidesLinesAndVerticesOnce)
{
	SquareMap();
	PrintCapture capture;
	loader().PO_Init();
	EXPECT_EQ(capture.Take(), "");
	ASSERT_EQ(level().Polyobjects.Size(), 1u);
	const FPolyObj& po = level().Polyobjects[0];
	EXPECT_EQ(po.tag, 1);
	EXPECT_EQ(po.Sidedefs.Size(), 4u);
	EXPECT_EQ(po.Linedefs.Size(), 4u);
	EXPECT_EQ(po.Vertices.Size(), 4u);
	for (const side_t* side : po.Sidedefs) EXPECT_EQ(side->Flags & 0x40, 0x40);
	for (const line_t& line : level().lines) EXPECT_NE(line.special, 1);
	// The anchor at the square's middle lands on the spot.
	EXPECT_DOUBLE_EQ(po.CenterSpot.X, 300);
	EXPECT_DOUBLE_EQ(po.CenterSpot.Y, 300);
	ASSERT_EQ(po.OriginalPts.Size(), 4u);
	EXPECT_DOUBLE_EQ(po.OriginalPts[0].X, -32);
	EXPECT_NE(po.CenterSubsector, nullptr);
	EXPECT_GT(level().PolyBlockMap.Size(), 0u);
}

TEST_F(PolyobjectSetup, CrushAndHurtComeFromTheSpotsKindAndHealth)
{
	struct Case
	{
		int kind;
		double health;
		int crush;
		bool hurts;
	};
	const Case cases[] = {
		{ SMT_PolySpawn, 5, 0, false },
		{ SMT_PolySpawnCrush, 1, 3, false },
		{ SMT_PolySpawnCrush, 5, 1000000, false },
		{ SMT_PolySpawnCrush, 0, 0, false },
		{ SMT_PolySpawnCrush, -20, 20, false },
		{ SMT_PolySpawnHurt, 1, 3, true },
		{ SMT_PolySpawnHurt, 1e30, 1000000, true },
	};
	for (const Case& c : cases)
	{
		SquareMap(c.kind, c.health);
		loader().PO_Init();
		ASSERT_EQ(level().Polyobjects.Size(), 1u);
		EXPECT_EQ(level().Polyobjects[0].crush, c.crush) << c.kind << " " << c.health;
		EXPECT_EQ(level().Polyobjects[0].bHurtOnTouch, c.hurts) << c.kind;
	}
}

TEST_F(PolyobjectSetup, ExplicitLinesAreOrderedByTheirNumbersKeepingTies)
{
	MapBuilder map(MapBuilder::Hexen);
	map.room(0, 0, 512, 512);
	const int first = map.polyobject(1, 100, 100, 64, 0, 300, 300);
	// Order numbers 3, 1, 2, 1: the two lines numbered 1 keep their order.
	const uint8_t order[4] = { 3, 1, 2, 1 };
	for (int i = 0; i < 4; i++)
	{
		MapLineDef& line = map.lines[size_t(first + i)];
		line.special = 5;
		line.args[0] = 1;
		line.args[1] = order[i];
		line.args[2] = uint8_t(10 + i);
		line.args[3] = uint8_t(20 + i);
	}
	LoadMap(map);
	loader().MapThingsConverted.Clear();
	loader().MapThingsConverted.Push(Spot(SMT_PolyAnchor, 1, 132, 132));
	loader().MapThingsConverted.Push(Spot(SMT_PolySpawn, 1, 300, 300));
	loader().PO_Init();
	const FPolyObj& po = level().Polyobjects[0];
	ASSERT_EQ(po.Sidedefs.Size(), 4u);
	const int expected[4] = { first + 1, first + 3, first + 2, first };
	for (int i = 0; i < 4; i++) EXPECT_EQ(po.Sidedefs[unsigned(i)]->linedef->Index(), expected[i]) << i;
	EXPECT_EQ(po.MirrorNum, 11);
	EXPECT_EQ(po.seqType, 21);
	for (const line_t& line : level().lines) EXPECT_NE(line.special, 5);
}

TEST_F(PolyobjectSetup, UnmatchedNumbersAreReported)
{
	SquareMap();
	loader().MapThingsConverted.Clear();
	loader().MapThingsConverted.Push(Spot(SMT_PolyAnchor, 7, 132, 132));
	loader().MapThingsConverted.Push(Spot(SMT_PolySpawn, 9, 300, 300));
	PrintCapture capture;
	loader().PO_Init();
	EXPECT_EQ(capture.Take(), "\034GSpawnPolyobj: Poly 9 does not exist\n"
							  "\034GTranslateToStartSpot: Unable to match polyobj tag: 7\n"
							  "\034GPO_Init: StartSpot located without an Anchor point: 0\n");
}

TEST_F(PolyobjectSetup, PassablePortalLinesRaiseThePortalLevel)
{
	struct Case
	{
		uint8_t type;
		uint8_t flags;
		int level;
	};
	for (const Case& c : { Case { 3, 0x2, 2 }, Case { 1, 0x7, 1 }, Case { 3, 0x1, 0 } })
	{
		SquareMap();
		FLinePortal portal;
		portal.mType = c.type;
		portal.mDefFlags = c.flags;
		level().lines[5].portalindex = int(level().linePortals.Push(portal));
		loader().PO_Init();
		EXPECT_EQ(level().Polyobjects[0].PortalLevel, c.level) << int(c.type) << " " << int(c.flags);
	}
}

}
