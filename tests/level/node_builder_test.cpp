// The node builder on real maps: every freedoom map builds into closed
// subsectors whose segs cover their sides, the built BSP locates points in
// the same sectors as the map's own nodes, and a build is byte-identical
// from run to run.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "level/mapload/map_data.h"
#include "support/map_load_support.h"
#include "support/node_builder_support.h"
#include "node_digest.h"

using namespace maptest;
using namespace nodetest;

namespace
{

std::vector<std::string> MapNames(bool episodic)
{
	std::vector<std::string> names;
	char name[16];
	if (episodic)
	{
		for (int episode = 1; episode <= 4; ++episode)
		{
			for (int map = 1; map <= 9; ++map)
			{
				snprintf(name, sizeof(name), "E%dM%d", episode, map);
				names.push_back(name);
			}
		}
	}
	else
	{
		for (int map = 1; map <= 32; ++map)
		{
			snprintf(name, sizeof(name), "MAP%02d", map);
			names.push_back(name);
		}
	}
	return names;
}

std::string BuildDigest(FLevelLocals& level)
{
	return BspDigest({ level.vertexes, level.segs, level.subsectors, level.nodes, level.sides, level.lines, level.sectors });
}

}

TEST(NodeBuilderFreedoom, EveryMapBuildsClosedSubsectorsCoveringEverySide)
{
	for (const char* file : { "freedoom1.wad", "freedoom2.wad" })
	{
		const auto wad = testsupport::FreedoomWad(file);
		if (!std::filesystem::exists(wad)) GTEST_SKIP() << file << " not installed";
		ASSERT_TRUE(Mount({ wad.string() }));
		int built = 0;
		for (const std::string& name : MapNames(std::string(file) == "freedoom1.wad"))
		{
			Load load(name.c_str());
			if (load.map == nullptr) continue;
			load.Geometry();
			FNodeBuilder::FLevel description;
			BuildNodes(*load.level, description);
			EXPECT_EQ(CheckBuiltLevel(*load.level), "") << file << " " << name;
			EXPECT_GT(load.level->nodes.Size(), 0u) << name;
			built++;
		}
		EXPECT_GE(built, 32) << file;
	}
}

namespace
{

// The map's own BSP, read straight from its NODES, SSECTORS and SEGS lumps.
struct StoredBsp
{
	std::vector<uint8_t> nodes, subsectors, segs;

	static int16_t Short(const std::vector<uint8_t>& data, size_t at) { return int16_t(data[at] | (data[at + 1] << 8)); }

	int Sector(FLevelLocals& level, double x, double y) const
	{
		const size_t count = nodes.size() / 28;
		uint16_t child = uint16_t(count - 1);
		bool isSubsector = false;
		while (!isSubsector)
		{
			const size_t at = size_t(child) * 28;
			const double nx = Short(nodes, at), ny = Short(nodes, at + 2);
			const double dx = Short(nodes, at + 4), dy = Short(nodes, at + 6);
			const int side = (y - ny) * dx - (x - nx) * dy > 0 ? 1 : 0;
			child = uint16_t(Short(nodes, at + 24 + side * 2));
			isSubsector = (child & 0x8000) != 0;
			child &= 0x7FFF;
		}
		const int firstSeg = uint16_t(Short(subsectors, size_t(child) * 4 + 2));
		const size_t seg = size_t(firstSeg) * 12;
		const int linenum = uint16_t(Short(segs, seg + 6));
		const int direction = Short(segs, seg + 8);
		const side_t* side = level.lines[linenum].sidedef[direction];
		return side != nullptr ? int(side->sector - level.sectors.Data()) : -1;
	}
};

// Even-odd crossings over each sector's lines, lines with the sector on both
// sides left out. -1 when no sector or several sectors claim the point.
int BruteForceSector(FLevelLocals& level, double x, double y)
{
	int found = -1;
	for (unsigned s = 0; s < level.sectors.Size(); ++s)
	{
		const sector_t* sector = &level.sectors[s];
		bool inside = false;
		for (const line_t& line : level.lines)
		{
			if (line.frontsector == line.backsector) continue;
			if (line.frontsector != sector && line.backsector != sector) continue;
			const double x1 = line.v1->fX(), y1 = line.v1->fY(), x2 = line.v2->fX(), y2 = line.v2->fY();
			if ((y1 > y) != (y2 > y) && x < x1 + (y - y1) * (x2 - x1) / (y2 - y1)) inside = !inside;
		}
		if (inside)
		{
			if (found != -1) return -1;
			found = int(s);
		}
	}
	return found;
}

double DistanceToLine(const line_t& line, double x, double y)
{
	const double x1 = line.v1->fX(), y1 = line.v1->fY();
	const double dx = line.v2->fX() - x1, dy = line.v2->fY() - y1;
	const double length = dx * dx + dy * dy;
	double t = length > 0 ? ((x - x1) * dx + (y - y1) * dy) / length : 0;
	t = t < 0 ? 0 : t > 1 ? 1 : t;
	const double px = x1 + t * dx - x, py = y1 + t * dy - y;
	return std::sqrt(px * px + py * py);
}

}

TEST(NodeBuilderFreedoom, BuiltBspLocatesPointsInTheSectorsTheMapsOwnNodesName)
{
	const auto wad = testsupport::FreedoomWad("freedoom2.wad");
	if (!std::filesystem::exists(wad)) GTEST_SKIP() << "freedoom2.wad not installed";
	ASSERT_TRUE(Mount({ wad.string() }));
	Load load("MAP01");
	ASSERT_NE(load.map, nullptr);
	load.Geometry();
	StoredBsp stored;
	auto read = [&](unsigned slot) {
		TArray<uint8_t> data = load.map->Read(slot);
		return std::vector<uint8_t>(data.begin(), data.end());
	};
	stored.nodes = read(ML_NODES);
	stored.subsectors = read(ML_SSECTORS);
	stored.segs = read(ML_SEGS);
	ASSERT_GT(stored.nodes.size(), 0u);

	// Sample points first: the build replaces the vertices the lines use.
	struct Sample { double x, y; int sector; };
	std::vector<Sample> samples;
	FLevelLocals& level = *load.level;
	double minX = 1e9, minY = 1e9, maxX = -1e9, maxY = -1e9;
	for (const vertex_t& v : level.vertexes)
	{
		minX = std::min(minX, v.fX());
		maxX = std::max(maxX, v.fX());
		minY = std::min(minY, v.fY());
		maxY = std::max(maxY, v.fY());
	}
	for (double x = std::floor(minX / 64) * 64 + 0.5; x < maxX; x += 64)
	{
		for (double y = std::floor(minY / 64) * 64 + 0.5; y < maxY; y += 64)
		{
			bool nearLine = false;
			for (const line_t& line : level.lines) nearLine = nearLine || DistanceToLine(line, x, y) <= 1;
			if (nearLine) continue;
			const int sector = BruteForceSector(level, x, y);
			if (sector < 0 || stored.Sector(level, x, y) != sector) continue;
			samples.push_back({ x, y, sector });
		}
	}
	ASSERT_GT(samples.size(), 100u);

	FNodeBuilder::FLevel description;
	BuildNodes(level, description);
	for (const Sample& sample : samples)
	{
		const subsector_t* sub = LocateSubsector(level, sample.x, sample.y);
		ASSERT_NE(sub->firstline, nullptr);
		// A subsector's sector is that of its first seg with a side.
		const sector_t* sector = nullptr;
		for (uint32_t i = 0; i < sub->numlines && sector == nullptr; ++i)
		{
			if (sub->firstline[i].sidedef != nullptr) sector = sub->firstline[i].frontsector;
		}
		ASSERT_NE(sector, nullptr);
		EXPECT_EQ(sector - level.sectors.Data(), sample.sector) << "at " << sample.x << ", " << sample.y;
	}
}

// The digest of freedoom2 MAP12 as built on x86-64; scripts/test_nodes_aarch64
// checks that an aarch64 build produces the same.
static const char* const Map12Digest = "1A2E8C7A2BA832CEE76E241FD8E83A70";

TEST(NodeBuilderFreedoom, BuildIsByteIdenticalFromRunToRun)
{
	const auto wad = testsupport::FreedoomWad("freedoom2.wad");
	if (!std::filesystem::exists(wad)) GTEST_SKIP() << "freedoom2.wad not installed";
	ASSERT_TRUE(Mount({ wad.string() }));
	std::string digests[2];
	for (std::string& digest : digests)
	{
		Load load("MAP12");
		ASSERT_NE(load.map, nullptr);
		load.Geometry();
		FNodeBuilder::FLevel description;
		BuildNodes(*load.level, description);
		digest = BuildDigest(*load.level);
	}
	EXPECT_EQ(digests[0], digests[1]);
	EXPECT_EQ(digests[0], Map12Digest);
}

// A map's GL and normal trees built from one shared set-up are the trees
// each kind gets from a set-up of its own, the set-up left as it was for the
// second build (GL after normal and normal after GL give the same).
TEST(NodeBuilderFreedoom, SharedSetUpBuildsTheSameTreesAsSeparateSetUps)
{
	const auto wad = testsupport::FreedoomWad("freedoom2.wad");
	if (!std::filesystem::exists(wad)) GTEST_SKIP() << "freedoom2.wad not installed";
	ASSERT_TRUE(Mount({ wad.string() }));
	for (const char* name : { "MAP01", "MAP12" })
	{
		SCOPED_TRACE(name);
		Load load(name);
		ASSERT_NE(load.map, nullptr);
		load.Geometry();
		FLevelLocals& level = *load.level;
		FNodeBuilder::FLevel description = DescribeLevel(level);
		TArray<FNodeBuilder::FPolyStart> spots, anchors;

		// Extracted into arrays of their own, the level's lines and sides
		// copied, so no build sees another's output.
		auto digestOf = [&](FNodeBuilder& builder) {
			TArray<vertex_t> vertexes;
			TArray<subsector_t> subsectors;
			TArray<node_t> nodes;
			TArray<seg_t> segs;
			TArray<line_t> lines(level.lines);
			TArray<side_t> sides(level.sides);
			builder.Extract(vertexes, subsectors, nodes, segs, lines, sides);
			return BspDigest({ vertexes, segs, subsectors, nodes, sides, lines, level.sectors });
		};
		std::string separate[2], shared[2];
		for (int gl = 0; gl < 2; gl++)
		{
			FNodeBuilder own(description, spots, anchors, gl != 0);
			separate[gl] = digestOf(own);
		}
		FNodeBuilder setUp(description, spots, anchors);
		for (int gl = 0; gl < 2; gl++)
		{
			FNodeBuilder built(setUp, gl != 0);
			shared[gl] = digestOf(built);
		}
		FNodeBuilder glAfterNormal(setUp, true);
		EXPECT_NE(separate[0], separate[1]) << "GL and normal trees differ on a real map";
		EXPECT_EQ(shared[0], separate[0]) << "normal nodes";
		EXPECT_EQ(shared[1], separate[1]) << "GL nodes";
		EXPECT_EQ(digestOf(glAfterNormal), separate[1]) << "GL nodes after a normal build from the same set-up";
	}
}
