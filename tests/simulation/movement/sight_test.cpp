// Line of sight: the reject table, blocking lines, 3D floors, portals and
// the statistics page.

#include <gtest/gtest.h>

#include <utility>

#include <cstring>
#include <string>

#include "scripting/vm/natives.h"
#include "scripting/vm/vm.h"
#include "simulation/actors/ai/target_acquisition.h"
#include "world/player.h"
#include "simulation/movement/bots/bots.h"
#include "simulation/movement/extra_floors.h"
#include "simulation/movement/movement_actors.h"
#include "simulation/movement/sight.h"
#include "utility/random.h"
#include "utility/stats.h"

using movementtest::BuildTwoRooms;
using movementtest::MovementTest;
using testsupport::LevelBuilder;

namespace
{

constexpr uint32_t BlockEverything = 0x8000;

class SightTest : public MovementTest
{
protected:
	void SetUp() override
	{
		MovementTest::SetUp();
		P_ResetSightCounters(true);
	}

	void TwoRooms() { BuildTwoRooms(map); }

	bool Sees(int flags = 0) { return P_CheckSight(viewer, target, flags); }

	// A plainly drawn actor: the test class has no drawing defaults, and an
	// undrawn target would only be seen by chance.
	AActor* Thing(double x, double y, double radius, double z = 0, double height = 56)
	{
		AActor* actor = Place(map, x, y, radius, z, height);
		actor->RenderStyle = LegacyRenderStyles[STYLE_Normal];
		actor->Alpha = 1;
		return actor;
	}

	LevelBuilder map;
	AActor* viewer = nullptr;
	AActor* target = nullptr;
};

TEST_F(SightTest, OneSectorWithNothingBetweenNeedsNoIntercept)
{
	TwoRooms();
	viewer = Thing(32, 32, 16);
	target = Thing(200, 220, 16);
	EXPECT_TRUE(Sees());
	EXPECT_EQ(SightCounts[3], 0);
	EXPECT_EQ(SightCounts[2], 1);

	// Across the open line: one intercept.
	target->UnlinkFromWorld(nullptr);
	target->pos.X = 400;
	target->LinkToWorld(nullptr);
	EXPECT_TRUE(Sees());
	EXPECT_EQ(SightCounts[3], 1);
}

TEST_F(SightTest, VisibilityAndTheRejectTable)
{
	TwoRooms();
	viewer = Thing(32, 32, 16);
	target = Thing(400, 32, 16);
	// Bit 0 * 3 + 1: sector 0 cannot see sector 1.
	map.level.rejectmatrix.Resize(2);
	map.level.rejectmatrix[0] = 0x2;
	map.level.rejectmatrix[1] = 0;

	target->flags8 |= MF8_MVISBLOCKED;
	EXPECT_FALSE(Sees());
	EXPECT_EQ(SightCounts[0], 0);

	EXPECT_FALSE(Sees(SF_IGNOREVISIBILITY));
	EXPECT_EQ(SightCounts[0], 1);

	map.level.rejectmatrix[0] = 0;
	EXPECT_TRUE(Sees(SF_IGNOREVISIBILITY));
	// An invisible target is seen without the visibility test.
	target->flags8 &= ~MF8_MVISBLOCKED;
	target->renderflags |= RF_INVISIBLE;
	EXPECT_TRUE(Sees(SF_IGNOREVISIBILITY));
}

TEST_F(SightTest, BotsRollForInvisibleTargetsOnTheirOwnGenerator)
{
	TwoRooms();
	viewer = Thing(32, 32, 16);
	target = Thing(200, 32, 16);
	target->flags8 |= MF8_MINVISIBLE;
	FRandom* game = FRandom::StaticFindRNG("CheckSight", false);
	FRandom* bots = FRandom::StaticFindRNG("BotCheckSight", false);
	ASSERT_NE(game, nullptr);
	ASSERT_NE(bots, nullptr);

	const int gameIndex = game->outputIndex, botIndex = bots->outputIndex;
	bglobal.Thinking = true;
	Sees();
	bglobal.Thinking = false;
	EXPECT_EQ(game->outputIndex, gameIndex);
	EXPECT_NE(bots->outputIndex, botIndex);

	// Over many looks about a fifth succeed (51 of 256 bytes).
	int seen = 0;
	for (int i = 0; i < 512; i++) seen += Sees() ? 1 : 0;
	EXPECT_GT(seen, 40);
	EXPECT_LT(seen, 170);
}

TEST_F(SightTest, LinesThatBlockEverything)
{
	TwoRooms();
	viewer = Thing(32, 32, 16);
	target = Thing(400, 32, 16);
	line_t* line = map.Line(0);
	line->flags |= BlockEverything;
	EXPECT_FALSE(Sees());
	EXPECT_EQ(SightCounts[1], 1);
	EXPECT_FALSE(Sees(SF_SEEPASTBLOCKEVERYTHING));
	EXPECT_TRUE(Sees(SF_SEEPASTBLOCKEVERYTHING | SF_SEEPASTSHOOTABLELINES));

	// A line that shooting runs a script of this map lets the look through.
	line->activation = 0x8;
	line->special = 80;
	line->args[1] = 0;
	EXPECT_TRUE(Sees(SF_SEEPASTBLOCKEVERYTHING));
	EXPECT_FALSE(Sees());
	line->args[1] = 7;
	EXPECT_FALSE(Sees(SF_SEEPASTBLOCKEVERYTHING));
	line->special = 226;
	line->args[1] = 0;
	line->activation = 0x2;
	EXPECT_FALSE(Sees(SF_SEEPASTBLOCKEVERYTHING));

	// Sight blocking and one-sided lines always block.
	line->flags &= ~BlockEverything;
	EXPECT_TRUE(Sees());
	line->flags |= 0x4000000;
	EXPECT_FALSE(Sees(SF_SEEPASTBLOCKEVERYTHING | SF_SEEPASTSHOOTABLELINES));
}

TEST_F(SightTest, ALedgeHidesWhatStandsFarBehindItsEdge)
{
	TwoRooms();
	map.Sector(1)->floorplane.SetAtHeight(100, 0);
	// The eye at 42 sees the feet of a target just past the ledge's edge...
	viewer = Thing(32, 128, 16);
	target = Thing(272, 128, 8, 100, 16);
	EXPECT_TRUE(Sees());
	// ...but the edge hides all of one far behind it.
	target->UnlinkFromWorld(nullptr);
	target->pos.X = 480;
	target->LinkToWorld(nullptr);
	EXPECT_FALSE(Sees());
	// From above the ledge the target is in view again.
	viewer->pos.Z = 90;
	EXPECT_TRUE(Sees());
}

TEST_F(SightTest, ASolidSlabThatFillsTheWindowBlocks)
{
	TwoRooms();
	viewer = Thing(32, 128, 16);
	target = Thing(480, 128, 16);
	P_Add3DFloor(map.Sector(1), map.Sector(2), nullptr, FF_EXISTS | FF_SOLID | FF_RENDERSIDES | FF_RENDERPLANES, 255);
	map.Sector(2)->floorplane.SetAtHeight(100, 0);
	map.Sector(2)->ceilingplane.SetAtHeight(110, 1);
	// Only the upper part of the window is covered.
	EXPECT_TRUE(Sees());
	map.Sector(2)->floorplane.SetAtHeight(0, 0);
	map.Sector(2)->ceilingplane.SetAtHeight(128, 1);
	EXPECT_FALSE(Sees());
	// A water slab blocks only while water boundaries count.
	map.Sector(1)->e->extraFloors[0]->flags = FF_EXISTS | FF_SWIMMABLE | FF_RENDERPLANES;
	EXPECT_FALSE(Sees());
	EXPECT_TRUE(Sees(SF_IGNOREWATERBOUNDARY));
}

TEST_F(SightTest, AStartOutsideTheBlockmapSeesNothing)
{
	TwoRooms();
	viewer = Thing(32, 128, 16);
	target = Thing(200, 128, 16);
	viewer->UnlinkFromWorld(nullptr);
	viewer->pos.X = -4000;
	viewer->LinkToWorld(nullptr);
	EXPECT_FALSE(Sees());
	// The intercept pass still ran.
	EXPECT_EQ(SightCounts[2], 1);
}

TEST_F(SightTest, ADiagonalThroughCellCornersChecksBothNeighbours)
{
	map.AddSector(0, 128);
	map.Box(0, 0, 1024, 1024, 0);
	map.Finish();
	const FBlockmap& bmap = map.level.blockmap;
	// Exactly along the diagonal of the cells.
	viewer = Thing(bmap.bmaporgx + 64, bmap.bmaporgy + 64, 8);
	target = Thing(bmap.bmaporgx + 64 + 3 * 128, bmap.bmaporgy + 64 + 3 * 128, 8);
	EXPECT_TRUE(Sees());
	EXPECT_EQ(SightCounts[4], 3);
}

TEST_F(SightTest, ATargetExactlyOnACellCornerIsSeenFromEverySide)
{
	map.AddSector(0, 128);
	map.Box(0, 0, 1024, 1024, 0);
	map.Finish();
	const FBlockmap& bmap = map.level.blockmap;
	// The last step of a walk from below and to the left ends on the
	// corner itself, where both intercepts fall on cell boundaries.
	const double cornerX = bmap.bmaporgx + 3 * 128, cornerY = bmap.bmaporgy + 3 * 128;
	target = Thing(cornerX, cornerY, 8);
	for (auto [dx, dy] : { std::pair{ -200.0, -130.0 }, std::pair{ -100.0, -100.0 }, std::pair{ 150.0, 90.0 },
			 std::pair{ -170.0, 210.0 }, std::pair{ 230.0, -60.0 } })
	{
		viewer = Thing(cornerX + dx, cornerY + dy, 8);
		EXPECT_TRUE(Sees()) << dx << " " << dy;
		EXPECT_TRUE(P_CheckSight(target, viewer)) << "and back " << dx << " " << dy;
		viewer->Destroy();
	}
	EXPECT_EQ(SightCounts[5], 0) << "no walk was lost";
}

// Room A (sector 0, x -512..256) and room B (sector 2, x 1000..1256) joined
// by linked portals on A's east wall (line 0) and B's west wall (line 1).
class PortalSightTest : public SightTest
{
protected:
	void LinkedRooms()
	{
		map.AddSector(0, 128);
		map.AddSector(0, 128);
		map.AddSector(0, 128);
		map.AddSector(0, 128);
		map.AddLine(256, 256, 256, 0, 0, 1);
		map.AddLine(1000, 0, 1000, 256, 2, 3);
		map.AddLine(-512, 0, -512, 256, 0);
		map.AddLine(-512, 256, 256, 256, 0);
		map.AddLine(256, 0, -512, 0, 0);
		map.AddLine(1256, 256, 1256, 0, 2);
		// Within room A, between the viewer and the portal.
		map.AddLine(100, 0, 100, 256, 0, 0);
		map.SplitAtX(628, 0, 2);
		map.Finish();
		map.LinePortal(0, 1, LinePortalType::Linked);
		map.LinePortal(1, 0, LinePortalType::Linked);
		map.level.FinalizePortals();
	}
};

TEST_F(PortalSightTest, ATargetBeyondALinkedLineIsSeenFromTheRestart)
{
	LinkedRooms();
	viewer = Thing(0, 128, 16);
	target = Thing(1100, 128, 16);
	ASSERT_NE(viewer->Sector->PortalGroup, target->Sector->PortalGroup);
	EXPECT_TRUE(Sees());
	// Each walk collected its own crossing of a portal line; the restart
	// dropped the one before its start.
	EXPECT_EQ(SightCounts[2], 2);


	// Sight blocked before the portal line ends every walk.
	map.Line(6)->flags |= 0x4000000;
	EXPECT_FALSE(Sees());
}

class PlanePortalSightTest : public SightTest
{
protected:
	// Sector 0 (x 0..256) has a linked ceiling portal at 128 into sector 1
	// (x 1000..1256, floor 128, ceiling 512).
	void StackedRooms()
	{
		map.AddSector(0, 128);
		map.AddSector(128, 512);
		map.Box(0, 0, 256, 256, 0);
		map.Box(1000, 0, 1256, 256, 1);
		map.SplitAtX(628, 0, 1);
		map.Finish();
		map.StackThroughLinkedPortals(0, 1, 128, 1000, 0);
	}
};

TEST_F(PlanePortalSightTest, StraightBelowTheTargetThroughACeilingPortal)
{
	StackedRooms();
	ASSERT_NE(map.Sector(0)->PortalGroup, map.Sector(1)->PortalGroup);
	viewer = Thing(128, 128, 16);
	target = Thing(1128, 128, 16, 300);
	// Both at one x, y once translated: the restart has no distance to step
	// past the portal by, and the answer comes without dividing by it.
	EXPECT_FALSE(Sees());

	// Off to the side the restart through the ceiling sees the target.
	target->UnlinkFromWorld(nullptr);
	target->pos.X = 1200;
	target->LinkToWorld(nullptr);
	EXPECT_TRUE(Sees());
}

TEST_F(PlanePortalSightTest, ThePortalTransitionOfAnActor)
{
	StackedRooms();
	AActor* actor = Place(map, 100, 50, 16, 90);
	sector_t* sector = nullptr;
	TVector3<double> at = actor->GetPortalTransition(20, &sector);
	EXPECT_EQ(sector, map.Sector(0));
	EXPECT_EQ(at.X, 100);
	at = actor->GetPortalTransition(38, &sector);
	EXPECT_EQ(sector, map.Sector(1));
	EXPECT_EQ(at.X, 1100);
	EXPECT_EQ(at.Y, 50);
	EXPECT_EQ(at.Z, 90);
}

TEST_F(SightTest, TheStatisticsPage)
{
	TwoRooms();
	// Checks made by earlier tests would show in the timers.
	P_ResetSightCounters(true);
	for (int i = 0; i < 6; i++) SightCounts[i] = i + 1;
	EXPECT_EQ(std::string(SightStatsText().GetChars()), "00.0 ms (00.0 max),     4  1   2   3   5   6\n");
	FStat* page = FStat::FindStat("sight");
	ASSERT_NE(page, nullptr);
	EXPECT_EQ(std::string(page->GetStats().GetChars()), std::string(SightStatsText().GetChars()));

	viewer = Thing(32, 32, 16);
	target = Thing(400, 32, 16);
	// The checks are timed only while the page is up.
	for (int i = 0; i < 50; i++) Sees();
	EXPECT_EQ(SightCycles.GetRawCounter(), 0);
	FStat::EnableStat("sight", true);
	for (int i = 0; i < 50; i++) Sees();
	FStat::EnableStat("sight", false);
	EXPECT_GT(SightCycles.GetRawCounter(), 0);
	P_ResetSightCounters(false);
	EXPECT_EQ(SightCycles.GetRawCounter(), 0);
	EXPECT_GT(MaxSightCycles.GetRawCounter(), 0);
	for (int count : SightCounts) EXPECT_EQ(count, 0);
	P_ResetSightCounters(true);
	EXPECT_EQ(MaxSightCycles.GetRawCounter(), 0);

}

TEST_F(SightTest, MonstersLookThroughTheSightCheck)
{
	// A monster's look at its surroundings is the sight check: a line that
	// blocks sight hides what it saw before.
	TwoRooms();
	viewer = Thing(32, 32, 16);
	target = Thing(400, 32, 16);
	EXPECT_TRUE(P_IsVisible(viewer, target, true));
	map.Line(0)->flags |= 0x4000000;
	EXPECT_FALSE(P_IsVisible(viewer, target, true));
}

TEST_F(SightTest, TheScriptNativeAsksTheSightCheck)
{
	TwoRooms();
	viewer = Thing(32, 32, 16);
	target = Thing(400, 32, 16);
	const NativeFunctionRecord* record = actortest::FindNativeRecord("AActor", "CheckSight");
	ASSERT_NE(record, nullptr);
	EXPECT_NE(record->DirectEntry, nullptr);
	const auto ask = [&](int flags) {
		int seen = -1;
		VMReturn ret(&seen);
		VMValue args[] = { VMValue(static_cast<void*>(viewer)), VMValue(static_cast<void*>(target)), flags };
		EXPECT_EQ(record->Entry(args, 3, &ret, 1), 1);
		return seen;
	};
	EXPECT_EQ(ask(0), 1);
	target->flags8 |= MF8_MVISBLOCKED;
	EXPECT_EQ(ask(0), 0);
	EXPECT_EQ(ask(SF_IGNOREVISIBILITY), 1);
}

} // namespace
