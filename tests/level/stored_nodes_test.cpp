// Stored BSPs: freedoom's own nodes load and locate points like built ones;
// damaged classic and extended node lumps are refused with their message and
// leave nothing half-loaded behind.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "filesystem/files.h"
#include "level/mapload/map_data.h"
#include "support/gl_node_support.h"
#include "support/map_load_support.h"
#include "support/node_builder_support.h"
#include "support/fixtures.h"
#include "support/map_fixture.h"
#include "support/print_capture.h"
#include "support/text_search.h"

using namespace testsupport;
using namespace maptest;
using namespace nodetest;
using namespace gltest;

namespace
{

// The sector a subsector belongs to: that of its first seg with a side.
sector_t* SubsectorSector(subsector_t* sub)
{
	for (uint32_t i = 0; i < sub->numlines; ++i)
	{
		if (sub->firstline[i].sidedef != nullptr) return sub->firstline[i].sidedef->sector;
	}
	return nullptr;
}

// A 256-unit square room: four lines, four vertices, one sector.
MapBuilder Room()
{
	MapBuilder map;
	map.room(0, 0, 256, 256);
	return map;
}

// Narrow SEGS records: one seg per line on its front side, with the angle
// of the line's direction so no vertex moves.
Bytes NarrowSegs(const MapBuilder& map, uint16_t badLine = 0xFFFF)
{
	Bytes out;
	for (size_t i = 0; i < map.lines.size(); ++i)
	{
		const MapLineDef& line = map.lines[i];
		const MapVertexDef& a = map.vertices[line.v1];
		const MapVertexDef& b = map.vertices[line.v2];
		const double angle = std::atan2(double(b.y - a.y), double(b.x - a.x));
		const uint16_t bam = uint16_t(int64_t(std::llround(angle / (2 * M_PI) * 65536.)) & 0xFFFF);
		Put16(out, line.v1);
		Put16(out, line.v2);
		Put16(out, bam);
		Put16(out, i == 0 && badLine != 0xFFFF ? badLine : uint16_t(i));
		Put16(out, 0);
		Put16(out, 0);
	}
	return out;
}

Bytes NarrowSubsectors(std::vector<std::pair<uint16_t, uint16_t>> records)
{
	Bytes out;
	for (auto [count, first] : records)
	{
		Put16(out, count);
		Put16(out, first);
	}
	return out;
}

// One narrow node whose partition is the room's middle and whose children
// are the given raw values.
Bytes NarrowNode(uint16_t child0, uint16_t child1)
{
	Bytes out;
	for (int16_t value : { 128, 0, 0, 256 }) Put16(out, uint16_t(value));
	for (int k = 0; k < 8; ++k) Put16(out, uint16_t(k < 4 ? 256 : 0));
	Put16(out, child0);
	Put16(out, child1);
	return out;
}

// A whole map WAD with the three node lumps in their places.
Bytes MapWad(const MapBuilder& map, const Bytes& segs, const Bytes& subsectors, const Bytes& nodes)
{
	WadBuilder wad;
	map.addWithNodesTo(wad, "MAP01", segs, subsectors, nodes);
	return wad.build();
}

struct StoredLoad
{
	TempDir dir;
	std::unique_ptr<Load> load;
	bool loaded = false;
	std::string printed;

	explicit StoredLoad(const Bytes& wad)
	{
		MountWad(dir, wad);
		load = std::make_unique<Load>("MAP01");
		if (load->map == nullptr) return;
		load->Geometry();
		PrintCapture capture;
		loaded = load->loader->LoadStoredNodes(load->map.get());
		printed = capture.Take();
	}
	FLevelLocals& level() { return *load->level; }
};

// An extended GL body for the room: one subsector of the four walls, each
// seg starting at its line's first vertex, and no node.
Bytes GLBody(int type, uint32_t partnerOfFirst = 0xFFFFFFFF, bool firstIsMiniseg = false)
{
	const MapBuilder map = Room();
	Bytes out;
	Put32(out, uint32_t(map.vertices.size()));
	Put32(out, 0);
	Put32(out, 1);
	Put32(out, uint32_t(map.lines.size()));
	Put32(out, uint32_t(map.lines.size()));
	for (size_t i = 0; i < map.lines.size(); ++i)
	{
		Put32(out, map.lines[i].v1);
		Put32(out, i == 0 ? partnerOfFirst : 0xFFFFFFFF);
		const bool mini = i == 0 && firstIsMiniseg;
		if (type == 1) Put16(out, mini ? 0xFFFF : uint16_t(i));
		else Put32(out, mini ? 0xFFFFFFFF : uint32_t(i));
		out.push_back(0);
	}
	Put32(out, 0);
	return out;
}

}

TEST(StoredNodes, FreedoomMap01LoadsItsOwnNodesAndLocatesLikeBuiltOnes)
{
	const auto wad = FreedoomWad("freedoom2.wad");
	if (!std::filesystem::exists(wad)) GTEST_SKIP() << "freedoom2.wad not installed";
	ASSERT_TRUE(Mount({ wad.string() }));

	Load stored("MAP01");
	ASSERT_NE(stored.map, nullptr);
	stored.Geometry();
	PrintCapture capture;
	ASSERT_TRUE(stored.loader->LoadStoredNodes(stored.map.get()));
	const std::string printed = capture.Take();
	EXPECT_FALSE(Contains(printed, "rebuilt")) << printed;
	EXPECT_FALSE(stored.loader->NeedNodeBuild);
	FLevelLocals& level = *stored.level;
	EXPECT_EQ(level.subsectors.Size(), 553u);
	EXPECT_EQ(level.nodes.Size(), 552u);
	EXPECT_EQ(level.segs.Size(), 1838u);

	Load built("MAP01");
	built.Geometry();
	FNodeBuilder::FLevel description;
	BuildNodes(*built.level, description);

	// A point just in front of every line's middle lies in its front sector.
	unsigned storedRight = 0, builtRight = 0, total = 0;
	for (unsigned i = 0; i < level.lines.Size(); ++i)
	{
		const line_t& line = level.lines[i];
		const double dx = line.v2->fX() - line.v1->fX(), dy = line.v2->fY() - line.v1->fY();
		const double length = std::sqrt(dx * dx + dy * dy);
		if (length < 4) continue;
		const double x = (line.v1->fX() + line.v2->fX()) / 2 + dy / length;
		const double y = (line.v1->fY() + line.v2->fY()) / 2 - dx / length;
		const int expected = int(line.sidedef[0]->sector - level.sectors.Data());
		sector_t* fromStored = SubsectorSector(LocateSubsector(level, x, y));
		sector_t* fromBuilt = SubsectorSector(LocateSubsector(*built.level, x, y));
		ASSERT_NE(fromStored, nullptr);
		ASSERT_NE(fromBuilt, nullptr);
		storedRight += int(fromStored - level.sectors.Data()) == expected;
		builtRight += int(fromBuilt - built.level->sectors.Data()) == expected;
		++total;
	}
	ASSERT_GT(total, 1000u);
	EXPECT_GE(storedRight * 100, total * 99) << storedRight << " of " << total;
	EXPECT_GE(builtRight * 100, total * 99) << builtRight << " of " << total;
}

TEST(StoredNodes, DamagedClassicLumpsAreRefusedWithTheirMessage)
{
	const MapBuilder map = Room();
	const Bytes segs = NarrowSegs(map);
	const Bytes oneSubsector = NarrowSubsectors({ { 4, 0 } });
	struct Case
	{
		const char* name;
		Bytes segs, subsectors, nodes;
		const char* message;
	};
	const Case cases[] = {
		{ "short SSECTORS", segs, Bytes{ 4, 0 }, {}, "This map has an incomplete BSP tree.\n" },
		{ "empty subsector", segs, NarrowSubsectors({ { 0, 0 } }), {}, "Subsector 0 is empty.\n" },
		{ "segs past the end", segs, NarrowSubsectors({ { 4, 2 } }), {},
			"Subsector 0 contains invalid segs 4-5\nThe BSP will be rebuilt.\n" },
		{ "subsector child beyond the table", segs, oneSubsector, NarrowNode(0x8000, 0x8005),
			"BSP node 0 references invalid subsector 5.\nThe BSP will be rebuilt.\n" },
		{ "node child beyond the table", segs, oneSubsector, NarrowNode(0x8000, 7),
			"BSP node 0 references invalid node 7.\nThe BSP will be rebuilt.\n" },
		// A node that is its own child would make point location loop.
		{ "node as its own child", segs, oneSubsector, NarrowNode(0x8000, 0),
			"BSP node 0 references invalid node 0.\nThe BSP will be rebuilt.\n" },
		{ "seg naming line 5000", NarrowSegs(map, 5000), oneSubsector, {},
			"Seg 0 references a nonexistant linedef 5000 (max 4).\nThe BSP will be rebuilt.\n" },
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		StoredLoad run(MapWad(map, c.segs, c.subsectors, c.nodes));
		ASSERT_NE(run.load->map, nullptr);
		EXPECT_FALSE(run.loaded);
		EXPECT_TRUE(Contains(run.printed, c.message)) << run.printed;
		EXPECT_EQ(run.level().nodes.Size(), 0u);
		EXPECT_EQ(run.level().segs.Size(), 0u);
	}
}

TEST(StoredNodes, NodeTakingTheRootOrASharedChildIsRefused)
{
	const MapBuilder map = Room();
	// Node 1 (the root) is taken by node 0.
	Bytes rootChild = NarrowNode(0x8000, 1);
	const Bytes root = NarrowNode(0x8000, 0);
	rootChild.insert(rootChild.end(), root.begin(), root.end());
	StoredLoad run(MapWad(map, NarrowSegs(map), NarrowSubsectors({ { 4, 0 } }), rootChild));
	EXPECT_FALSE(run.loaded);
	EXPECT_TRUE(Contains(run.printed, "BSP node 0 references invalid node 1.\n")) << run.printed;

	// Nodes 1 and 2 both take node 0.
	Bytes shared = NarrowNode(0x8000, 0x8000);
	for (int k = 0; k < 2; ++k)
	{
		const Bytes parent = NarrowNode(0x8000, 0);
		shared.insert(shared.end(), parent.begin(), parent.end());
	}
	StoredLoad twice(MapWad(map, NarrowSegs(map), NarrowSubsectors({ { 4, 0 } }), shared));
	EXPECT_FALSE(twice.loaded);
	EXPECT_TRUE(Contains(twice.printed, "BSP node 2 references node 0,\nwhich is already used by node 1.\n"))
		<< twice.printed;
}

TEST(StoredNodes, ClassicLayoutProbeAndSingleSubsectorMaps)
{
	const MapBuilder map = Room();
	const Bytes segs = NarrowSegs(map);
	const Bytes oneSubsector = NarrowSubsectors({ { 4, 0 } });

	// One subsector needs no node, whether NODES is empty or too short for a
	// record (5 bytes cannot hold the wide signature either).
	for (const Bytes& nodes : { Bytes{}, Bytes{ 'x', 'N', 'd', '4', 0 } })
	{
		StoredLoad run(MapWad(map, segs, oneSubsector, nodes));
		EXPECT_TRUE(run.loaded) << run.printed;
		EXPECT_EQ(run.level().nodes.Size(), 0u);
		ASSERT_EQ(run.level().subsectors.Size(), 1u);
		EXPECT_EQ(run.level().subsectors[0].firstline, &run.level().segs[0]);
		EXPECT_EQ(run.level().segs[2].frontsector, &run.level().sectors[0]);
	}

	// "xNd4" with non-zero bytes after it is a narrow node whose x happens
	// to spell the letters.
	Bytes nodes = NarrowNode(0x8000, 0x8000);
	memcpy(nodes.data(), "xNd4\1\0\0\0", 8);
	StoredLoad narrow(MapWad(map, segs, oneSubsector, nodes));
	EXPECT_TRUE(narrow.loaded) << narrow.printed;
	ASSERT_EQ(narrow.level().nodes.Size(), 1u);
	EXPECT_EQ(narrow.level().nodes[0].x, int(uint32_t('x' | 'N' << 8) << 16));
	EXPECT_TRUE(IsWideBinaryNodes(reinterpret_cast<const uint8_t*>("xNd4\0\0\0\0"), 8));
	EXPECT_FALSE(IsWideBinaryNodes(reinterpret_cast<const uint8_t*>("xNd4\1\0\0\0"), 8));

	// The wide form of the same BSP.
	Bytes wideSegs, wideSubsectors, wideNodes(reinterpret_cast<const uint8_t*>("xNd4\0\0\0\0"),
		reinterpret_cast<const uint8_t*>("xNd4\0\0\0\0") + 8);
	for (size_t i = 0; i < segs.size(); i += 12)
	{
		Put32(wideSegs, uint32_t(segs[i] | segs[i + 1] << 8));
		Put32(wideSegs, uint32_t(segs[i + 2] | segs[i + 3] << 8));
		wideSegs.insert(wideSegs.end(), segs.begin() + long(i) + 4, segs.begin() + long(i) + 12);
	}
	Put16(wideSubsectors, 4);
	Put32(wideSubsectors, 0);
	for (int16_t value : { 128, 0, 0, 256, 256, 256, 256, 256, 0, 0, 0, 0 }) Put16(wideNodes, uint16_t(value));
	Put32(wideNodes, 0x80000000u);
	Put32(wideNodes, 0x80000000u);
	StoredLoad wide(MapWad(map, wideSegs, wideSubsectors, wideNodes));
	EXPECT_TRUE(wide.loaded) << wide.printed;
	ASSERT_EQ(wide.level().nodes.Size(), 1u);
	EXPECT_EQ(wide.level().nodes[0].x, 128 << 16);
	EXPECT_EQ(wide.level().segs.Size(), 4u);
}

TEST(StoredNodes, ExtendedGLSetsLoadAndDamagedOnesAskForARebuild)
{
	const MapBuilder map = Room();
	{
		StoredLoad run(MapWad(map, {}, WithSignature("XGL3", GLBody(3)), {}));
		ASSERT_TRUE(run.loaded) << run.printed;
		FLevelLocals& level = run.level();
		ASSERT_EQ(level.segs.Size(), 4u);
		// Each GL seg ends where the next starts; the last closes the loop.
		for (unsigned i = 0; i < 4; ++i) EXPECT_EQ(level.segs[i].v2, level.segs[(i + 1) % 4].v1);
		EXPECT_EQ(level.segs[1].linedef, &level.lines[1]);
		EXPECT_EQ(level.segs[1].frontsector, &level.sectors[0]);
	}
	{
		StoredLoad run(MapWad(map, {}, WithSignature("ZGLN", Compress(GLBody(1, 0xFFFFFFFF, true))), {}));
		ASSERT_TRUE(run.loaded) << run.printed;
		EXPECT_EQ(run.level().segs[0].linedef, nullptr);
		EXPECT_EQ(run.level().segs[0].sidedef, nullptr);
	}

	Bytes truncated = Compress(GLBody(3));
	truncated.resize(truncated.size() / 2);
	Bytes cut = GLBody(2);
	cut.resize(cut.size() - 10);
	const Bytes badPartner = GLBody(2, 99);
	Bytes selfChild = GLBody(2);
	// Replace "no node" with one node whose child 1 is itself.
	selfChild.resize(selfChild.size() - 4);
	Put32(selfChild, 1);
	for (int k = 0; k < 12; ++k) Put16(selfChild, 0);
	Put32(selfChild, 0x80000000u);
	Put32(selfChild, 0);
	// Counts that would size the level's arrays far past what the map's
	// four lines can use: 1000 new vertices for four segs, 70,000 segs, and
	// a stream of 64 MiB of zeros (which once inflated whole first).
	Bytes manyVertices = GLBody(3);
	manyVertices[4] = 0xE8;
	manyVertices[5] = 0x03;
	manyVertices.insert(manyVertices.begin() + 8, 8000, 0);
	Bytes manySegs;
	for (uint32_t value : { 4u, 0u, 1u, 70000u, 70000u }) Put32(manySegs, value);
	Bytes zeros(8, 0);
	zeros[0] = 4;
	zeros.resize(64 << 20, 0);
	struct Case
	{
		const char* name;
		Bytes data;
		const char* message;
	};
	const Case cases[] = {
		{ "more new vertices than segs", WithSignature("XGL3", manyVertices),
			"Error loading nodes: The nodes declare 1000 new vertices, more than their 4 segs can reference.\n" },
		{ "more segs than the lines can have", WithSignature("XGL3", manySegs),
			"Error loading nodes: The nodes declare 70000 segs, more than this map's 4 lines can have.\n" },
		{ "stream past what the nodes can need", WithSignature("ZGL3", Compress(zeros)),
			"Error loading nodes: The node data holds more than the " },
		{ "truncated zlib stream", WithSignature("ZGL3", truncated), "Error loading nodes: " },
		{ "garbage zlib stream", WithSignature("ZGL2", Bytes(40, 0x55)), "Error loading nodes: " },
		{ "truncated plain body", WithSignature("XGL2", cut), "Error loading nodes: Node data is truncated.\n" },
		{ "partner beyond the segs", WithSignature("XGL2", badPartner),
			"Error loading nodes: partner seg index out of range for subsector 0, seg 0\n" },
		{ "node as its own child", WithSignature("XGL2", selfChild), "BSP node 0 references invalid node 0.\n" },
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		StoredLoad run(MapWad(map, {}, c.data, {}));
		EXPECT_FALSE(run.loaded);
		EXPECT_TRUE(run.load->loader->NeedNodeBuild);
		EXPECT_TRUE(Contains(run.printed, c.message)) << run.printed;
		EXPECT_TRUE(Contains(run.printed, "The BSP will be rebuilt\n")) << run.printed;
		EXPECT_EQ(run.level().segs.Size(), 0u);
		EXPECT_EQ(run.level().subsectors.Size(), 0u);
		EXPECT_EQ(run.level().nodes.Size(), 0u);
	}
}

TEST(StoredNodes, ExtendedVerticesAppendOrOverwriteOnlyWhereNoLineEnds)
{
	const MapBuilder map = Room();
	// Two new vertices after the map's four.
	Bytes appended = GLBody(3);
	appended[4] = 2;
	Bytes extra;
	for (int32_t value : { 10, 20, 30, 40 }) Put32(extra, uint32_t(value << 16));
	appended.insert(appended.begin() + 8, extra.begin(), extra.end());
	StoredLoad run(MapWad(map, {}, WithSignature("XGL3", appended), {}));
	ASSERT_TRUE(run.loaded) << run.printed;
	ASSERT_EQ(run.level().vertexes.Size(), 6u);
	EXPECT_EQ(run.level().vertexes[5].fX(), 30.);
	// The lines still point into the (possibly moved) vertex list.
	EXPECT_EQ(run.level().lines[0].v1, &run.level().vertexes[map.lines[0].v1]);

	// Built on three map vertices: the fourth, which lines still use, would
	// be overwritten.
	Bytes overwrite = appended;
	overwrite[0] = 3;
	StoredLoad refused(MapWad(map, {}, WithSignature("XGL3", overwrite), {}));
	EXPECT_FALSE(refused.loaded);
	EXPECT_TRUE(refused.load->loader->NeedNodeBuild);
	EXPECT_TRUE(Contains(refused.printed, "The BSP will be rebuilt\n")) << refused.printed;
}

TEST(StoredNodes, SegsOnALineFlaggedTwoSidedWithoutItsBackGetNoBackSector)
{
	MapBuilder map = Room();
	map.lines[0].flags |= 0x4;

	StoredLoad classic(MapWad(map, NarrowSegs(map), NarrowSubsectors({ { 4, 0 } }), {}));
	ASSERT_TRUE(classic.loaded) << classic.printed;
	EXPECT_EQ(classic.level().segs[0].backsector, nullptr);
	EXPECT_EQ(classic.level().lines[0].flags & 0x4, 0u);

	// The same through plain extended segs in the NODES slot.
	Bytes body;
	Put32(body, 4);
	Put32(body, 0);
	Put32(body, 1);
	Put32(body, 4);
	Put32(body, 4);
	for (size_t i = 0; i < map.lines.size(); ++i)
	{
		Put32(body, map.lines[i].v1);
		Put32(body, map.lines[i].v2);
		Put16(body, uint16_t(i));
		body.push_back(0);
	}
	Put32(body, 0);
	StoredLoad extended(MapWad(map, {}, {}, WithSignature("ZNOD", Compress(body))));
	ASSERT_TRUE(extended.loaded) << extended.printed;
	ASSERT_EQ(extended.level().segs.Size(), 4u);
	EXPECT_EQ(extended.level().segs[0].backsector, nullptr);
	EXPECT_EQ(extended.level().segs[3].v2, &extended.level().vertexes[map.lines[3].v2]);
	EXPECT_EQ(extended.level().lines[0].flags & 0x4, 0u);

	// A plain seg naming a side the line does not have is refused.
	body[20 + 10] = 1;
	StoredLoad missingSide(MapWad(map, {}, {}, WithSignature("XNOD", body)));
	EXPECT_FALSE(missingSide.loaded);
	EXPECT_TRUE(Contains(missingSide.printed, "The BSP will be rebuilt\n")) << missingSide.printed;
}

TEST(StoredNodes, ClassicNodesAreNotGLNodesAndMissingSegsAreCounted)
{
	const auto wad = FreedoomWad("freedoom2.wad");
	if (std::filesystem::exists(wad))
	{
		ASSERT_TRUE(Mount({ wad.string() }));
		Load stored("MAP01");
		stored.Geometry();
		ASSERT_TRUE(stored.loader->LoadStoredNodes(stored.map.get()));
		EXPECT_FALSE(stored.loader->CheckForGLNodes());
		EXPECT_EQ(stored.loader->CheckForMissingSegs(), 0);

		Load built("MAP01");
		built.Geometry();
		FNodeBuilder::FLevel description;
		BuildNodes(*built.level, description);
		EXPECT_TRUE(built.loader->CheckForGLNodes());
	}

	// A closed GL subsector whose only miniseg stands in for a wall.
	const MapBuilder map = Room();
	StoredLoad gl(MapWad(map, {}, WithSignature("XGL2", GLBody(2, 0xFFFFFFFF, true)), {}));
	ASSERT_TRUE(gl.loaded) << gl.printed;
	EXPECT_TRUE(gl.load->loader->CheckForGLNodes());
	EXPECT_EQ(gl.load->loader->CheckForMissingSegs(), 1);

	// Closed and without minisegs, but one wall has no seg at all.
	StoredLoad open(MapWad(map, {}, WithSignature("XGL2", GLBody(2)), {}));
	ASSERT_TRUE(open.loaded) << open.printed;
	PrintCapture capture;
	open.level().segs[0].sidedef = nullptr;
	EXPECT_FALSE(open.load->loader->CheckForGLNodes());
	EXPECT_TRUE(Contains(capture.Take(), "1 missing segs counted\nThe BSP needs to be rebuilt.\n"));
}
