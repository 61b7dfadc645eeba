// The node cache: a built render BSP written per map and read back on the
// next load of the same map; files that no longer fit the map are ignored
// and leave the level as it was; clearnodecache empties the folder without
// following links out of it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "console/cvars.h"
#include "console/dispatch.h"
#include "level/mapload/map_data.h"
#include "level/nodes/node_cache.h"
#include "support/gl_node_support.h"
#include "support/map_load_support.h"
#include "support/node_builder_support.h"
#include "support/fixtures.h"
#include "support/map_fixture.h"
#include "support/print_capture.h"
#include "utility/printf.h"
#include "support/text_search.h"
#include "support/console_commands.h"
#include "console/cvar_definitions.h"
#include "console/printf.h"

using namespace testsupport;
using namespace maptest;
using namespace nodetest;
using namespace gltest;

namespace
{

uint32_t Read32(const Bytes& bytes, size_t at)
{
	return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
		uint32_t(bytes[at + 3]) << 24;
}

struct CacheTime
{
	explicit CacheTime(float seconds) : saved(gl_cachetime) { gl_cachetime = seconds; }
	~CacheTime() { gl_cachetime = saved; }
	float saved;
};

// One snapshot of a render BSP by numbers, for comparing two loads.
struct BspSnapshot
{
	std::vector<std::pair<double, double>> segEnds;
	std::vector<long> segRefs; // line, side, partner per seg
	std::vector<long> subsectors; // first seg, count
	std::vector<long> nodes; // partition, boxes truncated, children
	std::vector<std::pair<double, double>> lineEnds;
	bool operator==(const BspSnapshot&) const = default;
};

long ChildNumber(FLevelLocals& level, void* child)
{
	if (IsSubsector(child)) return -1 - long(AsSubsector(child) - level.subsectors.Data());
	return long(static_cast<node_t*>(child) - level.nodes.Data());
}

BspSnapshot Snapshot(FLevelLocals& level)
{
	BspSnapshot digest;
	for (const seg_t& seg : level.segs)
	{
		digest.segEnds.emplace_back(seg.v1->fX(), seg.v1->fY());
		digest.segEnds.emplace_back(seg.v2->fX(), seg.v2->fY());
		digest.segRefs.push_back(seg.linedef != nullptr ? long(seg.linedef - level.lines.Data()) : -1);
		digest.segRefs.push_back(seg.sidedef != nullptr ? long(seg.sidedef - level.sides.Data()) : -1);
		digest.segRefs.push_back(seg.PartnerSeg != nullptr ? long(seg.PartnerSeg - level.segs.Data()) : -1);
	}
	for (const subsector_t& sub : level.subsectors)
	{
		digest.subsectors.push_back(long(sub.firstline - level.segs.Data()));
		digest.subsectors.push_back(long(sub.numlines));
	}
	for (node_t& node : level.nodes)
	{
		for (int value : { node.x, node.y, node.dx, node.dy }) digest.nodes.push_back(value);
		for (const auto& box : node.bbox)
		{
			for (float value : box) digest.nodes.push_back(long(std::trunc(value)));
		}
		for (void* child : node.children) digest.nodes.push_back(ChildNumber(level, child));
	}
	for (const line_t& line : level.lines)
	{
		digest.lineEnds.emplace_back(line.v1->fX(), line.v1->fY());
		digest.lineEnds.emplace_back(line.v2->fX(), line.v2->fY());
	}
	return digest;
}

std::vector<std::pair<double, double>> Positions(FLevelLocals& level)
{
	std::vector<std::pair<double, double>> positions;
	for (const vertex_t& vertex : level.vertexes) positions.emplace_back(vertex.fX(), vertex.fY());
	return positions;
}

}

TEST(NodeCache, FreedoomMap01IsCachedAfterItsBuildAndReadBack)
{
	const auto wad = FreedoomWad("freedoom2.wad");
	if (!std::filesystem::exists(wad)) GTEST_SKIP() << "freedoom2.wad not installed";
	ASSERT_TRUE(Mount({ wad.string() }));
	CacheHome home;
	CacheTime always(0);
	Developer developer;

	Load first("MAP01");
	ASSERT_NE(first.map, nullptr);
	first.Geometry();
	PrintCapture capture;
	ASSERT_TRUE(first.loader->LoadStoredNodes(first.map.get()));
	EXPECT_FALSE(first.loader->CheckForGLNodes());
	EXPECT_TRUE(first.loader->CheckNodes(first.map.get(), false, 0));
	std::string printed = capture.Take();
	EXPECT_FALSE(Contains(printed, "rebuilt")) << printed;
	EXPECT_TRUE(Contains(printed, "BSP generation took ")) << printed;
	EXPECT_TRUE(Contains(printed, "Caching nodes\n")) << printed;
	EXPECT_EQ(first.level->gamenodes.Size(), 552u);
	EXPECT_EQ(first.level->gamesubsectors.Size(), 553u);
	EXPECT_EQ(CheckBuiltLevel(*first.level), "");

	const auto file = home.cache() / "freedoom2.wad" / "MAP01.vrc";
	EXPECT_EQ(std::string(NodeCacheFileName(first.map.get(), false).GetChars()), file.string());
	const Bytes bytes = readFile(file);
	ASSERT_GT(bytes.size(), 28u);
	EXPECT_EQ(memcmp(bytes.data(), "CACH", 4), 0);
	EXPECT_EQ(Read32(bytes, 4), 1069u);
	EXPECT_EQ(first.level->lines.Size(), 1069u);
	uint8_t checksum[16];
	first.map->GetChecksum(checksum);
	EXPECT_EQ(memcmp(bytes.data() + 8, checksum, 16), 0);
	EXPECT_EQ(memcmp(bytes.data() + 24 + 8 * 1069, "ZGL3", 4), 0);

	Load second("MAP01");
	ASSERT_NE(second.map, nullptr);
	second.Geometry();
	ASSERT_TRUE(second.loader->LoadStoredNodes(second.map.get()));
	EXPECT_TRUE(second.loader->CheckNodes(second.map.get(), false, 0));
	printed = capture.Take();
	EXPECT_FALSE(Contains(printed, "BSP generation took")) << printed;
	EXPECT_EQ(second.level->gamenodes.Size(), 552u);
	EXPECT_TRUE(Snapshot(*first.level) == Snapshot(*second.level));
}

TEST(NodeCache, WrittenFileIsReadBackAndFilesThatNoLongerFitAreIgnored)
{
	CacheHome home;
	const MapBuilder map = PillarRoom();
	WadBuilder wad;
	map.addTo(wad, "MAP01");
	TempDir dir;
	MountWad(dir, wad.build());

	// Build and write at the default settings: a build of a second is long
	// enough to be kept.
	Load built("MAP01");
	ASSERT_NE(built.map, nullptr);
	built.Geometry();
	FNodeBuilder::FLevel description;
	BuildNodes(*built.level, description);
	// A link in the file's place is replaced, not written through.
	const auto path = home.cache() / "fixture.wad" / "MAP01.vrc";
	const auto outside = home.folder().path() / "outside.txt";
	std::ofstream(outside) << "keep";
	std::filesystem::create_directories(path.parent_path());
	std::filesystem::create_symlink(outside, path);
	Developer developer;
	PrintCapture capture;
	EXPECT_FALSE(built.loader->CheckNodes(built.map.get(), true, 1000));
	EXPECT_EQ(capture.Take(), "Caching nodes\n");
	EXPECT_FALSE(std::filesystem::is_symlink(path));
	EXPECT_EQ(std::filesystem::file_size(outside), 4u);
	const Bytes written = readFile(path);
	ASSERT_GT(written.size(), 28u);
	const BspSnapshot expected = Snapshot(*built.level);
	const size_t lineCount = built.level->lines.Size();
	const size_t signatureAt = 24 + 8 * lineCount;

	Bytes otherLineCount = written;
	otherLineCount[4]++;
	Bytes otherChecksum = written;
	otherChecksum[8] ^= 1;
	Bytes vertexBeyond = written;
	vertexBeyond[24 + 3] = 0x7F;
	Bytes otherSignature = written;
	memcpy(otherSignature.data() + signatureAt, "ZGLN", 4);
	Bytes shortHeader(written.begin(), written.begin() + long(signatureAt - 3));
	Bytes brokenStream(written.begin(), written.begin() + long(signatureAt + 4 + (written.size() - signatureAt - 4) / 2));
	struct Case
	{
		const char* name;
		const Bytes& file;
		bool used;
		const char* message;
	};
	const Case cases[] = {
		{ "as written", written, true, "" },
		{ "line count differs", otherLineCount, false, "" },
		{ "checksum differs", otherChecksum, false, "" },
		{ "line vertex beyond the list", vertexBeyond, false, "" },
		{ "no GL signature", otherSignature, false, "" },
		{ "header cut short", shortHeader, false, "" },
		{ "stream cut short", brokenStream, false, "Error loading nodes: " },
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		std::ofstream(path, std::ios::binary | std::ios::trunc)
			.write(reinterpret_cast<const char*>(c.file.data()), std::streamsize(c.file.size()));
		Load load("MAP01");
		ASSERT_NE(load.map, nullptr);
		load.Geometry();
		const auto before = Positions(*load.level);
		EXPECT_EQ(load.loader->CheckCachedNodes(load.map.get()), c.used);
		const std::string printed = capture.Take();
		EXPECT_TRUE(Contains(printed, c.message)) << printed;
		if (c.used)
		{
			EXPECT_TRUE(Snapshot(*load.level) == expected);
			continue;
		}
		EXPECT_EQ(load.level->segs.Size(), 0u);
		EXPECT_EQ(load.level->nodes.Size(), 0u);
		// A refused file leaves the map's vertices where they were.
		EXPECT_EQ(Positions(*load.level), before);
	}
}

TEST(NodeCache, FilesWithSixteenBitPartitionsAreRead)
{
	CacheHome home;
	const MapBuilder map = PillarRoom();
	WadBuilder wad;
	map.addTo(wad, "MAP01");
	TempDir dir;
	MountWad(dir, wad.build());
	Load built("MAP01");
	ASSERT_NE(built.map, nullptr);
	built.Geometry();
	FNodeBuilder::FLevel description;
	BuildNodes(*built.level, description);
	GLSet set = CaptureGLSet(*built.level, map);

	// Every vertex of the map written as a new one, as the cache keeps them.
	GLSet standalone = set;
	standalone.mapVertexCount = 0;
	standalone.glVertices.clear();
	for (const MapVertexDef& v : map.vertices) standalone.glVertices.emplace_back(v.x * 65536, v.y * 65536);
	standalone.glVertices.insert(standalone.glVertices.end(), set.glVertices.begin(), set.glVertices.end());
	for (GLSet::Seg& seg : standalone.segs)
	{
		for (GLSet::Vertex* v : { &seg.v1, &seg.v2 })
		{
			if (v->gl) v->index += unsigned(map.vertices.size());
			v->gl = true;
		}
	}
	std::vector<uint32_t> lineVertices;
	for (const MapLineDef& line : map.lines)
	{
		lineVertices.push_back(line.v1);
		lineVertices.push_back(line.v2);
	}
	uint8_t checksum[16];
	built.map->GetChecksum(checksum);
	std::filesystem::create_directories(home.cache() / "fixture.wad");
	const Bytes file = CacheFile(uint32_t(map.lines.size()), checksum, lineVertices, "ZGL2", ExtendedGLBody(standalone, 2));
	std::ofstream(home.cache() / "fixture.wad" / "MAP01.vrc", std::ios::binary)
		.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));

	Load load("MAP01");
	ASSERT_NE(load.map, nullptr);
	load.Geometry();
	ASSERT_TRUE(load.loader->CheckCachedNodes(load.map.get()));
	FLevelLocals& level = *load.level;
	ASSERT_EQ(level.nodes.Size(), set.nodes.size());
	ASSERT_EQ(level.segs.Size(), set.segs.size());
	for (unsigned i = 0; i < level.nodes.Size(); ++i)
	{
		EXPECT_EQ(level.nodes[i].x, set.nodes[i].x * 65536);
		EXPECT_EQ(level.nodes[i].y, set.nodes[i].y * 65536);
		EXPECT_EQ(level.nodes[i].dx, set.nodes[i].dx * 65536);
		EXPECT_EQ(level.nodes[i].dy, set.nodes[i].dy * 65536);
	}
	for (unsigned i = 0; i < level.lines.Size(); ++i)
	{
		EXPECT_EQ(level.lines[i].v1->fX(), map.vertices[map.lines[i].v1].x);
		EXPECT_EQ(level.lines[i].v2->fY(), map.vertices[map.lines[i].v2].y);
	}
	EXPECT_EQ(CheckBuiltLevel(level), "");
}

TEST(NodeCache, MapsOpenedFromADiskPathAreNeverCached)
{
	CacheHome home;
	const MapBuilder map = PillarRoom();
	WadBuilder wad;
	map.addTo(wad, "MAP01");
	TempDir dir;
	const std::string path = dir.write("loose.wad", wad.build()).string();
	// Some game data must be loaded for the file system to answer.
	MountWad(dir, WadBuilder().lump("DUMMY", Bytes{ 1 }).build());

	Load load("MAP01");
	load.map.reset(P_OpenMapData(("file:" + path).c_str(), false, EMapNameOrigin::LocalUser));
	ASSERT_NE(load.map, nullptr);
	EXPECT_LT(load.map->lumpnum, 0);
	load.level->maptype = MAPTYPE_DOOM;
	load.Geometry();
	FNodeBuilder::FLevel description;
	BuildNodes(*load.level, description);
	CacheTime always(0);
	PrintCapture capture;
	load.loader->CheckNodes(load.map.get(), true, 1000);
	EXPECT_EQ(capture.Take(), "");
	EXPECT_TRUE(NodeCacheFileName(load.map.get(), true).IsEmpty());
	EXPECT_FALSE(load.loader->CheckCachedNodes(load.map.get()));
	EXPECT_FALSE(std::filesystem::exists(home.cache()));
}

TEST(NodeCache, ClearNodeCacheRemovesFilesAndFoldersButFollowsNoLinks)
{
	CacheHome home;
	const auto cache = home.cache();
	{
		PrintCapture capture;
		RunCommand("clearnodecache");
		EXPECT_EQ(capture.Take(), "Unable to scan node cache directory " + cache.string() + "/\n");
	}

	const auto outside = home.folder().path() / "outside";
	std::filesystem::create_directories(outside / "deep");
	std::ofstream(outside / "keep.txt") << "keep";
	std::ofstream(outside / "deep" / "keep.vrc") << "keep";
	std::filesystem::create_directories(cache / "a.wad");
	std::filesystem::create_directories(cache / "mod.pk3");
	std::ofstream(cache / "a.wad" / "MAP01.vrc") << "x";
	std::ofstream(cache / "mod.pk3" / "maps%e1m1.wad.vrc") << "x";
	std::filesystem::create_directory_symlink(outside, cache / "linked.wad");
	std::filesystem::create_symlink(outside / "keep.txt", cache / "a.wad" / "MAP02.vrc");

	{
		UnsafeContextScope unsafe(true);
		PrintCapture capture;
		RunCommand("clearnodecache");
		EXPECT_NE(capture.Take(), "");
	}
	EXPECT_TRUE(std::filesystem::exists(cache / "a.wad" / "MAP01.vrc"));
	EXPECT_TRUE(std::filesystem::exists(cache / "mod.pk3" / "maps%e1m1.wad.vrc"));

	RunCommand("clearnodecache");
	EXPECT_TRUE(std::filesystem::is_directory(cache));
	EXPECT_TRUE(std::filesystem::is_empty(cache));
	EXPECT_TRUE(std::filesystem::exists(outside / "keep.txt"));
	EXPECT_TRUE(std::filesystem::exists(outside / "deep" / "keep.vrc"));
}

TEST(NodeCache, CacheSettings)
{
	FBaseCVar* gennodes = FindCVar("gennodes", nullptr);
	ASSERT_NE(gennodes, nullptr);
	EXPECT_EQ(gennodes->GetRealType(), ECVarType::Bool);
	EXPECT_FALSE(gennodes->GetGenericRepDefault(ECVarType::Bool).Bool);
	EXPECT_EQ(gennodes->GetFlags() & (CVarFlags::ServerInfo | CVarFlags::GlobalSection),
		uint32_t(CVarFlags::ServerInfo | CVarFlags::GlobalSection));
	EXPECT_NE(FindCVar("gl_cachenodes", nullptr), nullptr);
	EXPECT_NE(FindCVar("gl_cachetime", nullptr), nullptr);
}
