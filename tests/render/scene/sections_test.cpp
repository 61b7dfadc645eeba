// Render sections: fixture maps through the node builder (parts of one
// sector far apart or close, a sector split by a line with itself on both
// sides, a side cut into several segs, an unused sector), hand-made
// subsectors for the cases a node builder never makes (an open outline, a
// piece without boundary), the freedoom MAP01 table and the printed list.

#include "render/scene/scene_fixture.h"

#include <filesystem>
#include <set>

#include "console/dispatch.h"
#include "render/scene/level_render_data.h"
#include "support/console_commands.h"
#include "support/print_capture.h"

namespace
{

using scenetest::SceneFixture;

// A closed rectangle of one-sided lines facing into the given sector.
void Box(testsupport::MapBuilder& map, int16_t x, int16_t y, int16_t width, int16_t height, int sector)
{
	const int corners[5] = { map.vertex(x, y), map.vertex(x, int16_t(y + height)),
		map.vertex(int16_t(x + width), int16_t(y + height)), map.vertex(int16_t(x + width), y), 0 };
	for (int i = 0; i < 4; i++)
	{
		testsupport::MapLineDef wall;
		wall.v1 = uint16_t(corners[i]);
		wall.v2 = uint16_t(i == 3 ? corners[0] : corners[i + 1]);
		wall.flags = 1;
		wall.front = uint16_t(map.side({ 0, 0, "-", "-", "STARTAN2", int16_t(sector) }));
		map.line(wall);
	}
}

class SectionTest : public SceneFixture
{
protected:
	std::vector<const FSection*> SectionsOf(int sector)
	{
		std::vector<const FSection*> found;
		const FSectionTable& table = level->sections;
		const int first = table.FirstSectionForSector(sector);
		for (int i = 0; i < table.NumSectionsForSector(sector); i++) found.push_back(&table[unsigned(first + i)]);
		return found;
	}

	// Every subsector has a section of its own render sector, and each
	// sector's sections are the consecutive run its index names.
	void ExpectConsistent()
	{
		const FSectionTable& table = level->sections;
		for (subsector_t& sub : level->subsectors)
		{
			auto* section = static_cast<FSection*>(sub.section);
			ASSERT_NE(section, nullptr) << sub.subsectornum;
			EXPECT_EQ(section->sector, sub.render_sector) << sub.subsectornum;
		}
		for (unsigned i = 0; i < table.Size(); i++)
		{
			const FSection& section = table[i];
			const int sector = section.sector->sectornum;
			const int first = table.FirstSectionForSector(sector);
			EXPECT_GE(int(i), first) << i;
			EXPECT_LT(int(i), first + table.NumSectionsForSector(sector)) << i;
			for (const FSectionEdge& edge : section.segments)
			{
				EXPECT_EQ(edge.section, &section);
				if (edge.partner != nullptr)
				{
					EXPECT_EQ(edge.partner->partner, &edge);
				}
			}
		}
	}
};

TEST_F(SectionTest, PartsOfOneSectorJoinWhenClose)
{
	const struct
	{
		int16_t gap, height;
		unsigned sections;
	} cases[] = {
		{ 200, 100, 1 },
		{ 300, 100, 2 },
		// The y term of the closeness measure is the height: 1000.
		{ 200, 1000, 2 },
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.gap);
		testsupport::MapBuilder map;
		const int s = map.sector();
		Box(map, 0, 0, 100, c.height, s);
		Box(map, int16_t(100 + c.gap), 0, 100, c.height, s);
		LoadMap(map, 50, 50, 0);
		ASSERT_EQ(SectionsOf(s).size(), c.sections);
		EXPECT_EQ(level->sections.Size(), c.sections);
		ExpectConsistent();
		// Each part is one loop of four edges.
		EXPECT_EQ(level->sections.allEdges.Size(), 8u);
		if (c.sections == 1)
		{
			const FSection& joined = *SectionsOf(s)[0];
			EXPECT_EQ(joined.subsectors.Size(), level->subsectors.Size());
			EXPECT_EQ(joined.bounds[0], 0);
			EXPECT_EQ(joined.bounds[2], 200 + c.gap);
			EXPECT_EQ(joined.bounds[3], c.height);
		}
	}
}

TEST_F(SectionTest, ASelfReferencingLineLeavesOneSectionHoldingBothItsSides)
{
	// One sector whose halves are split by line 6, with the sector on both
	// sides.
	LoadMap(scenetest::SplitSector(), 100, 100, 0);
	ASSERT_EQ(level->sections.Size(), 1u);
	ExpectConsistent();
	const FSection& section = level->sections[0];
	const line_t& split = level->lines[6];
	const std::set<side_t*> sides(section.sides.begin(), section.sides.end());
	EXPECT_EQ(sides, (std::set<side_t*>{ split.sidedef[0], split.sidedef[1] }));
	EXPECT_EQ(section.sides.Size(), 2u) << "each side once";
	for (const FSectionEdge& edge : section.segments)
	{
		EXPECT_NE(edge.side, split.sidedef[0]) << "the line inside is no boundary";
		EXPECT_NE(edge.side, split.sidedef[1]);
	}
	// The outline: one loop of the six walls.
	EXPECT_EQ(section.segments.Size(), 6u);
}

TEST_F(SectionTest, SegsOfOneSideAlongOneNeighbourBecomeOneEdgeEachSide)
{
	// Rooms A (x 0-256) and B (x 256-512) share the two-sided line 8; a
	// pillar sector in A gives partitions that cut that line into segs.
	testsupport::MapBuilder map;
	const int roomA = map.sector(), roomB = map.sector(), pillar = map.sector();
	const int a = map.vertex(0, 0), b = map.vertex(0, 256), c = map.vertex(256, 256), d = map.vertex(256, 0);
	const int e = map.vertex(512, 256), f = map.vertex(512, 0);
	auto wall = [&](int v1, int v2, int front, int back) {
		testsupport::MapLineDef def;
		def.v1 = uint16_t(v1);
		def.v2 = uint16_t(v2);
		def.flags = back < 0 ? 1 : 4;
		def.front = uint16_t(map.side({ 0, 0, "-", "-", back < 0 ? "STARTAN2" : "-", int16_t(front) }));
		if (back >= 0) def.back = uint16_t(map.side({ 0, 0, "-", "-", "-", int16_t(back) }));
		map.line(def);
	};
	wall(a, b, roomA, -1);
	wall(b, c, roomA, -1);
	wall(d, a, roomA, -1);
	wall(c, e, roomB, -1);
	wall(e, f, roomB, -1);
	wall(f, d, roomB, -1);
	const int p[4] = { map.vertex(96, 96), map.vertex(96, 160), map.vertex(160, 160), map.vertex(160, 96) };
	for (int i = 0; i < 4; i++) wall(p[i], p[(i + 1) % 4], pillar, roomA);
	const int joinLine = int(map.lines.size());
	wall(d, c, roomB, roomA);
	LoadMap(map, 50, 50, 0);
	ExpectConsistent();
	const line_t& join = level->lines[unsigned(joinLine)];
	unsigned segsOfJoin = 0;
	for (const seg_t& seg : level->segs) segsOfJoin += seg.sidedef == join.sidedef[0] ? 1 : 0;
	ASSERT_GT(segsOfJoin, 1u) << "the partitions cut the shared line";
	for (int side = 0; side < 2; side++)
	{
		const FSectionEdge* only = nullptr;
		unsigned count = 0;
		for (const FSectionEdge& edge : level->sections.allEdges)
		{
			if (edge.side != join.sidedef[side]) continue;
			only = &edge;
			count++;
		}
		ASSERT_EQ(count, 1u) << side;
		ASSERT_NE(only->partner, nullptr);
		EXPECT_EQ(only->partner->side, join.sidedef[1 - side]);
		// The run covers the whole line, in the direction of its side.
		const vertex_t* from = side == 0 ? join.v1 : join.v2;
		const vertex_t* to = side == 0 ? join.v2 : join.v1;
		EXPECT_EQ(only->start->p.Y, from->p.Y) << side;
		EXPECT_EQ(only->end->p.Y, to->p.Y) << side;
	}
}

TEST_F(SectionTest, ASectorWithoutSubsectorsHasNoSections)
{
	testsupport::MapBuilder map;
	map.room(0, 0, 256, 256);
	const int unused = map.sector();
	LoadMap(map, 50, 50, 0);
	EXPECT_EQ(level->sections.FirstSectionForSector(unused), 0);
	EXPECT_EQ(level->sections.NumSectionsForSector(unused), 0);
	EXPECT_EQ(level->sections.NumSectionsForSector(0), 1);
	ExpectConsistent();
}

TEST_F(SectionTest, FreedoomMap01GivesEverySubsectorASectionOfItsSector)
{
	const auto wad = testsupport::FreedoomWad("freedoom2.wad");
	if (!std::filesystem::exists(wad)) GTEST_SKIP() << "freedoom2.wad not installed";
	ASSERT_TRUE(maptest::Mount({ wad.string() }));
	maptest::Load load("MAP01");
	ASSERT_NE(load.map, nullptr);
	load.Geometry();
	TArray<int> oldVertices;
	load.loader->BuildNodes(load.map.get(), &oldVertices);
	load.Structures();
	load.loader->SetRenderSector();
	load.loader->FixMinisegReferences();
	load.loader->CalcIndices();
	level = load.level.get();
	CreateSections(level);
	ExpectConsistent();
	level = nullptr;
}

TEST_F(SectionTest, PrintsectionsListsTheLevelsTableAndEdgesForTheLog)
{
	testsupport::MapBuilder map;
	map.room(0, 0, 256, 128);
	LoadMap(map, 50, 50, 0);
	level->MapName = "MAP01";
	PrintCapture capture;
	FConsoleCommand* command = FConsoleCommand::FindByName("printsections");
	ASSERT_NE(command, nullptr);
	FCommandLine argv("printsections");
	command->Run(argv, 0);
	const std::string text = capture.Take();
	EXPECT_EQ(text.rfind("Sections for MAP01\n", 0), 0u) << text;
	EXPECT_NE(text.find("\n\nStart of section 0 sector 0, mapsection 0, bounds=(0.000, 0.000, 256.000, 128.000)\n"),
		std::string::npos) << text;
	EXPECT_NE(text.find("segment for sidedef 0 (line 0) from (0.000000, 0.000000) to (0.000000, 128.000000), one-sided line\n"),
		std::string::npos) << text;
	const std::string tail = FStringf("%d sectors, %d subsectors, 1 sections\n\n", 1, int(level->subsectors.Size())).GetChars();
	EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
}

// Subsectors made by hand on one sector: what the node builder does not
// make, an open outline and a piece without boundary.
class HandSections : public ::testing::Test
{
protected:
	void SetUp() override
	{
		level.sectors.Resize(1);
		level.sectors[0].sectornum = 0;
		level.vertexes.Resize(64);
		level.lines.Resize(32);
		level.sides.Resize(32);
		level.segs.Resize(64);
		level.subsectors.Resize(8);
	}

	vertex_t* Vertex(double x, double y)
	{
		vertex_t* v = &level.vertexes[vertexCount++];
		v->set(x, y);
		return v;
	}

	// A one-sided wall seg from a to b with a line and side of its own.
	void Wall(vertex_t* a, vertex_t* b)
	{
		line_t& line = level.lines[lineCount];
		line.index = int(lineCount);
		side_t& side = level.sides[lineCount];
		side.sidenum = int(lineCount);
		lineCount++;
		line.v1 = a;
		line.v2 = b;
		line.sidedef[0] = &side;
		line.frontsector = &level.sectors[0];
		side.linedef = &line;
		side.sector = &level.sectors[0];
		seg_t& seg = NextSeg(a, b);
		seg.sidedef = &side;
		seg.linedef = &line;
	}

	seg_t& NextSeg(vertex_t* a, vertex_t* b)
	{
		seg_t& seg = level.segs[segCount];
		seg.segnum = int(segCount++);
		seg.v1 = a;
		seg.v2 = b;
		seg.frontsector = &level.sectors[0];
		return seg;
	}

	// The segs made since the last call become one subsector.
	void Subsector(int mapsection)
	{
		subsector_t& sub = level.subsectors[subsectorCount];
		sub.subsectornum = int(subsectorCount++);
		sub.sector = sub.render_sector = &level.sectors[0];
		sub.mapsection = int16_t(mapsection);
		sub.firstline = &level.segs[firstSeg];
		sub.numlines = segCount - firstSeg;
		for (unsigned i = firstSeg; i < segCount; i++) level.segs[i].Subsector = &sub;
		firstSeg = segCount;
	}

	void Square(double x, double y, double size)
	{
		vertex_t* a = Vertex(x, y);
		vertex_t* b = Vertex(x, y + size);
		vertex_t* c = Vertex(x + size, y + size);
		vertex_t* d = Vertex(x + size, y);
		Wall(a, b);
		Wall(b, c);
		Wall(c, d);
		Wall(d, a);
	}

	// Shrinks the arrays to what was made: the builder walks all of them.
	void Finish()
	{
		level.segs.Resize(segCount);
		level.subsectors.Resize(subsectorCount);
	}

	FLevelLocals level;
	unsigned vertexCount = 0, lineCount = 0, segCount = 0, subsectorCount = 0, firstSeg = 0;
};

TEST_F(HandSections, AnOpenOutlineIsReportedAndStillMakesASection)
{
	vertex_t* a = Vertex(10.75, 20.5);
	vertex_t* b = Vertex(10.75, 120);
	vertex_t* c = Vertex(110, 120);
	vertex_t* d = Vertex(110, 20.5);
	Wall(a, b);
	Wall(b, c);
	Wall(c, d);
	Subsector(0);
	Finish();
	testsupport::Developer developer;
	PrintCapture capture;
	CreateSections(&level);
	EXPECT_NE(capture.Take().find("Unclosed loop in sector 0 at position (10, 20)\n"), std::string::npos);
	ASSERT_EQ(level.sections.Size(), 1u);
	EXPECT_EQ(level.sections[0].segments.Size(), 3u);
	EXPECT_EQ(level.subsectors[0].section, &level.sections[0]);
}

TEST_F(HandSections, APieceWithoutBoundaryJoinsTheNearestSectionOfItsMapSection)
{
	Square(0, 0, 100);
	Subsector(1);
	Square(1000, 0, 100);
	Subsector(2);
	Square(0, 300, 100);
	Subsector(2);
	// Two minisegs partnered with each other: nothing of it is a boundary.
	vertex_t* a = Vertex(10, 10);
	vertex_t* b = Vertex(20, 20);
	seg_t& there = NextSeg(a, b);
	seg_t& back = NextSeg(b, a);
	there.PartnerSeg = &back;
	back.PartnerSeg = &there;
	Subsector(2);
	Finish();
	CreateSections(&level);
	ASSERT_EQ(level.sections.Size(), 3u);
	auto* joined = static_cast<FSection*>(level.subsectors[3].section);
	ASSERT_NE(joined, nullptr);
	EXPECT_EQ(joined, level.subsectors[2].section) << "the near section of map section 2";
	EXPECT_EQ(joined->mapsection, 2);
	EXPECT_EQ(joined->subsectors.Size(), 1u) << "a joined subsector is not listed in the section";
	EXPECT_EQ(level.sections.NumSectionsForSector(0), 3);
}

}
