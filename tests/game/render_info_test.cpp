// Render data prepared at load: segs in order along their sides, map
// sections, the sectors touching each vertex, transparent doors and the
// sections that show a stacked-sector portal; and the walks over very long
// chains of subsectors and sections on a thread with a device-sized stack.
#include <gtest/gtest.h>

#include <pthread.h>

#include <functional>
#include <memory>

#include <filesystem>
#include <map>
#include <random>
#include <utility>
#include <vector>

#include "support/gl_node_support.h"
#include "game/flow/level_setup.h"
#include "render/scene/level_render_data.h"
#include "simulation/movement/blockmap_iterators.h"
#include "support/line_action_setup_support.h"
#include "textures/palette.h"

using namespace testsupport;

namespace
{

// Runs work on a thread whose stack is 1 MB, the size a device gives the
// threads a level loads on.
void RunOnSmallStack(const std::function<void()>& work)
{
	pthread_attr_t attributes;
	pthread_attr_init(&attributes);
	pthread_attr_setstacksize(&attributes, 1 << 20);
	pthread_t thread;
	auto entry = [](void* argument) -> void* {
		(*static_cast<const std::function<void()>*>(argument))();
		return nullptr;
	};
	ASSERT_EQ(pthread_create(&thread, &attributes, entry, const_cast<std::function<void()>*>(&work)), 0);
	pthread_join(thread, nullptr);
	pthread_attr_destroy(&attributes);
}

TEST(RenderSegs, ASideCutIntoSegsListsThemAlongIt)
{
	FLevelLocals level;
	level.vertexes.Resize(5);
	const double xs[5] = { 0, 96, 32, 64, 64 };
	for (unsigned i = 0; i < 5; i++) level.vertexes[i].set(xs[i], 0);
	level.lines.Resize(1);
	level.sides.Resize(1);
	line_t& line = level.lines[0];
	line.v1 = &level.vertexes[0];
	line.v2 = &level.vertexes[1];
	line.sidedef[0] = &level.sides[0];
	level.sides[0].linedef = &line;
	// Stored out of order, and two segs ending at the same place: those
	// keep their order in the array.
	const int ends[4][2] = { { 2, 3 }, { 3, 1 }, { 0, 2 }, { 2, 4 } };
	level.segs.Resize(4);
	for (unsigned i = 0; i < 4; i++)
	{
		level.segs[i].v1 = &level.vertexes[unsigned(ends[i][0])];
		level.segs[i].v2 = &level.vertexes[unsigned(ends[i][1])];
		level.segs[i].sidedef = &level.sides[0];
		level.segs[i].linedef = &line;
	}
	MapLoader loader(&level);
	loader.PrepareSegs();
	const TArray<seg_t*>& segs = level.sides[0].segs;
	ASSERT_EQ(segs.Size(), 4u);
	EXPECT_EQ(segs[0], &level.segs[2]);
	EXPECT_EQ(segs[1], &level.segs[0]);
	EXPECT_EQ(segs[2], &level.segs[3]);
	EXPECT_EQ(segs[3], &level.segs[1]);
	EXPECT_FLOAT_EQ(level.segs[0].sidefrac, 2.f / 3);
}

class RenderInfo : public setuptest::LoadedMap
{
protected:
	void SetUp() override
	{
		LoadedMap::SetUp();
		// Other tests of the program leave a sky flat behind; these maps
		// show none.
		skyflatnum = FTextureID();
	}

	void TearDown() override
	{
		skyflatnum = savedSky;
		LoadedMap::TearDown();
	}

	// A big room with a 64-unit square sector in its middle, joined by
	// two-sided lines without textures; the inner floor stands at `inner`.
	void RoomWithInnerSquare(int16_t inner)
	{
		MapBuilder map(MapBuilder::Hexen);
		map.room(0, 0, 512, 512);
		MapSectorDef square;
		square.floor = inner;
		const int s = map.sector(square);
		const int corners[5] = { map.vertex(200, 200), map.vertex(200, 264), map.vertex(264, 264), map.vertex(264, 200), 0 };
		for (int i = 0; i < 4; i++)
		{
			MapLineDef wall;
			wall.v1 = uint16_t(corners[i]);
			wall.v2 = uint16_t(i == 3 ? corners[0] : corners[i + 1]);
			wall.flags = ML_TWOSIDED;
			wall.front = uint16_t(map.side({ 0, 0, "-", "-", "-", int16_t(s) }));
			wall.back = uint16_t(map.side({ 0, 0, "-", "-", "-", 0 }));
			map.line(wall);
		}
		LoadMap(map);
		loader().PrepareSegs();
		loader().PrepareSectorData();
	}

	FTextureID savedSky = skyflatnum;
};

TEST_F(RenderInfo, ASectorOneUnitUpWithoutLowerTexturesIsATransparentDoor)
{
	RoomWithInnerSquare(1);
	sector_t& door = level().sectors[1];
	loader().PrepareTransparentDoors(&door);
	EXPECT_TRUE(door.transdoor);
	EXPECT_EQ(door.transdoorheight, 1);

	skyflatnum = FTextureID(77);
	door.SetTexture(sector_t::ceiling, skyflatnum);
	loader().PrepareTransparentDoors(&door);
	EXPECT_FALSE(door.transdoor);

	RoomWithInnerSquare(2);
	loader().PrepareTransparentDoors(&level().sectors[1]);
	EXPECT_FALSE(level().sectors[1].transdoor);
	// The outer room has solid walls.
	loader().PrepareTransparentDoors(&level().sectors[0]);
	EXPECT_FALSE(level().sectors[0].transdoor);
}

TEST_F(RenderInfo, OnlyVerticesOfSeveralSectorsGetSectorArrays)
{
	RoomWithInnerSquare(1);
	loader().InitVertexData();
	for (unsigned i = 0; i < 4; i++)
	{
		EXPECT_EQ(level().vertexes[i].numsectors, 0) << i;
		EXPECT_EQ(level().vertexes[i].sectors.Size(), 0u);
		EXPECT_EQ(level().vertexes[i].heightlist.Size(), 0u);
		EXPECT_TRUE(level().vertexes[i].dirty);
	}
	const vertex_t& corner = level().vertexes[4];
	ASSERT_EQ(corner.numsectors, 2);
	EXPECT_EQ(corner.sectors[0], &level().sectors[1]);
	EXPECT_EQ(corner.sectors[1], &level().sectors[0]);
	EXPECT_EQ(corner.heightlist.Size(), 4u);
}

TEST_F(RenderInfo, OnlyAnInvisibleStackedCeilingMarksSections)
{
	for (double alpha : { 0.0, 0.5 })
	{
		RoomWithInnerSquare(0);
		CreateSections(&level());
		FSectorPortal stack;
		stack.mType = 1;
		sector_t& anchor = level().sectors[1];
		anchor.Portals[sector_t::ceiling] = int(level().sectorPortals.Push(stack));
		anchor.SetAlpha(sector_t::ceiling, alpha);
		loader().FloodSectorStacks();
		const FSection& section = level().sections[unsigned(level().sections.FirstSectionForSector(1))];
		EXPECT_EQ(section.flags, alpha == 0 ? FSECTIONF_CEILINGPORTAL : 0) << alpha;
		EXPECT_EQ(level().sections[0].flags, 0);
	}
}

TEST_F(RenderInfo, AreasTouchingAtAVertexPositionShareAMapSection)
{
	struct Case
	{
		int16_t secondX, secondY;
		int sections;
	};
	for (const Case& c : { Case { 256, 0, 2 }, Case { 128, 128, 1 } })
	{
		MapBuilder map(MapBuilder::Hexen);
		map.room(0, 0, 128, 128);
		map.room(c.secondX, c.secondY, 128, 128);
		LoadMap(map);
		loader().PrepareSectorData();
		EXPECT_EQ(level().NumMapSections, c.sections) << c.secondX;
		for (const subsector_t& sub : level().subsectors)
		{
			EXPECT_GE(sub.mapsection, 1);
			EXPECT_LE(sub.mapsection, c.sections);
		}
	}
}

// 100,000 subsectors of one sector, each joined to the next by partner
// minisegs, and the first one joined to a subsector of another sector.
TEST(RenderHacks, SpreadingOverAHundredThousandSubsectorsFitsADeviceStack)
{
	constexpr unsigned count = 100000;
	auto level = std::make_unique<FLevelLocals>();
	level->vertexes.Resize(2);
	level->vertexes[1].set(1, 0);
	level->sectors.Resize(2);
	for (unsigned i = 0; i < 2; i++) level->sectors[i].sectornum = int(i);
	level->subsectors.Resize(count + 1);
	level->segs.Resize(2 * count + 2);
	for (unsigned i = 0; i <= count; i++)
	{
		subsector_t& sub = level->subsectors[i];
		sector_t* sector = &level->sectors[i == count ? 1 : 0];
		sub.sector = sub.render_sector = sector;
		sub.firstline = &level->segs[2 * i];
		sub.numlines = 2;
		for (unsigned j = 0; j < 2; j++)
		{
			seg_t& seg = level->segs[2 * i + j];
			seg.v1 = &level->vertexes[j];
			seg.v2 = &level->vertexes[1 - j];
			seg.frontsector = sector;
			seg.Subsector = &sub;
		}
	}
	const auto pair = [&](unsigned a, unsigned b) {
		level->segs[a].PartnerSeg = &level->segs[b];
		level->segs[b].PartnerSeg = &level->segs[a];
	};
	for (unsigned i = 0; i + 1 < count; i++) pair(2 * i + 1, 2 * (i + 1));
	pair(0, 2 * count);
	MapLoader loader(level.get());
	RunOnSmallStack([&] { loader.PrepareSectorData(); });

	EXPECT_EQ(level->subsectors[0].hacked, 1);
	for (unsigned i = 1; i + 1 < count; i++) ASSERT_EQ(level->subsectors[i].hacked, 1) << i;
	// The last one has a seg without a partner.
	EXPECT_EQ(level->subsectors[count - 1].hacked, 3);
	EXPECT_EQ(level->NumMapSections, 1);
	EXPECT_EQ(level->sectors[0].subsectors.Size(), count);
}

// A ring of 100,000 sections of matching sectors around the anchor's one.
TEST(SectorStacks, CollectingAHundredThousandRoomsFitsADeviceStack)
{
	constexpr unsigned count = 100000;
	auto level = std::make_unique<FLevelLocals>();
	level->sectors.Resize(count);
	FSectionTable& table = level->sections;
	table.allSections.Resize(count);
	table.allEdges.Resize(2 * count);
	table.firstSectionForSectorPtr.Resize(2 * count);
	for (unsigned i = 0; i < count; i++)
	{
		level->sectors[i].sectornum = int(i);
		level->sectors[i].Level = level.get();
		table[i].sector = &level->sectors[i];
		table[i].segments = TArrayView<FSectionEdge>(&table.allEdges[2 * i], 2);
		table.firstSectionForSectorPtr[i] = int(i);
		table.firstSectionForSectorPtr[count + i] = 1;
	}
	for (unsigned i = 0; i < count; i++)
	{
		const unsigned next = (i + 1) % count;
		FSectionEdge& out = table[i].segments[1];
		FSectionEdge& in = table[next].segments[0];
		out.partner = &in;
		out.section = &table[i];
		in.partner = &out;
		in.section = &table[next];
	}
	FSectorPortal stack;
	stack.mType = 1;
	level->sectorPortals.Push(FSectorPortal());
	level->sectors[0].Portals[sector_t::ceiling] = int(level->sectorPortals.Push(stack));
	level->sectors[0].SetAlpha(sector_t::ceiling, 0);
	validcount++;

	MapLoader loader(level.get());
	RunOnSmallStack([&] { loader.FloodSectorStacks(); });
	for (unsigned i = 0; i < count; i++) ASSERT_EQ(level->sections[i].flags, FSECTIONF_CEILINGPORTAL) << i;

	// One room that differs cuts the ring: the rooms behind it stay out.
	for (FSection& section : level->sections) section.flags = 0;
	level->sectors[count / 2].SetTexture(sector_t::ceiling, FTextureID(5));
	validcount++;
	RunOnSmallStack([&] { loader.FloodSectorStacks(); });
	EXPECT_EQ(level->sections[0].flags, FSECTIONF_CEILINGPORTAL);
	EXPECT_EQ(level->sections[count / 2].flags, 0);
}

// Map sections the slow way: flood through partner segs, then relabel every
// subsector and position entry of a section each time two meet.
std::vector<int> RelabelledSections(const FLevelLocals& level, int& count, int& merges)
{
	const unsigned subsectors = level.subsectors.Size();
	std::vector<int> section(subsectors, 0);
	const auto indexOf = [&](const subsector_t* sub) { return unsigned(sub - level.subsectors.Data()); };
	int flooded = 0;
	for (unsigned seed = 0; seed < subsectors; seed++)
	{
		if (section[seed] != 0) continue;
		section[seed] = ++flooded;
		std::vector<unsigned> queue { seed };
		for (size_t head = 0; head < queue.size(); head++)
		{
			const subsector_t& sub = level.subsectors[queue[head]];
			for (uint32_t j = 0; j < sub.numlines; j++)
			{
				const seg_t* partner = sub.firstline[j].PartnerSeg;
				if (partner == nullptr || partner->Subsector == nullptr) continue;
				const unsigned other = indexOf(partner->Subsector);
				if (section[other] == flooded) continue;
				section[other] = flooded;
				queue.push_back(other);
			}
		}
	}
	std::map<std::pair<double, double>, int> entries;
	for (const seg_t& seg : level.segs)
	{
		if (seg.Subsector == nullptr) continue;
		entries[{ seg.v1->fX(), seg.v1->fY() }] = section[indexOf(seg.Subsector)];
		entries[{ seg.v2->fX(), seg.v2->fY() }] = section[indexOf(seg.Subsector)];
	}
	std::vector<bool> inUse(size_t(flooded) + 1, true);
	for (const seg_t& seg : level.segs)
	{
		if (seg.Subsector == nullptr) continue;
		for (const vertex_t* vertex : { seg.v1, seg.v2 })
		{
			const int c = section[indexOf(seg.Subsector)];
			const int s = entries[{ vertex->fX(), vertex->fY() }];
			if (s == c) continue;
			for (int& value : section)
			{
				if (value == s) value = c;
			}
			for (auto& entry : entries)
			{
				if (entry.second == s) entry.second = c;
			}
			inUse[size_t(s)] = false;
			merges++;
		}
	}
	std::vector<int> renumbered(size_t(flooded) + 1, 0);
	count = 0;
	for (int s = 1; s <= flooded; s++)
	{
		if (inUse[size_t(s)]) renumbered[size_t(s)] = ++count;
	}
	for (int& value : section) value = renumbered[size_t(value)];
	return section;
}

TEST(MapSections, Freedoom2MapsNumberAsRelabellingEverySectionInTurnWould)
{
	const auto wad = testsupport::FreedoomWad("freedoom2.wad");
	if (!std::filesystem::exists(wad) || !maptest::Mount({ wad.string() })) GTEST_SKIP() << "freedoom2.wad is not installed";
	gltest::CacheHome home;
	FLevelLocals level;
	FLevelLocals* saved = ::Level;
	::Level = &level;
	for (const char* name : { "MAP01", "MAP12" })
	{
		level.MapName = name;
		P_SetupLevel(&level, 0, true);
		int count = 0, merges = 0;
		const std::vector<int> expected = RelabelledSections(level, count, merges);
		EXPECT_EQ(level.NumMapSections, count) << name;
		ASSERT_EQ(expected.size(), level.subsectors.Size());
		for (unsigned i = 0; i < expected.size(); i++) ASSERT_EQ(level.subsectors[i].mapsection, expected[i]) << name << " " << i;
	}
	level.ClearLevelData(true);
	::Level = saved;
}

// Scattered subsectors whose segs share grid positions through vertices of
// their own, a few of them joined by partner segs: nearly every section
// meets others only at positions, so the merge does most of the work.
TEST(MapSections, ScatteredAreasNumberAsRelabellingEverySectionInTurnWould)
{
	for (unsigned seed : { 1u, 2u, 3u, 4u })
	{
		std::mt19937 random(seed);
		constexpr unsigned subsectors = 400, segsEach = 3;
		auto level = std::make_unique<FLevelLocals>();
		level->vertexes.Resize(subsectors * segsEach * 2);
		level->subsectors.Resize(subsectors);
		level->segs.Resize(subsectors * segsEach);
		for (unsigned i = 0; i < level->vertexes.Size(); i++)
		{
			level->vertexes[i].set(double(random() % 100), double(random() % 100));
		}
		for (unsigned i = 0; i < subsectors; i++)
		{
			subsector_t& sub = level->subsectors[i];
			sub.firstline = &level->segs[i * segsEach];
			sub.numlines = segsEach;
			for (unsigned j = 0; j < segsEach; j++)
			{
				seg_t& seg = level->segs[i * segsEach + j];
				seg.v1 = &level->vertexes[2 * (i * segsEach + j)];
				seg.v2 = &level->vertexes[2 * (i * segsEach + j) + 1];
				seg.Subsector = &sub;
			}
		}
		for (int pairs = 0; pairs < 60; pairs++)
		{
			seg_t& a = level->segs[random() % level->segs.Size()];
			seg_t& b = level->segs[random() % level->segs.Size()];
			if (&a == &b || a.PartnerSeg != nullptr || b.PartnerSeg != nullptr) continue;
			a.PartnerSeg = &b;
			b.PartnerSeg = &a;
		}
		MapLoader loader(level.get());
		loader.NumberMapSections();
		int count = 0, merges = 0;
		const std::vector<int> expected = RelabelledSections(*level, count, merges);
		EXPECT_GT(merges, 100) << seed;
		EXPECT_GT(count, 20) << seed;
		EXPECT_EQ(level->NumMapSections, count) << seed;
		for (unsigned i = 0; i < subsectors; i++) ASSERT_EQ(level->subsectors[i].mapsection, expected[i]) << seed << " " << i;
	}
}

}
