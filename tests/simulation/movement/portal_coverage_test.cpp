// Sector portal groups, portal coverage through the BSP and line portal
// spans.

#include <gtest/gtest.h>

#include <vector>

#include "simulation/movement/portal_coverage.h"
#include "support/level_builder.h"

using testsupport::LevelBuilder;

namespace
{

// Two squares side by side, split by one node on x = 128: subsector 0 is
// (0..128, 0..128), behind the node; subsector 1 is (128..256, 0..128).
struct SplitSquares
{
	LevelBuilder map;
	TArray<seg_t> segs;

	SplitSquares()
	{
		map.AddSector(0, 128);
		map.AddSector(0, 128);
		map.AddLine(0, 0, 0, 128, 0);
		map.AddLine(128, 0, 128, 128, 0, 1);
		map.AddLine(256, 128, 256, 0, 1);
		map.SplitAtX(128, 0, 1);
		map.Finish();
		map.level.nodes[0].len = 64;
		segs.Resize(8);
		const double corners[2][4][2] = { { { 0, 0 }, { 0, 128 }, { 128, 128 }, { 128, 0 } },
			{ { 128, 0 }, { 128, 128 }, { 256, 128 }, { 256, 0 } } };
		for (int s = 0; s < 2; s++)
		{
			for (int c = 0; c < 4; c++)
			{
				vertex_t* v = new vertex_t;
				v->set(corners[s][c][0], corners[s][c][1]);
				vertices.push_back(v);
				segs[unsigned(s * 4 + c)].v1 = v;
			}
			subsector_t& sub = map.level.subsectors[unsigned(s)];
			sub.firstline = &segs[unsigned(s * 4)];
			sub.numlines = 4;
		}
	}
	~SplitSquares()
	{
		for (vertex_t* v : vertices) delete v;
	}

	std::vector<uint32_t> Cover(int subsector, double dx, double dy)
	{
		FPortalCoverage coverage;
		BuildPortalCoverage(&map.level, &coverage, &map.level.subsectors[unsigned(subsector)], { dx, dy });
		EXPECT_EQ(coverage.count, int(coverage.subsectorIndices.Size()));
		return std::vector<uint32_t>(coverage.subsectorIndices.begin(), coverage.subsectorIndices.end());
	}

	std::vector<vertex_t*> vertices;
};

TEST(PortalCoverageTest, OutlinesAreClippedThroughTheTree)
{
	SplitSquares squares;
	// Wholly on one side.
	EXPECT_EQ(squares.Cover(0, 0, 500), std::vector<uint32_t> { 0 });
	EXPECT_EQ(squares.Cover(1, 10, 0), std::vector<uint32_t> { 1 });
	// The right edge lies on the partition: it goes with the centre.
	EXPECT_EQ(squares.Cover(0, 0, 0), std::vector<uint32_t> { 0 });
	// Across it: the front child first.
	EXPECT_EQ(squares.Cover(0, 64, 0), (std::vector<uint32_t> { 1, 0 }));
}

TEST(PortalCoverageTest, FloorAndCeilingWithOneDisplacementMakeTwoGroups)
{
	SplitSquares squares;
	FLevelLocals& level = squares.map.level;
	level.ClearPortals();
	sector_t* sector = squares.map.Sector(0);
	sector->Portals[sector_t::floor] =
		int(level.GetPortal(SectorPortalType::Portal, sector_t::floor, sector, squares.map.Sector(1), { 64, 0 }));
	sector->Portals[sector_t::ceiling] =
		int(level.GetPortal(SectorPortalType::StackedSector, sector_t::ceiling, sector, squares.map.Sector(1), { 64, 0 }));
	InitPortalGroups(&level);
	ASSERT_EQ(level.sectorPortalGroups.Size(), 2u);
	EXPECT_EQ(level.sectorPortalGroups[0].mPlane, sector_t::floor);
	EXPECT_EQ(level.sectorPortalGroups[1].mPlane, sector_t::ceiling);
	EXPECT_EQ(level.sectorPortalGroups[1].mDisplacement.X, 64);
	EXPECT_EQ(sector->portals[sector_t::floor], &level.sectorPortalGroups[0]);
	EXPECT_EQ(sector->portals[sector_t::ceiling], &level.sectorPortalGroups[1]);
	EXPECT_EQ(squares.map.Sector(1)->portals[sector_t::floor], nullptr);
	EXPECT_EQ(level.subsectors[0].portalcoverage[sector_t::floor].count, 2);
	EXPECT_EQ(level.subsectors[0].portalcoverage[sector_t::ceiling].count, 2);
	EXPECT_EQ(level.subsectors[1].portalcoverage[sector_t::floor].count, 0);

	// Run again after a restore that left the floor without its portal: the
	// floor's reference goes instead of pointing at a freed group.
	sector->Portals[sector_t::floor] = 0;
	InitPortalGroups(&level);
	ASSERT_EQ(level.sectorPortalGroups.Size(), 1u);
	EXPECT_EQ(sector->portals[sector_t::floor], nullptr);
	EXPECT_EQ(sector->portals[sector_t::ceiling], &level.sectorPortalGroups[0]);
}

TEST(PortalCoverageTest, SpansOfLinePortals)
{
	LevelBuilder map;
	map.AddSector(0, 128);
	map.AddSector(0, 128);
	// Two collinear origin lines end to end, their destinations likewise but
	// running the other way; then a teleport portal on its own.
	map.AddLine(0, 0, 0, 128, 0, 1);
	map.AddLine(0, 128, 0, 256, 0, 1);
	map.AddLine(1000, 128, 1000, 0, 1, 0);
	map.AddLine(1000, 256, 1000, 128, 1, 0);
	map.AddLine(500, 0, 500, 100, 0, 1);
	map.Finish();
	map.Line(1)->v1 = map.Line(0)->v2;
	map.Line(2)->v1 = map.Line(3)->v2;
	map.LinePortal(0, 2, LinePortalType::Linked);
	map.LinePortal(1, 3, LinePortalType::Linked);
	map.LinePortal(4, 0, LinePortalType::Teleport);
	FLevelLocals& level = map.level;
	// No nodes: no sector groups, but the spans are built.
	InitPortalGroups(&level);
	EXPECT_EQ(level.sectorPortalGroups.Size(), 0u);
	ASSERT_EQ(level.portalSpans.Size(), 2u);
	const FLinePortalSpan& joined = level.portalSpans[0];
	ASSERT_EQ(joined.portals.Size(), 2u);
	EXPECT_EQ(joined.portals[0], &level.linePortals[0]);
	EXPECT_EQ(joined.portals[1], &level.linePortals[1]);
	EXPECT_EQ(joined.startVertex, map.Line(3)->v1);
	EXPECT_EQ(joined.endVertex, map.Line(2)->v2);
	EXPECT_EQ(level.linePortals[1].mSpan, &joined);
	const FLinePortalSpan& single = level.portalSpans[1];
	EXPECT_EQ(single.startVertex, nullptr);
	EXPECT_EQ(single.endVertex, nullptr);
	EXPECT_EQ(level.linePortals[2].mSpan, &single);
}

TEST(PortalCoverageTest, TheDisplacementHashWrapsInsteadOfOverflowing)
{
	EXPECT_EQ(PortalDisplacementHash({ 256, 1 }), 16777216u + 65536u);
	// 40000 * 65536 * 256 does not fit 32 bits: only its low bits count.
	EXPECT_EQ(PortalDisplacementHash({ 0, 40000 }), 0x40000000u);
	EXPECT_EQ(PortalDisplacementHash({ -256, 0 }), 0xFFFF0000u);
}

} // namespace
