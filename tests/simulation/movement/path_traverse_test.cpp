// Path traversal: the cells a segment walks, the order of what it crosses,
// relocation through line portals, and traversals nested in one another.

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "simulation/movement/line_portals.h"
#include "simulation/movement/movement_actors.h"
#include "simulation/movement/path_traverse.h"

using movementtest::MovementTest;
using testsupport::LevelBuilder;

namespace
{

// Records the cells the walk visits instead of collecting lines.
class CellRecorder : public FPathTraverse
{
public:
	CellRecorder(FLevelLocals* level, double x1, double y1, double x2, double y2, int flags) : FPathTraverse(level)
	{
		init(x1, y1, x2, y2, flags);
	}
	std::vector<std::pair<int, int>> cells;

protected:
	void AddLineIntercepts(int bx, int by) override { cells.push_back({ bx, by }); }
};

// Vertical lines from y = 0 to y = 50 at the given x; the first line fixes
// the blockmap origin at (0, 0).
void VerticalLines(LevelBuilder& map, std::initializer_list<double> xs)
{
	map.AddSector(0, 128);
	map.AddLine(0, 0, 0, 512, 0);
	map.AddLine(0, 512, 512, 512, 0);
	for (double x : xs) map.AddLine(x, 0, x, 50, 0);
	map.Finish();
}

std::vector<int> LinesOf(FPathTraverse& it)
{
	std::vector<int> found;
	while (intercept_t* in = it.Next()) found.push_back(in->isline ? in->line->Index() : -1);
	return found;
}

TEST(PathTraverseTest, SmallGeometry)
{
	EXPECT_EQ(P_AproxDistance(3, 4), 6);
	EXPECT_EQ(P_AproxDistance(-4, 3), 6);
	EXPECT_EQ(P_AproxDistance(10, 0), 10);
	const divline_t a = { 0, 0, 10, 0 }, parallel = { 0, 5, 20, 0 }, across = { 4, -5, 0, 10 };
	EXPECT_EQ(P_InterceptVector(&a, &parallel), 0);
	EXPECT_DOUBLE_EQ(P_InterceptVector(&a, &across), 0.4);
}

TEST(PathTraverseTest, TheEndPointCountsAndBeyondItDoesNot)
{
	LevelBuilder map;
	VerticalLines(map, { 100 });
	{
		FPathTraverse it(&map.level, 10, 25, 100, 25, PT_ADDLINES);
		EXPECT_EQ(LinesOf(it), std::vector<int> { 2 });
	}
	{
		// The line lies at fraction 1.0001.
		FPathTraverse it(&map.level, 10, 25, 10 + 90 / 1.0001, 25, PT_ADDLINES);
		EXPECT_TRUE(LinesOf(it).empty());
	}
	{
		FPathTraverse it(&map.level, 10, 25, 90, 0, PT_ADDLINES | PT_DELTA);
		EXPECT_EQ(LinesOf(it), std::vector<int> { 2 });
	}
}

TEST(PathTraverseTest, OrderAlongTheSegmentAndTiesInInsertionOrder)
{
	LevelBuilder map;
	// Lines 2 and 3 both cross y = 25 at x = 300; line 4 lies in an
	// earlier cell and spans two.
	map.AddSector(0, 128);
	map.AddLine(0, 0, 0, 512, 0);
	map.AddLine(0, 512, 512, 512, 0);
	map.AddLine(300, 0, 300, 50, 0);
	map.AddLine(300, 10, 300, 40, 0);
	map.AddLine(120, 0, 140, 50, 0);
	map.Finish();
	FPathTraverse it(&map.level, 10, 25, 400, 25, PT_ADDLINES);
	EXPECT_EQ(LinesOf(it), (std::vector<int> { 4, 2, 3 }));
}

TEST(PathTraverseTest, CellsOfTheWalk)
{
	LevelBuilder map;
	VerticalLines(map, {});
	using Cells = std::vector<std::pair<int, int>>;
	{
		CellRecorder zero(&map.level, 64, 64, 64, 64, PT_ADDLINES);
		EXPECT_EQ(zero.cells, (Cells { { 0, 0 } }));
	}
	{
		CellRecorder straight(&map.level, 64, 64, 320, 64, PT_ADDLINES);
		EXPECT_EQ(straight.cells, (Cells { { 0, 0 }, { 1, 0 }, { 2, 0 } }));
	}
	{
		// Exactly through the corners at (128, 128) and (256, 256): the cells
		// beside each corner are visited too.
		CellRecorder diagonal(&map.level, 64, 64, 320, 320, PT_ADDLINES);
		EXPECT_EQ(diagonal.cells, (Cells { { 0, 0 }, { 1, 0 }, { 0, 1 }, { 1, 1 }, { 2, 1 }, { 1, 2 }, { 2, 2 } }));
	}
	{
		CellRecorder back(&map.level, 320, 320, 64, 64, PT_ADDLINES);
		EXPECT_EQ(back.cells, (Cells { { 2, 2 }, { 1, 2 }, { 2, 1 }, { 1, 1 }, { 0, 1 }, { 1, 0 }, { 0, 0 } }));
	}
	// The old hitscan walk stops at the first corner, but only while the
	// level asks for it.
	map.level.i_compatflags = 0x10000000;
	{
		CellRecorder compatible(&map.level, 64, 64, 320, 320, PT_ADDLINES | PT_COMPATIBLE);
		EXPECT_EQ(compatible.cells, (Cells { { 0, 0 } }));
	}
	map.level.i_compatflags = 0;
	{
		CellRecorder ignored(&map.level, 64, 64, 320, 320, PT_ADDLINES | PT_COMPATIBLE);
		EXPECT_EQ(ignored.cells.size(), 7u);
	}
}

TEST(PathTraverseTest, ANestedTraversalLeavesTheOuterOnesIntercepts)
{
	LevelBuilder map;
	map.AddSector(0, 128);
	map.AddLine(0, 0, 0, 512, 0);
	for (int i = 1; i <= 300; i++) map.AddLine(i * 10, 0, i * 10, 50, 0);
	map.Finish();
	FPathTraverse outer(&map.level, 5, 25, 35, 25, PT_ADDLINES);
	intercept_t* first = outer.Next();
	ASSERT_NE(first, nullptr);
	line_t* firstLine = first->line;
	const double firstFrac = first->fraction;
	{
		// Started while the outer one is being read, as a special run during
		// a trace would; it holds far more than the first block of storage.
		FPathTraverse inner(&map.level, 5, 25, 3005, 25, PT_ADDLINES);
		int count = 0;
		while (inner.Next() != nullptr) count++;
		EXPECT_EQ(count, 300);
	}
	EXPECT_EQ(first->line, firstLine);
	EXPECT_EQ(first->fraction, firstFrac);
	EXPECT_TRUE(first->done);
	EXPECT_EQ(firstLine->Index(), 1);
	EXPECT_EQ(LinesOf(outer), (std::vector<int> { 2, 3 }));
}

class PathTraverseActorTest : public MovementTest
{
};

TEST_F(PathTraverseActorTest, AStartInsideAnActorHitsItFirst)
{
	LevelBuilder map;
	VerticalLines(map, { 70 });
	AActor* inside = Place(map, 64, 25, 16);
	AActor* ahead = Place(map, 200, 25, 16);
	FPathTraverse it(&map.level, 64, 25, 300, 25, PT_ADDLINES | PT_ADDTHINGS);
	intercept_t* in = it.Next();
	ASSERT_NE(in, nullptr);
	EXPECT_FALSE(in->isline);
	EXPECT_EQ(in->thing, inside);
	EXPECT_EQ(in->fraction, 0);
	in = it.Next();
	ASSERT_NE(in, nullptr);
	EXPECT_TRUE(in->isline);
	in = it.Next();
	ASSERT_NE(in, nullptr);
	EXPECT_EQ(in->thing, ahead);
	// Entered through its left edge at x = 184.
	EXPECT_DOUBLE_EQ(in->fraction, (184. - 64) / 236);
	EXPECT_EQ(it.Next(), nullptr);
}

// Room 0 west of line 0 (running south at x = 100); line 1 (north at
// x = 1100) is its partner, 1000 units east. Lines 2 and 3 lie beyond the
// partner, line 4 beyond line 0 in the room's own space.
struct PortalRooms
{
	LevelBuilder map;

	explicit PortalRooms(uint8_t type)
	{
		map.AddSector(0, 128);
		map.AddSector(0, 128);
		map.AddLine(100, 256, 100, 0, 0, 1);
		map.AddLine(1100, 0, 1100, 256, 0, 1);
		map.AddLine(1200, 0, 1200, 256, 0);
		map.AddLine(1070, 0, 1070, 256, 0);
		map.AddLine(150, 0, 150, 256, 0);
		map.Finish();
		map.LinePortal(0, 1, type);
		map.LinePortal(1, 0, type);
		map.level.UpdatePortal(&map.level.linePortals[0]);
		map.level.UpdatePortal(&map.level.linePortals[1]);
	}
};

TEST(PathTraverseTest, RelocationThroughALinkedPortalLine)
{
	PortalRooms rooms(LinePortalType::Linked);
	FPathTraverse it(&rooms.map.level, 50, 100, 400, 100, PT_ADDLINES);
	intercept_t* in = it.Next();
	ASSERT_NE(in, nullptr);
	ASSERT_EQ(in->line, rooms.map.Line(0));
	const double portalFrac = in->fraction;
	TVector3<double> position(50, 100, 0);
	EXPECT_EQ(it.PortalRelocate(in, PT_ADDLINES, &position), 1);
	EXPECT_EQ(position.X, 1050);
	in = it.Next();
	ASSERT_NE(in, nullptr);
	EXPECT_EQ(in->line, rooms.map.Line(2));
	EXPECT_GT(in->fraction, portalFrac);
	EXPECT_DOUBLE_EQ(in->fraction, 150. / 350);
	EXPECT_EQ(it.Next(), nullptr);
}

TEST(PathTraverseTest, RelocationThroughOtherPortalsAndNonPortals)
{
	PortalRooms rooms(LinePortalType::Teleport);
	FPathTraverse it(&rooms.map.level, 50, 100, 400, 100, PT_ADDLINES);
	intercept_t* in = it.Next();
	ASSERT_NE(in, nullptr);
	EXPECT_EQ(it.PortalRelocate(in, PT_ADDLINES), -1);
	in = it.Next();
	ASSERT_NE(in, nullptr);
	EXPECT_EQ(in->line, rooms.map.Line(2));

	// From behind the portal line, or on a line without one: nothing.
	FPathTraverse back(&rooms.map.level, 400, 100, 50, 100, PT_ADDLINES);
	std::vector<intercept_t*> hits;
	while (intercept_t* hit = back.Next()) hits.push_back(hit);
	ASSERT_EQ(hits.size(), 2u);
	EXPECT_EQ(back.PortalRelocate(hits[0], PT_ADDLINES), 0);
	EXPECT_EQ(back.PortalRelocate(hits[1], PT_ADDLINES), 0);
}

} // namespace
