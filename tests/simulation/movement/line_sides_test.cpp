// Point location, line and box sides, field of view and the ring search.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "simulation/movement/line_sides.h"
#include "simulation/movement/movement_actors.h"
#include "scripting/vm/natives.h"
#include "scripting/vm/value.h"
#include "utility/engine_errors.h"

using testsupport::LevelBuilder;
using movementtest::MovementTest;

namespace
{

TEST(PointLocationTest, APointOnThePartitionIsInFront)
{
	LevelBuilder map;
	map.AddSector(0, 128);
	map.AddSector(0, 128);
	map.AddLine(0, 0, 256, 256, 0);
	map.SplitAtX(128, 0, 1);
	map.Finish();
	const struct
	{
		double x, y;
		int sector;
		// The vanilla walk of map-thing placement puts the line itself behind.
		int vanillaSector;
	} cases[] = {
		{ 128, 50, 1, 0 },
		{ 127.5, 50, 0, 0 },
		{ 200, 50, 1, 1 },
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.x);
		EXPECT_EQ(map.level.PointInSubsector(c.x, c.y)->sector, map.Sector(c.sector));
		EXPECT_EQ(PointInRenderSubsector(&map.level, int(c.x * 65536), int(c.y * 65536))->sector, map.Sector(c.sector));
		EXPECT_EQ(PointInSectorBuggy(&map.level, c.x, c.y), map.Sector(c.vanillaSector));
	}
	// Behind, but by less than one square unit of cross product: front.
	EXPECT_EQ(PointInRenderSubsector(&map.level, int(127.99 * 65536), 50 << 16)->sector, map.Sector(1));
	// The game walk runs the same fixed-point test, so it agrees bit for bit.
	EXPECT_EQ(map.level.PointInSubsector(127.99, 50)->sector, map.Sector(1));
}

TEST(PointLocationTest, AMapWithoutNodesHasOneLeafForEveryPoint)
{
	LevelBuilder map;
	map.AddSector(0, 128);
	map.AddSector(0, 128);
	map.AddLine(0, 0, 256, 256, 0);
	map.Finish();
	for (double x : { -5000., 0., 128., 9000. })
	{
		EXPECT_EQ(map.level.PointInSubsector(x, x), &map.level.subsectors[0]);
		EXPECT_EQ(PointInRenderSubsector(&map.level, int(x), int(x)), &map.level.subsectors[0]);
		EXPECT_EQ(PointInSectorBuggy(&map.level, x, x), map.Sector(0));
	}
}

struct SideCase
{
	const char* name;
	double x1, y1, x2, y2;
	FBoundingBox box;
	int side;
};

TEST(LineSideTest, BoxOnLineSide)
{
	const SideCase cases[] = {
		// Left of the line's direction is its back.
		{ "vertical up, box left", 0, 0, 0, 100, { 60, 40, -30, -10, 0 }, 1 },
		{ "vertical up, box right", 0, 0, 0, 100, { 60, 40, 10, 30, 0 }, 0 },
		{ "vertical down, box left", 0, 100, 0, 0, { 60, 40, -30, -10, 0 }, 0 },
		{ "vertical up, straddling", 0, 0, 0, 100, { 60, 40, -10, 10, 0 }, -1 },
		// The algorithm's strict comparisons: a right edge exactly on the
		// line still counts as crossing it.
		{ "vertical up, right edge on the line", 0, 0, 0, 100, { 60, 40, -30, 0, 0 }, -1 },
		{ "horizontal east, box above", 0, 0, 100, 0, { 30, 10, 40, 60, 0 }, 1 },
		{ "horizontal west, box above", 100, 0, 0, 0, { 30, 10, 40, 60, 0 }, 0 },
		{ "horizontal east, straddling", 0, 0, 100, 0, { 10, -10, 40, 60, 0 }, -1 },
		{ "diagonal, box on the right", 0, 0, 100, 100, { 20, 0, 60, 80, 0 }, 0 },
		{ "diagonal, box on the left", 0, 0, 100, 100, { 80, 60, 0, 20, 0 }, 1 },
		{ "diagonal, straddling", 0, 0, 100, 100, { 60, 40, 40, 60, 0 }, -1 },
		{ "anti-diagonal, straddling", 0, 100, 100, 0, { 60, 40, 40, 60, 0 }, -1 },
	};
	for (const SideCase& c : cases)
	{
		SCOPED_TRACE(c.name);
		vertex_t v1, v2;
		v1.set(c.x1, c.y1);
		v2.set(c.x2, c.y2);
		line_t line;
		line.v1 = &v1;
		line.v2 = &v2;
		line.AdjustLine();
		EXPECT_EQ(BoxOnLineSide(c.box, &line), c.side);
		line.flags |= ML_FIXEDSIDETEST;
		EXPECT_EQ(BoxOnLineSide(c.box, &line), c.side);
	}
}

TEST(LineSideTest, PointSides)
{
	vertex_t v1, v2;
	v1.set(0, 0);
	v2.set(100, 50);
	line_t line;
	line.v1 = &v1;
	line.v2 = &v2;
	line.AdjustLine();
	// Left of the direction is the back.
	EXPECT_EQ(P_PointOnLineSidePrecise(0, 10, &line), 1);
	EXPECT_EQ(P_PointOnLineSidePrecise(10, 0, &line), 0);
	EXPECT_EQ(P_VanillaPointOnLineSide(0, 10, &line), 1);
	EXPECT_EQ(P_VanillaPointOnLineSide(10, 0, &line), 0);
	// On the line: the precise test says front, the fixed-point one back.
	EXPECT_EQ(P_PointOnLineSidePrecise(50, 25, &line), 0);
	EXPECT_EQ(P_VanillaPointOnLineSide(50, 25, &line), 1);
	line.flags |= ML_FIXEDSIDETEST;
	EXPECT_EQ(P_PointOnLineSide(50, 25, &line), 1);
}

class SearchTest : public MovementTest
{
protected:
	void SetUp() override
	{
		MovementTest::SetUp();
		map.AddSector(0, 128);
		// A grid from (0, 0); the walls at 1024 open a ninth row and column.
		map.Box(0, 0, 1024, 1024, 0);
		map.Finish();
	}

	static AActor* Record(AActor*, int cell, void* params)
	{
		static_cast<std::vector<int>*>(params)->push_back(cell);
		return nullptr;
	}

	LevelBuilder map;
};

TEST_F(SearchTest, DistanceZeroChecksOnlyTheStartCell)
{
	AActor* searcher = Place(map, 200, 300, 16);
	std::vector<int> cells;
	EXPECT_EQ(P_BlockmapSearch(searcher, 0, Record, &cells), nullptr);
	EXPECT_EQ(cells, std::vector<int> { 1 + 2 * map.level.blockmap.bmapwidth });
}

TEST_F(SearchTest, RingOrderVisitsTheCornersTwice)
{
	AActor* searcher = Place(map, 200, 300, 16);
	std::vector<int> cells;
	P_BlockmapSearch(searcher, 1, Record, &cells);
	const int width = map.level.blockmap.bmapwidth;
	const auto cell = [width](int x, int y) { return x + y * width; };
	EXPECT_EQ(cells, (std::vector<int> { cell(1, 2), cell(0, 1), cell(1, 1), cell(2, 1), cell(2, 1), cell(2, 2),
						 cell(2, 3), cell(2, 3), cell(1, 3), cell(0, 3), cell(0, 3), cell(0, 2) }));
}

TEST_F(SearchTest, ASearcherOutsideTheGridSearchesTheRingsThatReachIt)
{
	// West of the grid: x = -200 truncates to cell -1.
	AActor* searcher = Make(map, -200, 64, 16);
	std::vector<int> cells;
	P_BlockmapSearch(searcher, 0, Record, &cells);
	EXPECT_TRUE(cells.empty());
	P_BlockmapSearch(searcher, 1, Record, &cells);
	ASSERT_FALSE(cells.empty());
	for (int cell : cells) EXPECT_EQ(cell % map.level.blockmap.bmapwidth, 0) << cell;
	cells.clear();
	// Rings that lie wholly west of the grid are skipped.
	AActor* far = Make(map, -700, 64, 16);
	P_BlockmapSearch(far, 4, Record, &cells);
	EXPECT_TRUE(cells.empty());
}

TEST_F(SearchTest, RoughMonsterSearchFindsTheNearestShootable)
{
	AActor* searcher = Place(map, 200, 200, 16);
	AActor* scenery = Place(map, 230, 200, 16);
	AActor* farTarget = Place(map, 900, 200, 16);
	AActor* target = Place(map, 420, 200, 16);
	scenery->flags &= ~MF_SHOOTABLE;
	target->flags |= MF_SHOOTABLE;
	farTarget->flags |= MF_SHOOTABLE;
	searcher->flags |= MF_SHOOTABLE;
	EXPECT_EQ(P_RoughMonsterSearch(searcher, 0), nullptr);
	EXPECT_EQ(P_RoughMonsterSearch(searcher, 2), target);
	// Facing west, the target east of it is behind.
	searcher->Angles.Yaw = DAngle::fromDeg(180);
	EXPECT_EQ(P_RoughMonsterSearch(searcher, 8, false, false, 45), nullptr);
	searcher->Angles.Yaw = DAngle::fromDeg(0);
	EXPECT_EQ(P_RoughMonsterSearch(searcher, 8, false, false, 45), target);
}

TEST_F(SearchTest, CheckFovAcceptsTheEdgeOfTheField)
{
	AActor* looker = Place(map, 500, 500, 16);
	AActor* side = Place(map, 500, 600, 16);
	looker->Angles.Yaw = DAngle::fromDeg(0);
	EXPECT_TRUE(P_CheckFov(looker, side, 90));
	EXPECT_FALSE(P_CheckFov(looker, side, 89.9));
	looker->Angles.Yaw = DAngle::fromDeg(270 + 360);
	EXPECT_FALSE(P_CheckFov(looker, side, 179));
	EXPECT_TRUE(P_CheckFov(looker, side, 180));
}

} // namespace

namespace
{

int CallInt(const char* cls, const char* name, std::vector<VMValue> args)
{
	const NativeFunctionRecord* record = actortest::FindNativeRecord(cls, name);
	EXPECT_NE(record, nullptr) << cls << "." << name;
	if (record == nullptr) return -99;
	int result = -99;
	VMReturn ret(&result);
	EXPECT_EQ(record->Entry(args.data(), int(args.size()), &ret, 1), 1);
	return result;
}

TEST_F(SearchTest, ScriptNativesOfLineSidesAndFieldOfView)
{
	line_t* wall = map.Line(3); // the west wall, running down x = 0
	FLevelLocals* level = &map.level;
	EXPECT_EQ(CallInt("FLevelLocals", "PointOnLineSide", { VMValue(static_cast<void*>(level)), 10.0, 500.0, VMValue(static_cast<void*>(wall)), 0 }),
		P_PointOnLineSidePrecise(10, 500, wall));
	EXPECT_EQ(CallInt("FLevelLocals", "BoxOnLineSide", { VMValue(static_cast<void*>(level)), 0.0, 500.0, 16.0, VMValue(static_cast<void*>(wall)) }), -1);
	AActor* inside = Place(map, 100, 500, 16);
	EXPECT_EQ(CallInt("FLevelLocals", "ActorOnLineSide", { VMValue(static_cast<void*>(level)), VMValue(inside), VMValue(static_cast<void*>(wall)) }),
		BoxOnLineSide(FBoundingBox(100, 500, 16), wall));
	AActor* ahead = Place(map, 300, 500, 16);
	inside->Angles.Yaw = DAngle::fromDeg(0);
	EXPECT_EQ(CallInt("AActor", "CheckFov", { VMValue(inside), VMValue(ahead), 10.0 }), 1);
	inside->Angles.Yaw = DAngle::fromDeg(180);
	EXPECT_EQ(CallInt("AActor", "CheckFov", { VMValue(inside), VMValue(ahead), 10.0 }), 0);
	// A null target is the script's error, not a crash.
	EXPECT_THROW(CallInt("AActor", "CheckFov", { VMValue(inside), VMValue(static_cast<void*>(nullptr)), 10.0 }), CVMAbortException);
}

} // namespace
