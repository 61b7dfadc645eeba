// The node builder on tiny hand-made levels and seg sets: vertex lookup,
// plane grouping, splitter scoring, output loops, polyobject containers and
// the polyobject mini BSP, and damaged geometry that must build cleanly.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "support/map_load_support.h"
#include "support/node_builder_support.h"
#include "support/map_fixture.h"
#include "support/tempdir.h"
#include "level/nodes/polyobject_bsp.h"
#include "support/print_capture.h"
#include "utility/engine_errors.h"

using namespace nodetest;

namespace
{

constexpr int Unit = 65536;

// A level made by hand: vertices, sectors and lines with their sides,
// written straight into the level's arrays.
struct HandLevel
{
	std::unique_ptr<FLevelLocals> level = std::make_unique<FLevelLocals>();
	struct LineDef { int v1, v2, front, back, special, arg0; };
	std::vector<std::pair<double, double>> vertices;
	std::vector<LineDef> lineDefs;
	int sectorCount = 0;

	int Vertex(double x, double y)
	{
		vertices.push_back({ x, y });
		return int(vertices.size()) - 1;
	}
	int Sector() { return sectorCount++; }
	// front and back are sector numbers, -1 for no side.
	void Line(int v1, int v2, int front, int back = -1, int special = 0, int arg0 = 0)
	{
		lineDefs.push_back({ v1, v2, front, back, special, arg0 });
	}
	// A closed square facing inwards; returns its sector.
	int Room(double x, double y, double size, int sector = -1, int special = 0, int arg0 = 0)
	{
		if (sector < 0) sector = Sector();
		const int a = Vertex(x, y), b = Vertex(x, y + size), c = Vertex(x + size, y + size), d = Vertex(x + size, y);
		Line(a, b, sector, -1, special, arg0);
		Line(b, c, sector, -1, special, arg0);
		Line(c, d, sector, -1, special, arg0);
		Line(d, a, sector, -1, special, arg0);
		return sector;
	}

	FLevelLocals& Finish()
	{
		FLevelLocals& l = *level;
		l.vertexes.Resize(unsigned(vertices.size()));
		for (size_t i = 0; i < vertices.size(); ++i) l.vertexes[i].set(vertices[i].first, vertices[i].second);
		l.sectors.Resize(unsigned(sectorCount));
		for (int i = 0; i < sectorCount; ++i)
		{
			l.sectors[i].Level = &l;
			l.sectors[i].sectornum = i;
		}
		unsigned sideCount = 0;
		for (const LineDef& def : lineDefs) sideCount += (def.front >= 0) + (def.back >= 0);
		l.sides.Resize(sideCount);
		l.lines.Resize(unsigned(lineDefs.size()));
		unsigned side = 0;
		for (size_t i = 0; i < lineDefs.size(); ++i)
		{
			const LineDef& def = lineDefs[i];
			line_t& line = l.lines[i];
			line.index = int(i);
			line.v1 = &l.vertexes[def.v1];
			line.v2 = &l.vertexes[def.v2];
			line.special = def.special;
			line.args[0] = def.arg0;
			const int sectors[2] = { def.front, def.back };
			for (int k = 0; k < 2; ++k)
			{
				if (sectors[k] < 0) continue;
				side_t& s = l.sides[side];
				s.sidenum = int(side++);
				s.sector = &l.sectors[sectors[k]];
				s.linedef = &line;
				line.sidedef[k] = &s;
			}
			line.frontsector = def.front >= 0 ? &l.sectors[def.front] : nullptr;
			line.backsector = def.back >= 0 ? &l.sectors[def.back] : nullptr;
		}
		return l;
	}
};

int CountMinisegs(const FLevelLocals& level)
{
	int count = 0;
	for (const seg_t& seg : level.segs) count += seg.linedef == nullptr;
	return count;
}

// Every node except the last is the child of exactly one later node.
bool RootIsLast(const TArray<node_t>& nodes)
{
	std::vector<int> parents(nodes.Size(), 0);
	for (unsigned i = 0; i < nodes.Size(); ++i)
	{
		for (void* child : nodes[i].children)
		{
			if (IsSubsector(child)) continue;
			const auto index = static_cast<const node_t*>(child) - nodes.Data();
			if (index >= i) return false;
			parents[index]++;
		}
	}
	for (unsigned i = 0; i + 1 < nodes.Size(); ++i)
	{
		if (parents[i] != 1) return false;
	}
	return nodes.Size() == 0 || parents.back() == 0;
}

}

// ---------------------------------------------------------------------------
// Input

TEST(NodeBuilderInput, CloseLookupMergesWithinFiveUnitsAndSeesAcrossBlockEdges)
{
	FNodeBuilder::FLevel description;
	FNodeBuilder builder(description);
	auto vertex = [](int x, int y) {
		FNodeBuilder::FPrivVert v;
		v.X = x;
		v.Y = y;
		return v;
	};

	struct Case { int dx, dy; bool merged; };
	const Case cases[] = { { 5, 5, true }, { -5, 5, true }, { 6, 6, false }, { 5, 6, false }, { 0, 0, true } };
	for (const Case& c : cases)
	{
		builder.Clear();
		FNodeBuilder::FVertexMap grid(builder, 0, 0, 1024 * Unit, 1024 * Unit);
		FNodeBuilder::FPrivVert first = vertex(100 * Unit, 100 * Unit);
		ASSERT_EQ(grid.SelectVertexClose(first), 0);
		FNodeBuilder::FPrivVert second = vertex(100 * Unit + c.dx, 100 * Unit + c.dy);
		EXPECT_EQ(grid.SelectVertexClose(second) == 0, c.merged) << c.dx << ", " << c.dy;
	}

	// Exactly on the edge between the first and second block columns.
	builder.Clear();
	FNodeBuilder::FVertexMap grid(builder, 0, 0, 1024 * Unit, 1024 * Unit);
	FNodeBuilder::FPrivVert edge = vertex(256 * Unit, 10 * Unit);
	ASSERT_EQ(grid.SelectVertexExact(edge), 0);
	FNodeBuilder::FPrivVert left = vertex(256 * Unit - 3, 10 * Unit);
	FNodeBuilder::FPrivVert right = vertex(256 * Unit + 3, 10 * Unit);
	EXPECT_EQ(grid.SelectVertexClose(left), 0);
	EXPECT_EQ(grid.SelectVertexClose(right), 0);
	FNodeBuilder::FPrivVert again = vertex(256 * Unit, 10 * Unit);
	EXPECT_EQ(grid.SelectVertexExact(again), 0);
	EXPECT_EQ(builder.Vertices().Size(), 1u);
}

TEST(NodeBuilderInput, TwoSidedLineGivesPartnersOnOnePlaneFacingBothWays)
{
	HandLevel hand;
	const int a = hand.Room(0, 0, 128);
	const int b = hand.Room(128, 0, 128);
	(void)b;
	// Replace the shared wall: the rooms' walls at x = 128 stay, plus a
	// two-sided line across room a.
	const int v1 = hand.Vertex(0, 64), v2 = hand.Vertex(128, 64);
	hand.Line(v1, v2, a, a);
	FLevelLocals& level = hand.Finish();
	FNodeBuilder::FLevel description = DescribeLevel(level);
	TArray<FNodeBuilder::FPolyStart> none;
	FNodeBuilder builder(description, none, none, true);

	const auto& segs = builder.Segs();
	const int lineIndex = int(level.lines.Size()) - 1;
	std::vector<unsigned> onLine;
	for (unsigned i = 0; i < segs.Size(); ++i)
	{
		if (segs[i].Line == lineIndex && segs[i].Side >= 0) onLine.push_back(i);
	}
	ASSERT_GE(onLine.size(), 2u);
	const auto& front = segs[onLine[0]];
	const auto& back = segs[onLine[1]];
	EXPECT_EQ(front.Plane, back.Plane);
	EXPECT_NE(front.PlaneFront, back.PlaneFront);
	EXPECT_EQ(front.Partner, onLine[1]);
	EXPECT_EQ(back.Partner, onLine[0]);
}

TEST(NodeBuilderInput, BackOnlyLineRunsBackwardsAndIsReported)
{
	HandLevel hand;
	const int sector = hand.Room(0, 0, 128);
	const int v1 = hand.Vertex(32, 64), v2 = hand.Vertex(96, 64);
	hand.lineDefs.push_back({ v1, v2, -1, sector, 0, 0 });
	FLevelLocals& level = hand.Finish();
	ASSERT_EQ(level.lines.Last().sidedef[0], nullptr);

	PrintCapture capture;
	FNodeBuilder::FLevel description = DescribeLevel(level);
	TArray<FNodeBuilder::FPolyStart> none;
	FNodeBuilder builder(description, none, none, true);
	EXPECT_NE(capture.Take().find("Linedef 4 does not have a front side.\n"), std::string::npos);

	const auto& segs = builder.Segs();
	const auto& vertices = builder.Vertices();
	int count = 0;
	for (unsigned i = 0; i < segs.Size(); ++i)
	{
		if (segs[i].Line != 4 || segs[i].Side < 0) continue;
		count++;
		if (i == 4)
		{
			// The original seg, before any split: second vertex to first.
			EXPECT_EQ(vertices[segs[i].V1].X, 96 * Unit);
			EXPECT_EQ(vertices[segs[i].V2].X, 32 * Unit);
			EXPECT_EQ(segs[i].Front, &level.sectors[sector]);
		}
	}
	EXPECT_GE(count, 1);
}

TEST(NodeBuilderInput, LevelsWithoutLinesOrSidesAreEmpty)
{
	{
		HandLevel hand;
		hand.Vertex(0, 0);
		FLevelLocals& level = hand.Finish();
		FNodeBuilder::FLevel description = DescribeLevel(level);
		TArray<FNodeBuilder::FPolyStart> none;
		try
		{
			FNodeBuilder builder(description, none, none, true);
			FAIL() << "no error";
		}
		catch (const CRecoverableError& error)
		{
			EXPECT_STREQ(error.GetMessage(), "Map is empty.\n");
		}
	}
	{
		// Lines whose sides are all missing make no segs at all.
		HandLevel hand;
		const int a = hand.Vertex(0, 0), b = hand.Vertex(64, 0), c = hand.Vertex(64, 64);
		hand.lineDefs.push_back({ a, b, -1, -1, 0, 0 });
		hand.lineDefs.push_back({ b, c, -1, -1, 0, 0 });
		FLevelLocals& level = hand.Finish();
		FNodeBuilder::FLevel description = DescribeLevel(level);
		TArray<FNodeBuilder::FPolyStart> none;
		PrintCapture capture;
		try
		{
			FNodeBuilder builder(description, none, none, true);
			FAIL() << "no error";
		}
		catch (const CRecoverableError& error)
		{
			EXPECT_STREQ(error.GetMessage(), "Map is empty.\n");
		}
	}
}

// ---------------------------------------------------------------------------
// Subdivision

namespace
{

// A seg set made by hand inside a mini builder.
struct SegSet
{
	FNodeBuilder::FLevel description;
	FNodeBuilder builder { description };
	sector_t sectors[2];

	SegSet() { builder.Clear(); }
	int V(int x, int y) { return builder.AddVertex(x, y); }
	uint32_t Seg(int v1, int v2, int line = 0, int sector = 0, int back = -1)
	{
		return builder.AddFixtureSeg(v1, v2, line, 0, &sectors[sector], back >= 0 ? &sectors[back] : nullptr);
	}
	uint32_t Miniseg(int v1, int v2) { return builder.AddFixtureSeg(v1, v2, -1, -1, &sectors[0], &sectors[0]); }
	// Chains the segs in order and gives each its own plane.
	void Group() { builder.GroupSegPlanesSimple(); }
	// A splitter from (x, y) along (dx, dy).
	static FNodeBuilder::FBuildNode Node(int x, int y, int dx, int dy)
	{
		FNodeBuilder::FBuildNode node;
		node.X = x;
		node.Y = y;
		node.DX = dx;
		node.DY = dy;
		return node;
	}
};

}

TEST(NodeBuilderSubdivision, SplitterChoiceScoringAndRefusals)
{
	{
		// A square room with a divider last in the chain: only the divider's
		// plane divides the set, and every plane is tried.
		SegSet set;
		const int a = set.V(0, 0), b = set.V(0, 128 * Unit), c = set.V(128 * Unit, 128 * Unit), d = set.V(128 * Unit, 0);
		set.Seg(a, b);
		set.Seg(b, c);
		set.Seg(c, d);
		set.Seg(d, a);
		const int m1 = set.V(64 * Unit, 0), m2 = set.V(64 * Unit, 128 * Unit);
		const uint32_t divider = set.Seg(m1, m2, 1, 0, 0);
		set.Group();
		FNodeBuilder::FBuildNode node;
		uint32_t splitseg = 0xFFFFFFFF;
		EXPECT_EQ(set.builder.SelectSplitter(0, node, splitseg, 0, false), 1);
		EXPECT_EQ(splitseg, divider);
	}
	{
		// Segs on the splitter: in front when running with it.
		SegSet set;
		FNodeBuilder::FPrivVert v1, v2;
		v1.X = 10 * Unit;
		v2.X = 20 * Unit;
		int sidev[2];
		FNodeBuilder::FBuildNode node = SegSet::Node(0, 0, Unit, 0);
		EXPECT_EQ(set.builder.ClassifyLine(node, &v1, &v2, sidev), 0);
		EXPECT_EQ(sidev[0], 0);
		EXPECT_EQ(sidev[1], 0);
		EXPECT_EQ(set.builder.ClassifyLine(node, &v2, &v1, sidev), 1);
		node = SegSet::Node(0, 0, 0, Unit);
		v1.X = v2.X = 0;
		v1.Y = 5 * Unit;
		v2.Y = -5 * Unit;
		EXPECT_EQ(set.builder.ClassifyLine(node, &v1, &v2, sidev), 1);
		EXPECT_EQ(set.builder.ClassifyLine(node, &v2, &v1, sidev), 0);
	}

	// One long horizontal seg cut by splitters at various points. A cut
	// within 7 units of an end needs a slanted splitter, since an end within
	// 6.55 units of the splitter counts as lying on it.
	struct CutCase { int length, x, y, dx, dy; int expected; };
	const CutCase cuts[] = {
		// Halfway: no penalty; 1000000 + counts 2 + axis bonus 0.
		{ 1000000, 500000, -Unit, 0, Unit, 1000002 },
		// Crossing at x = 6.67, y = 0: refused.
		{ 1000000, 7, -3000000, -1, 9000000, -1 },
		// The same 6.67 units before the end.
		{ 1000000, 1000000 - 7, -3000000, 1, 9000000, -1 },
		// 0.05 % of the way: penalty int(1 / 0.0005) = 2000.
		{ 1000000, 500, -Unit, 0, Unit, 1000000 - 2000 + 2 },
		// Close to the end as well.
		{ 1000000, 1000000 - 500, -Unit, 0, Unit, 1000000 - 2000 + 2 },
		// A penalty larger than the score leaves 1.
		{ 2000000000, 8, -Unit, 0, Unit, 1 + 2 },
	};
	for (const CutCase& c : cuts)
	{
		SegSet set;
		set.Seg(set.V(0, 0), set.V(c.length, 0));
		set.Group();
		FNodeBuilder::FBuildNode node = SegSet::Node(c.x, c.y, c.dx, c.dy);
		EXPECT_EQ(set.builder.Heuristic(node, 0, false), c.expected) << c.length << " at " << c.x;
	}

	{
		// Only a miniseg behind the splitter: refused.
		SegSet set;
		set.Seg(set.V(0, 10 * Unit), set.V(64 * Unit, 10 * Unit));
		set.Miniseg(set.V(0, -10 * Unit), set.V(64 * Unit, -10 * Unit));
		set.Group();
		FNodeBuilder::FBuildNode node = SegSet::Node(0, 0, Unit, 0);
		EXPECT_EQ(set.builder.Heuristic(node, 0, false), -1);
	}
	{
		// Only segs with one sector on both sides behind it: refused while
		// the no-split rule holds, accepted without it.
		SegSet set;
		set.Seg(set.V(0, 10 * Unit), set.V(64 * Unit, 10 * Unit), 0, 0, 1);
		set.Seg(set.V(0, -10 * Unit), set.V(64 * Unit, -10 * Unit), 1, 0, 0);
		set.Group();
		FNodeBuilder::FBuildNode node = SegSet::Node(0, 0, Unit, 0);
		EXPECT_EQ(set.builder.Heuristic(node, 0, true), -1);
		EXPECT_GT(set.builder.Heuristic(node, 0, false), 0);
	}
	{
		// A convex room: no plane divides it, so it is one subsector.
		SegSet set;
		const int a = set.V(0, 0), b = set.V(0, 64 * Unit), c = set.V(64 * Unit, 64 * Unit), d = set.V(64 * Unit, 0);
		set.Seg(a, b);
		set.Seg(b, c);
		set.Seg(c, d);
		set.Seg(d, a);
		set.builder.BuildMini(false);
		EXPECT_EQ(set.builder.Nodes().Size(), 0u);
		ASSERT_EQ(set.builder.Subsectors().Size(), 1u);
		EXPECT_EQ(set.builder.Subsectors()[0].SegCount, 4u);
	}
}

// ---------------------------------------------------------------------------
// Output

TEST(NodeBuilderOutput, ClosedRoomsNeedNoMinisegsAndLinesPointIntoTheNewVertices)
{
	HandLevel hand;
	hand.Room(0, 0, 128);
	FLevelLocals& level = hand.Finish();
	FNodeBuilder::FLevel description;
	auto builder = BuildNodes(level, description);
	ASSERT_EQ(level.subsectors.Size(), 1u);
	EXPECT_EQ(level.subsectors[0].numlines, 4u);
	EXPECT_EQ(CountMinisegs(level), 0);
	EXPECT_EQ(CheckBuiltLevel(level), "");
	for (const line_t& line : level.lines)
	{
		EXPECT_GE(line.v1, level.vertexes.Data());
		EXPECT_LT(line.v1, level.vertexes.Data() + level.vertexes.Size());
		EXPECT_LT(line.v2, level.vertexes.Data() + level.vertexes.Size());
	}
	EXPECT_EQ(level.lines[0].v1->fX(), 0);
	EXPECT_EQ(level.lines[0].v2->fY(), 128);
	TArray<int> table = builder->GetOldVertexTable();
	EXPECT_EQ(table.Size(), 4u);
	EXPECT_EQ(builder->GetOldVertexTable().Size(), 0u);

	// Two joined rooms and an L: several subsectors, each closed, the root last.
	HandLevel two;
	const int a = two.Room(0, 0, 128);
	const int b = two.Sector();
	const int v1 = two.Vertex(128, 0), v2 = two.Vertex(256, 0), v3 = two.Vertex(256, 64), v4 = two.Vertex(192, 64);
	const int v5 = two.Vertex(192, 128), v6 = two.Vertex(128, 128);
	two.Line(v1, v6, b, a);
	two.Line(v6, v5, b);
	two.Line(v5, v4, b);
	two.Line(v4, v3, b);
	two.Line(v3, v2, b);
	two.Line(v2, v1, b);
	FLevelLocals& joined = two.Finish();
	BuildNodes(joined, description);
	EXPECT_GT(joined.nodes.Size(), 0u);
	EXPECT_TRUE(RootIsLast(joined.nodes));
	EXPECT_EQ(CheckBuiltLevel(joined), "");
}

TEST(NodeBuilderOutput, OneLineSubsectorsComeOutAsThinLoops)
{
	struct Case { int x1, x2, x3, x4; int minisegs; };
	// Seg one runs x1 -> x2, seg two x3 -> x4, both on y = 0.
	const Case cases[] = {
		{ 0, 64, 64, 0, 0 },
		{ 0, 64, 128, 96, 2 },
	};
	for (const Case& c : cases)
	{
		HandLevel hand;
		const int sector = hand.Sector();
		const int a = hand.Vertex(c.x1, 0), b = hand.Vertex(c.x2, 0);
		const int d = c.x3 == c.x2 ? b : hand.Vertex(c.x3, 0);
		const int e = c.x4 == c.x1 ? a : hand.Vertex(c.x4, 0);
		hand.Line(a, b, sector);
		hand.Line(d, e, sector);
		FLevelLocals& level = hand.Finish();

		FNodeBuilder::FLevel description = DescribeLevel(level);
		FNodeBuilder builder(description);
		builder.Clear();
		const int va = builder.AddVertex(c.x1 * Unit, 0), vb = builder.AddVertex(c.x2 * Unit, 0);
		const int vd = c.x3 == c.x2 ? vb : builder.AddVertex(c.x3 * Unit, 0);
		const int ve = c.x4 == c.x1 ? va : builder.AddVertex(c.x4 * Unit, 0);
		builder.AddFixtureSeg(va, vb, 0, 0, &level.sectors[sector], nullptr);
		builder.AddFixtureSeg(vd, ve, 1, 1, &level.sectors[sector], nullptr);
		builder.GroupSegPlanes();
		int bbox[4];
		builder.CreateSubsector(0, bbox);
		builder.CreateSubsectorsForReal();
		builder.Extract(level);

		ASSERT_EQ(level.subsectors.Size(), 1u);
		EXPECT_EQ(int(level.subsectors[0].numlines), 2 + c.minisegs) << c.x3;
		EXPECT_EQ(CountMinisegs(level), c.minisegs) << c.x3;
		EXPECT_EQ(CheckBuiltLevel(level), "") << c.x3;
	}
}

TEST(NodeBuilderOutput, SubsectorSegsSortByKindAndLineKeepingChainOrderAmongEquals)
{
	SegSet set;
	const int a = set.V(0, 0), b = set.V(64 * Unit, 0), c = set.V(64 * Unit, 64 * Unit), d = set.V(0, 64 * Unit);
	const uint32_t mini1 = set.Miniseg(a, b);
	const uint32_t sameSector = set.Seg(b, c, 3, 0, 0);
	const uint32_t mini2 = set.Miniseg(c, d);
	const uint32_t wallHigh = set.Seg(d, a, 2);
	const uint32_t mini3 = set.Miniseg(a, c);
	const uint32_t wallLow = set.Seg(c, a, 1);
	const uint32_t wallLowToo = set.Seg(a, d, 1);
	set.Group();
	int bbox[4];
	set.builder.CreateSubsector(0, bbox);
	set.builder.CreateSubsectorsForReal();
	const auto& order = set.builder.SegOrder();
	const uint32_t expected[] = { wallLow, wallLowToo, wallHigh, sameSector, mini1, mini2, mini3 };
	ASSERT_EQ(order.Size(), 7u);
	for (unsigned i = 0; i < 7; ++i) EXPECT_EQ(order[i], expected[i]) << i;
}

// ---------------------------------------------------------------------------
// Polyobjects

TEST(NodeBuilderPolyobjects, ContainerLoopsNeedAnAnchorAndOutlinesStop)
{
	auto build = [](bool withAnchor) {
		HandLevel hand;
		hand.Room(0, 0, 512);
		// The polyobject's outline, drawn away from the room it will stand in.
		const int poly = hand.Sector();
		hand.Room(1024, 0, 64, poly, 1, 7);
		FLevelLocals& level = hand.Finish();
		FNodeBuilder::FLevel description = DescribeLevel(level);
		TArray<FNodeBuilder::FPolyStart> spots, anchors;
		spots.Push({ 7, 256 * Unit, 256 * Unit });
		if (withAnchor) anchors.Push({ 7, 1056 * Unit, 32 * Unit });
		FNodeBuilder builder(description, spots, anchors, true);
		int marked = 0;
		for (const auto& seg : builder.Segs()) marked += seg.Loop != 0;
		return marked;
	};
	EXPECT_EQ(build(false), 0);
	EXPECT_GT(build(true), 0);

	// A start line leading into a loop that never comes back to its start.
	SegSet set;
	HandLevel hand;
	const int s = hand.Sector();
	const int va = hand.Vertex(0, 0), vb = hand.Vertex(0, 0);
	hand.Line(va, vb, s, -1, 1, 3);
	FLevelLocals& level = hand.Finish();
	set.description.LineList = level.lines.Data();
	set.description.LineCount = int(level.lines.Size());
	const int a = set.V(0, 0), b = set.V(64 * Unit, 0), c = set.V(64 * Unit, 64 * Unit), d = set.V(128 * Unit, 32 * Unit);
	set.Seg(a, b, 0);
	set.Seg(b, c, -1);
	set.Seg(c, d, -1);
	set.Seg(d, b, -1);
	int bbox[4];
	ASSERT_TRUE(set.builder.GetPolyExtents(3, bbox));
	EXPECT_EQ(bbox[BOXLEFT], 0);
	EXPECT_EQ(bbox[BOXRIGHT], 128 * Unit);
	EXPECT_EQ(bbox[BOXTOP], 64 * Unit);
	EXPECT_FALSE(set.builder.GetPolyExtents(4, bbox));
}

TEST(NodeBuilderPolyobjects, MiniBspSplitsASubsectorByItsPolyobject)
{
	HandLevel hand;
	const int room = hand.Room(0, 0, 256);
	const int poly = hand.Sector();
	hand.Room(1024, 0, 32, poly, 1, 1);
	FLevelLocals& level = hand.Finish();
	FNodeBuilder::FLevel description;
	BuildNodes(level, description);

	subsector_t* sub = nullptr;
	for (subsector_t& candidate : level.subsectors)
	{
		if (candidate.firstline->frontsector == &level.sectors[room] && candidate.numlines == 4) sub = &candidate;
	}
	ASSERT_NE(sub, nullptr);
	sub->sector = &level.sectors[room];

	// The polyobject moved to the middle of the room: a square from
	// (112, 112) to (144, 144), its walls facing out.
	FPolyNode node;
	const double corners[4][2] = { { 112, 112 }, { 112, 144 }, { 144, 144 }, { 144, 112 } };
	for (int i = 0; i < 4; ++i)
	{
		FPolySeg seg;
		// Outward-facing: walk the square the other way round.
		seg.v1 = { corners[(i + 1) % 4][0], corners[(i + 1) % 4][1] };
		seg.v2 = { corners[i][0], corners[i][1] };
		seg.wall = &level.sides[4 + i];
		node.segs.Push(seg);
	}
	sub->polys = &node;
	sub->BuildPolyBSP();
	ASSERT_NE(sub->BSP, nullptr);
	FMiniBSP& bsp = *sub->BSP;
	EXPECT_FALSE(bsp.Dirty);
	EXPECT_GT(bsp.Nodes.Size(), 0u);
	EXPECT_TRUE(RootIsLast(bsp.Nodes));

	double wallLength = 0, polyLength = 0;
	for (const seg_t& seg : bsp.Segs)
	{
		const double dx = seg.v2->fX() - seg.v1->fX(), dy = seg.v2->fY() - seg.v1->fY();
		const double length = std::sqrt(dx * dx + dy * dy);
		if (seg.sidedef != nullptr && seg.sidedef->sector == &level.sectors[poly]) polyLength += length;
		else if (seg.sidedef != nullptr) wallLength += length;
	}
	EXPECT_NEAR(polyLength, 4 * 32, 0.01);
	EXPECT_NEAR(wallLength, 4 * 256, 0.01);
	unsigned segsInSubsectors = 0;
	for (const subsector_t& leaf : bsp.Subsectors)
	{
		EXPECT_GE(leaf.firstline, bsp.Segs.Data());
		segsInSubsectors += leaf.numlines;
	}
	EXPECT_EQ(segsInSubsectors, bsp.Segs.Size());

	// A rebuild reuses the record.
	FMiniBSP* first = sub->BSP;
	sub->BSP->Dirty = true;
	sub->BuildPolyBSP();
	EXPECT_EQ(sub->BSP, first);
	EXPECT_FALSE(sub->BSP->Dirty);
	delete sub->BSP;
	sub->BSP = nullptr;
}

// ---------------------------------------------------------------------------
// Damaged geometry

TEST(NodeBuilderFixtures, DamagedGeometryBuildsWithoutFault)
{
	struct Case
	{
		const char* name;
		void (*make)(HandLevel&);
		bool closed;
	};
	const Case cases[] = {
		{ "single room", [](HandLevel& h) { h.Room(0, 0, 64); }, true },
		{ "zero-length line", [](HandLevel& h) {
			const int s = h.Room(0, 0, 128);
			const int v = h.Vertex(64, 64);
			h.Line(v, v, s);
		}, false },
		{ "zero-length line on a wall", [](HandLevel& h) {
			const int s = h.Room(0, 0, 128);
			h.Line(0, 0, s);
		}, false },
		{ "overlapping lines", [](HandLevel& h) {
			h.Room(0, 0, 128);
			const int t = h.Sector();
			h.Line(0, 1, t);
			h.Line(1, 2, t);
		}, false },
		{ "one-sided lines in the void", [](HandLevel& h) {
			const int s = h.Sector();
			const int a = h.Vertex(0, 0), b = h.Vertex(64, 0), c = h.Vertex(64, 64), d = h.Vertex(200, 10);
			h.Line(a, b, s);
			h.Line(b, c, s);
			h.Line(d, a, s);
		}, false },
		{ "crossing lines", [](HandLevel& h) {
			const int s = h.Room(0, 0, 128);
			const int a = h.Vertex(10, 10), b = h.Vertex(118, 118), c = h.Vertex(10, 118), d = h.Vertex(118, 10);
			h.Line(a, b, s, s);
			h.Line(c, d, s, s);
		}, false },
		{ "nested rooms", [](HandLevel& h) {
			const int outer = h.Room(0, 0, 512);
			const int inner = h.Sector();
			const int a = h.Vertex(128, 128), b = h.Vertex(128, 256), c = h.Vertex(256, 256), d = h.Vertex(256, 128);
			h.Line(a, b, outer, inner);
			h.Line(b, c, outer, inner);
			h.Line(c, d, outer, inner);
			h.Line(d, a, outer, inner);
		}, true },
		// Lines spanning 32768 units or more: the differences of their 16.16
		// ends need 33 bits.
		{ "room reaching x = -32768", [](HandLevel& h) {
			const int s = h.Sector();
			const int a = h.Vertex(-32768, 0), b = h.Vertex(0, 64), c = h.Vertex(64, 64), d = h.Vertex(64, 0);
			h.Line(a, b, s);
			h.Line(b, c, s);
			h.Line(c, d, s);
			h.Line(d, a, s);
		}, true },
		{ "room across the whole coordinate range", [](HandLevel& h) {
			const int s = h.Sector();
			const int a = h.Vertex(-32768, -32768), b = h.Vertex(-32768, 32767), c = h.Vertex(32767, 32767),
					  d = h.Vertex(32767, -32768), e = h.Vertex(0, 0);
			h.Line(a, b, s);
			h.Line(b, c, s);
			h.Line(c, d, s);
			h.Line(d, a, s);
			const int t = h.Sector();
			const int f = h.Vertex(64, 0), g = h.Vertex(64, 64);
			h.Line(e, g, s, t);
			h.Line(g, f, s, t);
			h.Line(f, e, s, t);
		}, true },
		{ "nearly collinear vertices", [](HandLevel& h) {
			const int s = h.Sector();
			const int a = h.Vertex(0, 0), b = h.Vertex(100, 0.00001), c = h.Vertex(200, 0), d = h.Vertex(100, 100);
			h.Line(a, b, s);
			h.Line(b, c, s);
			h.Line(c, d, s);
			h.Line(d, a, s);
		}, false },
	};
	for (const Case& c : cases)
	{
		HandLevel hand;
		c.make(hand);
		FLevelLocals& level = hand.Finish();
		FNodeBuilder::FLevel description;
		PrintCapture capture;
		BuildNodes(level, description);
		EXPECT_GT(level.subsectors.Size(), 0u) << c.name;
		for (const subsector_t& sub : level.subsectors)
		{
			// Every subsector's segs form a loop, whatever the input.
			for (uint32_t j = 0; j < sub.numlines; ++j)
			{
				EXPECT_EQ(sub.firstline[j].v2, sub.firstline[(j + 1) % sub.numlines].v1) << c.name;
			}
		}
		if (c.closed)
		{
			EXPECT_EQ(CheckBuiltLevel(level), "") << c.name;
		}
	}
}

// ---------------------------------------------------------------------------
// Fixture maps through the binary loader

TEST(NodeBuilderFixtures, LoadedFixtureMapsBuildClosedBsps)
{
	using testsupport::MapBuilder;
	struct Case
	{
		const char* name;
		MapBuilder::Format format;
		void (*make)(MapBuilder&);
		int loopsExpected;
	};
	const Case cases[] = {
		{ "joined rooms", MapBuilder::Doom, [](MapBuilder& m) { m.chain(3); }, 0 },
		{ "one-sided lines in the void", MapBuilder::Doom, [](MapBuilder& m) {
			const int s = m.room(0, 0, 256, 256);
			m.voidLine(512, 0, 600, 40, s);
			m.voidLine(600, 40, 700, 40, s);
			m.voidLine(800, 800, 900, 800, s);
		}, 0 },
		{ "overlapping segs", MapBuilder::Doom, [](MapBuilder& m) {
			const int s = m.room(0, 0, 256, 256);
			const int t = m.room(512, 0, 128, 128);
			m.overlappingLine(1, s);
			m.overlappingLine(5, t);
			m.overlappingLine(5, s);
		}, 0 },
		{ "polyobject", MapBuilder::Hexen, [](MapBuilder& m) {
			const int s = m.room(0, 0, 512, 512);
			m.polyobject(1, 1024, 0, 64, s, 256, 256);
		}, 1 },
	};
	for (const Case& c : cases)
	{
		testsupport::TempDir dir;
		MapBuilder map(c.format);
		c.make(map);
		maptest::MountWad(dir, map.wad("MAP01"));
		PrintCapture capture;
		maptest::Load load("MAP01");
		ASSERT_NE(load.map, nullptr) << c.name;
		load.Geometry();

		// The start spots and anchors as the loader collects them.
		TArray<FNodeBuilder::FPolyStart> spots, anchors;
		for (const FMapThing& thing : load.loader->MapThingsConverted)
		{
			FNodeBuilder::FPolyStart start { thing.angle, int(thing.pos.X * 65536), int(thing.pos.Y * 65536) };
			if (thing.EdNum == 9300) anchors.Push(start);
			else if (thing.EdNum >= 9301 && thing.EdNum <= 9303) spots.Push(start);
		}
		FNodeBuilder::FLevel description;
		auto builder = BuildNodes(*load.level, description, spots, anchors);
		int loops = 0;
		for (const auto& seg : builder->Segs()) loops = std::max(loops, seg.Loop);
		EXPECT_EQ(loops, c.loopsExpected) << c.name;
		EXPECT_EQ(CheckBuiltLevel(*load.level), "") << c.name;
	}
}

TEST(NodeBuilderFixtures, ScrambledLinesNeverCrashOrHang)
{
	// Lines thrown at random over a small area, with random sides: crossing,
	// overlapping, collinear and dangling lines all at once.
	uint32_t state = 20261214;
	auto next = [&](uint32_t range) {
		state = state * 1664525u + 1013904223u;
		return (state >> 8) % range;
	};
	for (int round = 0; round < 200; ++round)
	{
		HandLevel hand;
		const int sectors = 1 + int(next(3));
		for (int i = 0; i < sectors; ++i) hand.Sector();
		const int vertexCount = 3 + int(next(40));
		for (int i = 0; i < vertexCount; ++i) hand.Vertex(double(next(2000)) / 7, double(next(2000)) / 7);
		const int lineCount = 1 + int(next(80));
		for (int i = 0; i < lineCount; ++i)
		{
			int v1 = int(next(uint32_t(vertexCount))), v2 = int(next(uint32_t(vertexCount)));
			if (hand.vertices[v1] == hand.vertices[v2]) continue;
			const int front = int(next(uint32_t(sectors)));
			const int back = next(2) ? int(next(uint32_t(sectors))) : -1;
			hand.Line(v1, v2, front, back);
		}
		if (hand.lineDefs.empty()) continue;
		FLevelLocals& level = hand.Finish();
		FNodeBuilder::FLevel description;
		PrintCapture capture;
		BuildNodes(level, description);
		for (const subsector_t& sub : level.subsectors)
		{
			for (uint32_t j = 0; j < sub.numlines; ++j)
			{
				ASSERT_EQ(sub.firstline[j].v2, sub.firstline[(j + 1) % sub.numlines].v1) << "round " << round;
			}
		}
	}
}
