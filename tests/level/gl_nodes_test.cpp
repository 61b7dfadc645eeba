// GL nodes: the lump readers in all three versions, the places a map's GL
// lumps are looked for (its WAD by label or GL_LEVEL text, a ".gwa" file
// beside it, the map's archive), and the decision between the game BSP and
// the render BSP.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "console/cvars.h"
#include "level/gamedefs/editor_numbers.h"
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

// The map's lumps without nodes, then whatever follows.
WadBuilder MapLumps(const MapBuilder& map, const std::string& label)
{
	WadBuilder wad;
	map.addTo(wad, label);
	return wad;
}

// The map's lumps with the three node lumps in their places.
WadBuilder MapWithNodes(const MapBuilder& map, const Bytes& segs, const Bytes& subsectors, const Bytes& nodes)
{
	WadBuilder wad;
	map.addWithNodesTo(wad, "MAP01", segs, subsectors, nodes);
	return wad;
}

// The GL set the node builder makes for the map.
GLSet BuiltSet(const MapBuilder& map)
{
	TempDir dir;
	MountWad(dir, MapLumps(map, "MAP01").build());
	Load load("MAP01");
	EXPECT_NE(load.map, nullptr);
	load.Geometry();
	FNodeBuilder::FLevel description;
	BuildNodes(*load.level, description);
	return CaptureGLSet(*load.level, map);
}

// Mounts the WAD, opens the map and reads its geometry.
struct MapRun
{
	TempDir dir;
	std::string path;
	std::unique_ptr<Load> load;

	MapRun(const std::vector<uint8_t>& wad, const char* mapName = "MAP01", const char* fileName = "fixture.wad")
	{
		path = MountWad(dir, wad, fileName);
		load = std::make_unique<Load>(mapName);
		if (load->map != nullptr) load->Geometry();
	}
	FLevelLocals& level() { return *load->level; }
	MapLoader& loader() { return *load->loader; }
	MapData* map() { return load->map.get(); }
};

// The loaded render BSP matches the set it was written from.
void ExpectSameBsp(FLevelLocals& level, const GLSet& set, const MapBuilder& map)
{
	ASSERT_EQ(level.segs.Size(), set.segs.size());
	ASSERT_EQ(level.subsectors.Size(), set.subsectors.size());
	ASSERT_EQ(level.nodes.Size(), set.nodes.size());
	const auto position = [&](const GLSet::Vertex& v) -> std::pair<double, double> {
		if (v.gl) return { set.glVertices[v.index].first / 65536., set.glVertices[v.index].second / 65536. };
		return { map.vertices[v.index].x, map.vertices[v.index].y };
	};
	for (unsigned i = 0; i < level.segs.Size(); ++i)
	{
		const seg_t& seg = level.segs[i];
		const GLSet::Seg& expected = set.segs[i];
		EXPECT_EQ(std::make_pair(seg.v1->fX(), seg.v1->fY()), position(expected.v1)) << "seg " << i;
		EXPECT_EQ(std::make_pair(seg.v2->fX(), seg.v2->fY()), position(expected.v2)) << "seg " << i;
		if (expected.line == 0xFFFFFFFF)
		{
			EXPECT_EQ(seg.linedef, nullptr) << "seg " << i;
			EXPECT_EQ(seg.frontsector, &level.sectors[0]);
		}
		else
		{
			EXPECT_EQ(seg.linedef, &level.lines[expected.line]) << "seg " << i;
			EXPECT_EQ(seg.sidedef, level.lines[expected.line].sidedef[expected.side]);
		}
		EXPECT_EQ(seg.PartnerSeg, expected.partner == 0xFFFFFFFF ? nullptr : &level.segs[expected.partner]);
	}
	for (unsigned i = 0; i < level.subsectors.Size(); ++i)
	{
		EXPECT_EQ(level.subsectors[i].numlines, set.subsectors[i].first);
		EXPECT_EQ(level.subsectors[i].firstline, &level.segs[set.subsectors[i].second]);
	}
	for (unsigned i = 0; i < level.nodes.Size(); ++i)
	{
		EXPECT_EQ(level.nodes[i].x, set.nodes[i].x * 65536);
		EXPECT_EQ(level.nodes[i].dy, set.nodes[i].dy * 65536);
		EXPECT_EQ(level.nodes[i].bbox[1][2], float(set.nodes[i].box[1][2]));
	}
}

}

TEST(GLNodes, GLLumpsOfEveryVersionInTheMapWadAreUsed)
{
	CacheHome home;
	const MapBuilder map = PillarRoom();
	const GLSet set = BuiltSet(map);
	ASSERT_TRUE(set.HasMiniseg());
	ASSERT_FALSE(set.glVertices.empty());
	ASSERT_FALSE(set.nodes.empty());

	for (GLVersion version : { GLVersion::V2, GLVersion::V3, GLVersion::V5 })
	{
		SCOPED_TRACE(int(version));
		WadBuilder wad = MapLumps(map, "MAP01");
		AddGLLumps(wad, "MAP01", set, version);
		MapRun run(wad.build());
		ASSERT_NE(run.map(), nullptr);
		PrintCapture capture;
		ASSERT_TRUE(run.loader().LoadGLNodes(run.map())) << capture.Take();
		EXPECT_EQ(run.loader().GLFormat5, version == GLVersion::V5);
		EXPECT_EQ(run.loader().FirstGLVertex, int(map.vertices.size()));
		EXPECT_EQ(run.level().vertexes.Size(), map.vertices.size() + set.glVertices.size());
		ExpectSameBsp(run.level(), set, map);
		EXPECT_TRUE(run.loader().CheckForGLNodes());
	}
}

TEST(GLNodes, BytesAfterTheLastWholeRecordAreIgnored)
{
	CacheHome home;
	const MapBuilder map = PillarRoom();
	const GLSet set = BuiltSet(map);
	struct Case
	{
		GLVersion version;
		int lump; // 1 GL_SEGS, 2 GL_SSECT
		size_t extra;
	};
	// A headed subsector lump of a length divisible by 8 has room for one
	// record less than length / 8.
	const Case cases[] = { { GLVersion::V2, 1, 3 }, { GLVersion::V3, 2, 4 }, { GLVersion::V5, 2, 7 } };
	for (const Case& c : cases)
	{
		SCOPED_TRACE(int(c.version));
		Bytes segs = GLSegsLump(set, c.version), ssect = GLSsectLump(set, c.version);
		Bytes& padded = c.lump == 1 ? segs : ssect;
		padded.insert(padded.end(), c.extra, 0xFF);
		WadBuilder wad = MapLumps(map, "MAP01");
		wad.marker("GL_MAP01")
			.lump("GL_VERT", GLVertLump(set, c.version))
			.lump("GL_SEGS", segs)
			.lump("GL_SSECT", ssect)
			.lump("GL_NODES", GLNodesLump(set, c.version));
		MapRun run(wad.build());
		ASSERT_NE(run.map(), nullptr);
		ASSERT_TRUE(run.loader().LoadGLNodes(run.map()));
		ExpectSameBsp(run.level(), set, map);
	}
}

TEST(GLNodes, LongMapNamesAreFoundThroughGLLevelText)
{
	CacheHome home;
	const MapBuilder map = PillarRoom();
	const GLSet set = BuiltSet(map);
	struct Case
	{
		const char* text;
		bool found;
	};
	const Case cases[] = {
		{ "LEVEL=LEVEL1\n", true },
		{ "LEVEL=level1\r\nBUILDER=x\n", true },
		// The name must end with a line end, not with the text.
		{ "LEVEL=LEVEL1", false },
		{ "LEVEL=LEVEL12\n", false },
		{ "level=LEVEL1\n", false },
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.text);
		WadBuilder wad = MapLumps(map, "LEVEL1");
		wad.lump("GL_LEVEL", std::string(c.text))
			.lump("GL_VERT", GLVertLump(set, GLVersion::V2))
			.lump("GL_SEGS", GLSegsLump(set, GLVersion::V2))
			.lump("GL_SSECT", GLSsectLump(set, GLVersion::V2))
			.lump("GL_NODES", GLNodesLump(set, GLVersion::V2));
		MapRun run(wad.build(), "LEVEL1");
		ASSERT_NE(run.map(), nullptr);
		EXPECT_EQ(run.loader().LoadGLNodes(run.map()), c.found);
		EXPECT_EQ(run.level().segs.Size(), c.found ? set.segs.size() : 0u);
	}
}

TEST(GLNodes, GwaFileBesideTheWadIsUsed)
{
	CacheHome home;
	const MapBuilder map = PillarRoom();
	const GLSet set = BuiltSet(map);
	WadBuilder gwa;
	AddGLLumps(gwa, "MAP01", set, GLVersion::V5);
	struct Case
	{
		const char* wadName;
		const char* gwaName;
	};
	// A '.' in a folder name is no extension: the file without one gets
	// ".gwa" appended.
	const Case cases[] = {
		{ "fixture.wad", "fixture.gwa" },
		{ "my.maps/fixture", "my.maps/fixture.gwa" },
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.wadName);
		TempDir dir;
		dir.write(c.gwaName, gwa.build());
		const std::string path = dir.write(c.wadName, MapLumps(map, "MAP01").build()).string();
		ASSERT_TRUE(Mount({ path }));
		Load load("MAP01");
		ASSERT_NE(load.map, nullptr);
		load.Geometry();
		ASSERT_TRUE(load.loader->LoadGLNodes(load.map.get()));
		ExpectSameBsp(*load.level, set, map);
	}

	// Without the file nothing is found.
	MapRun none(MapLumps(map, "MAP01").build());
	EXPECT_FALSE(none.loader().LoadGLNodes(none.map()));
}

TEST(GLNodes, MapWadInAnArchiveBringsItsGLLumps)
{
	CacheHome home;
	const MapBuilder map = PillarRoom();
	const GLSet set = BuiltSet(map);
	WadBuilder inner = MapLumps(map, "MAP01");
	AddGLLumps(inner, "MAP01", set, GLVersion::V2);
	TempDir dir;
	const std::string path = dir.write("mod.pk3", ZipBuilder().member("maps/map01.wad", inner.build()).build()).string();
	ASSERT_TRUE(Mount({ path }));
	Load load("MAP01");
	ASSERT_NE(load.map, nullptr);
	EXPECT_FALSE(load.map->InWad);
	load.Geometry();
	ASSERT_TRUE(load.loader->LoadGLNodes(load.map.get()));
	ExpectSameBsp(*load.level, set, map);
	// The map's folder in the archive is kept in the cache file's name.
	EXPECT_EQ(std::string(NodeCacheFileName(load.map.get(), false).GetChars()),
		(home.cache() / "mod.pk3" / "maps%map01.wad.vrc").string());
}

TEST(GLNodes, GLLumpsAreTakenOnlyWhenAllFourFollowTheirLabel)
{
	CacheHome home;
	const MapBuilder map = PillarRoom();
	const GLSet set = BuiltSet(map);
	const GLVersion v = GLVersion::V2;

	// The label among the last lumps of the directory: no lump beyond the
	// end is opened, and the load goes on without GL nodes.
	WadBuilder atEnd = MapLumps(map, "MAP01");
	atEnd.marker("GL_MAP01").lump("GL_VERT", GLVertLump(set, v)).lump("GL_SEGS", GLSegsLump(set, v));
	MapRun shortRun(atEnd.build());
	ASSERT_NE(shortRun.map(), nullptr);
	EXPECT_FALSE(shortRun.loader().LoadGLNodes(shortRun.map()));

	// Lumps of other names after the label are not GL lumps, even when the
	// data would pass.
	WadBuilder renamed = MapLumps(map, "MAP01");
	renamed.marker("GL_MAP01")
		.lump("GL_VERT", GLVertLump(set, v))
		.lump("GL_SEGS", GLSegsLump(set, v))
		.lump("SSECT", GLSsectLump(set, v))
		.lump("GL_NODES", GLNodesLump(set, v));
	MapRun renamedRun(renamed.build());
	ASSERT_NE(renamedRun.map(), nullptr);
	EXPECT_FALSE(renamedRun.loader().LoadGLNodes(renamedRun.map()));
	EXPECT_EQ(renamedRun.level().segs.Size(), 0u);

	// The label in one file, its lumps in the next: not taken either.
	TempDir dir;
	WadBuilder first = MapLumps(map, "MAP01");
	first.marker("GL_MAP01");
	WadBuilder second;
	second.lump("GL_VERT", GLVertLump(set, v))
		.lump("GL_SEGS", GLSegsLump(set, v))
		.lump("GL_SSECT", GLSsectLump(set, v))
		.lump("GL_NODES", GLNodesLump(set, v));
	ASSERT_TRUE(Mount({ dir.write("a.wad", first.build()).string(), dir.write("b.wad", second.build()).string() }));
	Load split("MAP01");
	ASSERT_NE(split.map, nullptr);
	split.Geometry();
	EXPECT_FALSE(split.loader->LoadGLNodes(split.map.get()));
}

TEST(GLNodes, DamagedGLLumpsAreRefusedAndLeaveNoHalfBsp)
{
	CacheHome home;
	const MapBuilder map = PillarRoom();
	const GLSet set = BuiltSet(map);
	const GLVersion v = GLVersion::V2;

	struct Case
	{
		const char* name;
		Bytes vert, segs, ssect, nodes;
		const char* message;
	};
	Bytes badVertex = GLSegsLump(set, v);
	badVertex[0] = 0xFF;
	badVertex[1] = 0x7F;
	Bytes badPartner = GLSegsLump(set, v);
	badPartner[8] = 0xFE;
	badPartner[9] = 0x7F;
	Bytes emptySubsector = GLSsectLump(set, v);
	emptySubsector[0] = emptySubsector[1] = 0;
	Bytes rootChild = GLNodesLump(set, v);
	// The first node takes the root (the last node) as its child.
	rootChild[24] = uint8_t(set.nodes.size() - 1);
	rootChild[25] = 0;
	GLSet open = set;
	// A subsector that does not close.
	for (auto& [count, first] : open.subsectors)
	{
		if (count > 3)
		{
			--count;
			break;
		}
	}
	const Case cases[] = {
		{ "version 4", GLVertLump(set, "gNd4"), GLSegsLump(set, v), GLSsectLump(set, v), GLNodesLump(set, v),
			"GL nodes v4 found. This format is not supported by Velmor\n" },
		{ "version 1", GLVertLump(set, "\0\0\0\0"), GLSegsLump(set, v), GLSsectLump(set, v), GLNodesLump(set, v),
			"GL nodes v1 found. This format is not supported by Velmor\n" },
		{ "vertex beyond the list", GLVertLump(set, v), badVertex, GLSsectLump(set, v), GLNodesLump(set, v), "" },
		{ "partner beyond the segs", GLVertLump(set, v), badPartner, GLSsectLump(set, v), GLNodesLump(set, v), "" },
		{ "subsector without segs", GLVertLump(set, v), GLSegsLump(set, v), emptySubsector, GLNodesLump(set, v), "" },
		{ "open subsector", GLVertLump(set, v), GLSegsLump(set, v), GLSsectLump(open, v), GLNodesLump(set, v), "" },
		{ "node taking the root", GLVertLump(set, v), GLSegsLump(set, v), GLSsectLump(set, v), rootChild, "" },
		{ "no nodes", GLVertLump(set, v), GLSegsLump(set, v), GLSsectLump(set, v), Bytes{}, "" },
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		WadBuilder wad = MapLumps(map, "MAP01");
		wad.marker("GL_MAP01").lump("GL_VERT", c.vert).lump("GL_SEGS", c.segs).lump("GL_SSECT", c.ssect).lump("GL_NODES", c.nodes);
		MapRun run(wad.build());
		ASSERT_NE(run.map(), nullptr);
		PrintCapture capture;
		EXPECT_FALSE(run.loader().LoadGLNodes(run.map()));
		EXPECT_EQ(capture.Take(), c.message);
		EXPECT_EQ(run.level().segs.Size(), 0u);
		EXPECT_EQ(run.level().subsectors.Size(), 0u);
		EXPECT_EQ(run.level().nodes.Size(), 0u);
	}
}

TEST(GLNodes, StoredGLNodesStayTheOnlyBspAndAreNotCached)
{
	CacheHome home;
	const MapBuilder map = PillarRoom();
	const GLSet set = BuiltSet(map);
	MapRun run(MapWithNodes(map, {}, WithSignature("ZGL3", Compress(ExtendedGLBody(set, 3))), {}).build());
	ASSERT_NE(run.map(), nullptr);
	{
		PrintCapture loading;
		ASSERT_TRUE(run.loader().LoadStoredNodes(run.map())) << loading.Take();
	}

	Developer developer;
	PrintCapture capture;
	EXPECT_FALSE(run.loader().CheckNodes(run.map(), false, 0));
	EXPECT_EQ(capture.Take(), "Not caching nodes (time = 0.000000)\n");
	EXPECT_EQ(run.level().segs.Size(), set.segs.size());
	EXPECT_EQ(run.level().nodes.Size(), set.nodes.size());
	EXPECT_EQ(run.level().gamenodes.Size(), 0u);
	EXPECT_EQ(run.level().gamesubsectors.Size(), 0u);
}

// The sector of the game BSP's subsector under a point.
static sector_t* GameSectorAt(FLevelLocals& level, double x, double y)
{
	void* child = &level.gamenodes.Last();
	while (!IsSubsector(child))
	{
		const node_t* node = static_cast<node_t*>(child);
		const double cross = (y - node->y / 65536.) * (node->dx / 65536.) - (x - node->x / 65536.) * (node->dy / 65536.);
		child = node->children[cross > 0 ? 1 : 0];
	}
	return AsSubsector(child)->sector;
}

TEST(GLNodes, ClassicNodesBecomeTheGameBspAndGLNodesComeFromTheLumps)
{
	CacheHome home;
	MapBuilder map;
	map.chain(2, 128, 4);
	const GLSet set = BuiltSet(map);
	ASSERT_TRUE(set.glVertices.empty());
	ASSERT_EQ(set.subsectors.size(), 2u);
	// Classic nodes for the same map: each subsector's segs in reverse, so
	// the loops do not close and the BSP is no GL one.
	Bytes segs, subsectors;
	for (auto [count, first] : set.subsectors)
	{
		for (uint32_t j = count; j-- > 0;)
		{
			const GLSet::Seg& seg = set.segs[first + j];
			Put16(segs, seg.v1.index);
			Put16(segs, seg.v2.index);
			const MapVertexDef& a = map.vertices[seg.v1.index];
			const MapVertexDef& b = map.vertices[seg.v2.index];
			Put16(segs, uint16_t(std::lround(std::atan2(double(b.y - a.y), double(b.x - a.x)) / (2 * M_PI) * 65536.)));
			Put16(segs, seg.line);
			Put16(segs, seg.side);
			Put16(segs, 0);
		}
		Put16(subsectors, count);
		Put16(subsectors, first);
	}
	WadBuilder wad = MapWithNodes(map, segs, subsectors, GLNodesLump(set, GLVersion::V2));
	AddGLLumps(wad, "MAP01", set, GLVersion::V2);
	MapRun run(wad.build());
	ASSERT_NE(run.map(), nullptr);
	ASSERT_TRUE(run.loader().LoadStoredNodes(run.map()));
	EXPECT_FALSE(run.loader().CheckForGLNodes());

	Developer developer;
	PrintCapture capture;
	EXPECT_TRUE(run.loader().CheckNodes(run.map(), false, 0));
	// GL nodes were loaded: no build and no caching decision.
	EXPECT_EQ(capture.Take(), "");
	FLevelLocals& level = run.level();
	EXPECT_EQ(level.gamenodes.Size(), set.nodes.size());
	EXPECT_EQ(level.gamesubsectors.Size(), set.subsectors.size());
	ExpectSameBsp(level, set, map);
	EXPECT_EQ(GameSectorAt(level, 64, 64), &level.sectors[0]);
	EXPECT_EQ(GameSectorAt(level, 192, 64), &level.sectors[1]);
}

TEST(GLNodes, ClassicNodesWithoutGLNodesAreBuiltAndTheBuildMayBeCached)
{
	CacheHome home;
	MapBuilder map;
	map.chain(2, 128, 4);
	const GLSet set = BuiltSet(map);
	Bytes segs, subsectors;
	for (auto [count, first] : set.subsectors)
	{
		for (uint32_t j = count; j-- > 0;)
		{
			const GLSet::Seg& seg = set.segs[first + j];
			const MapVertexDef& a = map.vertices[seg.v1.index];
			const MapVertexDef& b = map.vertices[seg.v2.index];
			for (uint32_t value : { seg.v1.index, seg.v2.index,
					 uint32_t(std::lround(std::atan2(double(b.y - a.y), double(b.x - a.x)) / (2 * M_PI) * 65536.)) & 0xFFFF,
					 seg.line, uint32_t(seg.side), 0u })
			{
				Put16(segs, value);
			}
		}
		Put16(subsectors, count);
		Put16(subsectors, first);
	}
	const Bytes bytes = MapWithNodes(map, segs, subsectors, GLNodesLump(set, GLVersion::V2)).build();
	// GL lumps of a version that is not read: the nodes are built as if
	// there were none.
	WadBuilder withVersion4 = MapWithNodes(map, segs, subsectors, GLNodesLump(set, GLVersion::V2));
	withVersion4.marker("GL_MAP01")
		.lump("GL_VERT", GLVertLump(set, "gNd4"))
		.lump("GL_SEGS", GLSegsLump(set, GLVersion::V2))
		.lump("GL_SSECT", GLSsectLump(set, GLVersion::V2))
		.lump("GL_NODES", GLNodesLump(set, GLVersion::V2));
	const Bytes version4 = withVersion4.build();

	struct Case
	{
		bool cacheNodes;
		float cacheTime;
		bool written;
		const Bytes& wad;
	};
	// Nodes built for a map that has no GL nodes are kept whatever the time
	// their build took.
	const Case cases[] = { { true, 0.f, true, bytes }, { false, 0.f, false, bytes }, { true, 1e6f, true, bytes },
		{ false, 0.f, false, version4 } };
	for (const Case& c : cases)
	{
		SCOPED_TRACE(std::to_string(c.cacheNodes) + " " + std::to_string(c.cacheTime));
		const bool savedNodes = gl_cachenodes;
		const float savedTime = gl_cachetime;
		gl_cachenodes = c.cacheNodes;
		gl_cachetime = c.cacheTime;
		MapRun run(c.wad);
		ASSERT_NE(run.map(), nullptr);
		ASSERT_TRUE(run.loader().LoadStoredNodes(run.map()));
		Developer developer;
		PrintCapture capture;
		EXPECT_TRUE(run.loader().CheckNodes(run.map(), false, 0));
		const std::string printed = capture.Take();
		gl_cachenodes = savedNodes;
		gl_cachetime = savedTime;
		EXPECT_TRUE(Contains(printed, "BSP generation took ")) << printed;
		EXPECT_EQ(Contains(printed, "GL nodes v4 found. This format is not supported by Velmor\n"), &c.wad == &version4);
		EXPECT_EQ(Contains(printed, "Caching nodes\n"), c.written) << printed;
		EXPECT_EQ(Contains(printed, "Not caching nodes (time = "), !c.written) << printed;
		EXPECT_EQ(std::filesystem::exists(home.cache() / "fixture.wad" / "MAP01.vrc"), c.written);
		EXPECT_EQ(run.level().gamenodes.Size(), set.nodes.size());
		EXPECT_EQ(CheckBuiltLevel(run.level()), "");
		std::filesystem::remove_all(home.cache());
	}
}

TEST(GLNodes, PolyobjectSpotsComeFromMarkerThings)
{
	FLevelLocals level;
	MapLoader loader(&level);
	EditorNumberEntry anchor, spawn, crush, hurt, actor, other;
	anchor.Special = 11;
	spawn.Special = 12;
	crush.Special = 13;
	hurt.Special = 14;
	actor.Special = 12;
	// An entry that names a class is an actor, whatever its kind says.
	actor.Type = reinterpret_cast<PClassActor*>(uintptr_t(16));
	other.Special = 15;
	const struct
	{
		EditorNumberEntry* info;
		double x, y;
		int16_t angle;
	} things[] = {
		{ &anchor, 10.5, -20, 1 }, { &spawn, 64, 32, 1 }, { &crush, -1.25, 8, 2 }, { &hurt, 0, 0, 3 },
		{ &actor, 5, 5, 4 }, { &other, 6, 6, 5 }, { nullptr, 7, 7, 6 },
	};
	for (const auto& t : things)
	{
		FMapThing thing;
		thing.info = t.info;
		thing.pos.X = t.x;
		thing.pos.Y = t.y;
		thing.angle = t.angle;
		loader.MapThingsConverted.Push(thing);
	}
	TArray<FNodeBuilder::FPolyStart> spots, anchors;
	loader.GetPolySpots(nullptr, spots, anchors);
	ASSERT_EQ(anchors.Size(), 1u);
	EXPECT_EQ(anchors[0].PolyNum, 1);
	EXPECT_EQ(anchors[0].X, 10 * 65536 + 32768);
	EXPECT_EQ(anchors[0].Y, -20 * 65536);
	ASSERT_EQ(spots.Size(), 3u);
	EXPECT_EQ(spots[0].X, 64 * 65536);
	EXPECT_EQ(spots[1].PolyNum, 2);
	EXPECT_EQ(spots[1].X, -(65536 + 16384));
	EXPECT_EQ(spots[2].PolyNum, 3);
}
