// Render sectors and miniseg repair on small hand-made BSPs: pairs of
// unpaired minisegs are linked, closed loops become extra subsectors, open
// chains and minisegs from a vertex to itself add nothing and end.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "level/level_locals.h"
#include "level/mapload/map_loader.h"
#include "support/print_capture.h"
#include "console/cvars.h"
#include "utility/printf.h"
#include "support/text_search.h"
#include "support/console_commands.h"
#include "console/printf.h"

using testsupport::Count;
using testsupport::Developer;

namespace
{

// A level of one sector with the given vertices and one subsector per
// miniseg (first and second vertex numbers), each in that sector.
struct MinisegLevel
{
	std::unique_ptr<FLevelLocals> level = std::make_unique<FLevelLocals>();
	std::unique_ptr<MapLoader> loader = std::make_unique<MapLoader>(level.get());

	MinisegLevel(const std::vector<std::pair<double, double>>& points, const std::vector<std::pair<int, int>>& minisegs)
	{
		level->sectors.Resize(1);
		level->vertexes.Resize(unsigned(points.size()));
		for (unsigned i = 0; i < points.size(); ++i) level->vertexes[i].set(points[i].first, points[i].second);
		level->segs.Resize(unsigned(minisegs.size()));
		level->subsectors.Resize(unsigned(minisegs.size()));
		for (unsigned i = 0; i < minisegs.size(); ++i)
		{
			seg_t& seg = level->segs[i];
			seg.v1 = &level->vertexes[unsigned(minisegs[i].first)];
			seg.v2 = &level->vertexes[unsigned(minisegs[i].second)];
			seg.frontsector = seg.backsector = &level->sectors[0];
			seg.Subsector = &level->subsectors[i];
			subsector_t& sub = level->subsectors[i];
			sub.sector = sub.render_sector = &level->sectors[0];
			sub.firstline = &seg;
			sub.numlines = 1;
		}
	}
};

}

TEST(BspRepair, ReverseMinisegsBecomePartners)
{
	Developer developer;
	MinisegLevel fixture({ { 0, 0 }, { 64, 0 } }, { { 0, 1 }, { 1, 0 } });
	PrintCapture capture;
	fixture.loader->FixMinisegReferences();
	fixture.loader->FixHoles();
	const std::string printed = capture.Take();
	FLevelLocals& level = *fixture.level;
	EXPECT_EQ(level.segs[0].PartnerSeg, &level.segs[1]);
	EXPECT_EQ(level.segs[1].PartnerSeg, &level.segs[0]);
	EXPECT_EQ(Count(printed, "Linking miniseg pair"), 1u) << printed;
	EXPECT_NE(printed.find("from (0.000, 0.000) -> (64.000, 0.000) in sector 0\n"), std::string::npos) << printed;
	EXPECT_EQ(level.subsectors.Size(), 2u);
}

TEST(BspRepair, ClosedTriangleOfMinisegsGetsADummySubsector)
{
	Developer developer;
	MinisegLevel fixture({ { 0, 0 }, { 64, 0 }, { 0, 64 } }, { { 0, 1 }, { 1, 2 }, { 2, 0 } });
	PrintCapture capture;
	fixture.loader->FixMinisegReferences();
	fixture.loader->FixHoles();
	const std::string printed = capture.Take();
	FLevelLocals& level = *fixture.level;
	ASSERT_EQ(level.subsectors.Size(), 4u);
	ASSERT_EQ(level.segs.Size(), 6u);
	const subsector_t& dummy = level.subsectors[3];
	EXPECT_EQ(dummy.flags, 0x8);
	EXPECT_EQ(dummy.numlines, 3u);
	EXPECT_EQ(dummy.firstline, &level.segs[3]);
	for (unsigned i = 0; i < 3; ++i)
	{
		const seg_t& original = level.segs[i];
		ASSERT_NE(original.PartnerSeg, nullptr);
		EXPECT_EQ(original.PartnerSeg->PartnerSeg, &original);
		EXPECT_EQ(original.PartnerSeg->v1, original.v2);
		EXPECT_EQ(original.PartnerSeg->v2, original.v1);
		EXPECT_EQ(original.PartnerSeg->Subsector, &dummy);
		EXPECT_EQ(original.backsector, original.frontsector);
		// The old subsectors' segs followed the grown list.
		EXPECT_EQ(level.subsectors[i].firstline, &original);
		EXPECT_EQ(original.Subsector, &level.subsectors[i]);
	}
	EXPECT_EQ(Count(printed, "Adding dummy subsector for sector 0\n"), 1u) << printed;
	EXPECT_EQ(Count(printed, "   Adding seg from"), 3u) << printed;
}

TEST(BspRepair, OpenChainsAndPointMinisegsAddNothing)
{
	// An open chain, and a miniseg from a vertex to itself, which once kept
	// the loop building from ever ending.
	MinisegLevel fixture({ { 0, 0 }, { 64, 0 }, { 0, 64 } }, { { 0, 1 }, { 1, 2 }, { 2, 2 } });
	fixture.loader->FixMinisegReferences();
	fixture.loader->FixHoles();
	EXPECT_EQ(fixture.level->subsectors.Size(), 3u);
	EXPECT_EQ(fixture.level->segs.Size(), 3u);
	for (const seg_t& seg : fixture.level->segs) EXPECT_EQ(seg.PartnerSeg, nullptr);
}

TEST(BspRepair, RenderSectorsAndTheDegenerateFlag)
{
	// Subsector 0: three collinear segs (degenerate); subsector 1: a
	// triangle. Neither seg has a side, so both take their own sector.
	MinisegLevel fixture({ { 0, 0 }, { 32, 0 }, { 64, 0 }, { 0, 64 } }, { { 0, 1 }, { 1, 2 }, { 2, 0 }, { 0, 1 }, { 1, 3 }, { 3, 0 } });
	FLevelLocals& level = *fixture.level;
	level.subsectors.Resize(2);
	level.subsectors[0].firstline = &level.segs[0];
	level.subsectors[0].numlines = 3;
	level.subsectors[1].firstline = &level.segs[3];
	level.subsectors[1].numlines = 3;
	for (unsigned i = 0; i < 6; ++i) level.segs[i].Subsector = &level.subsectors[i / 3];
	// A partner outside the seg list is dropped, and so is a one-way one.
	level.segs[0].PartnerSeg = reinterpret_cast<seg_t*>(&level.sectors[0]);
	level.segs[1].PartnerSeg = &level.segs[4];
	fixture.loader->SetRenderSector();
	EXPECT_EQ(level.subsectors[0].flags & 0x1, 0x1);
	EXPECT_EQ(level.subsectors[1].flags & 0x1, 0);
	EXPECT_EQ(level.segs[0].PartnerSeg, nullptr);
	EXPECT_EQ(level.segs[1].PartnerSeg, nullptr);
	EXPECT_EQ(level.subsectors[0].render_sector, &level.sectors[0]);
	EXPECT_EQ(level.subsectors[1].render_sector, &level.sectors[0]);
}
