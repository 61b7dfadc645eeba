// The LIGHTMAP lump: off unless asked for, its version and empty counts, the
// probe grid and its order, surfaces placed in their side and subsector
// slots, and lumps whose counts or numbers do not fit the stream or the
// level, which leave the level without lightmaps.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "level/level_locals.h"
#include "level/mapload/lightmap.h"
#include "level/mapload/map_data.h"
#include "level/mapload/map_loader.h"
#include "support/map_load_support.h"
#include "support/node_builder_support.h"
#include "support/fixtures.h"
#include "support/map_fixture.h"
#include "support/print_capture.h"
#include "utility/arguments.h"

using namespace testsupport;
using namespace maptest;
using namespace nodetest;

namespace
{

// A room with a lightmap lump, read up to its BSP, with the command line
// given.
class Lightmaps : public ::testing::Test
{
protected:
	void SetUp() override
	{
		savedArgs = Args;
		Args = &args;
		Enable(true);
	}
	void TearDown() override { Args = savedArgs; }

	void Enable(bool on)
	{
		const char* argv[] = { "velmor", "-enablelightmaps" };
		args.SetArgs(on ? 2 : 1, argv);
	}

	// Mounts the room with the lump and loads it; returns what was printed.
	std::string LoadWith(const std::vector<uint8_t>& lump)
	{
		MapBuilder map;
		map.room(0, 0, 256, 256);
		mounted = MountWad(dir, map.wad("MAP01", { { "LIGHTMAP", lump } }));
		load = std::make_unique<Load>("MAP01");
		EXPECT_NE(load->map, nullptr);
		load->Geometry();
		FNodeBuilder::FLevel description;
		BuildNodes(*load->level, description);
		load->Structures();
		load->loader->SetRenderSector();
		PrintCapture capture;
		load->loader->LoadLightmap(load->map.get());
		return capture.Take();
	}

	FLevelLightmaps& lm() { return load->level->lightmaps; }

	void ExpectNone()
	{
		EXPECT_EQ(lm().LMSurfaces.Size(), 0u);
		EXPECT_EQ(lm().LightProbes.Size(), 0u);
		EXPECT_EQ(lm().LPCells.Size(), 0u);
		EXPECT_EQ(lm().LMTexCoords.Size(), 0u);
		EXPECT_EQ(lm().LMTextureData.Size(), 0u);
		EXPECT_EQ(lm().LMTextureCount, 0u);
		for (const side_t& side : load->level->sides) EXPECT_EQ(side.lightmap, nullptr);
		for (const subsector_t& sub : load->level->subsectors) EXPECT_EQ(sub.lightmap[0], nullptr);
	}

	TempDir dir;
	std::string mounted;
	std::unique_ptr<Load> load;
	FArgs args;
	FArgs* savedArgs = nullptr;
};

const char* const Warning = "WARNING! Lightmaps are an experimental feature and are subject to change before being "
							"finalized. Do not expect this to work as-is in future releases of Velmor!\n";

LightmapBuilder OneSurface()
{
	LightmapBuilder lump;
	lump.surfaces = { { ST_MIDDLESIDE, 0 } };
	lump.coords = { { 0.25f, 0.5f }, { 0.75f, 1.f } };
	return lump;
}

}

TEST_F(Lightmaps, OffWithoutTheOptionAndSilent)
{
	Enable(false);
	EXPECT_EQ(LoadWith(OneSurface().lump()), "");
	ExpectNone();
}

TEST_F(Lightmaps, VersionAndEmptyCountsLoadNothing)
{
	LightmapBuilder wrongVersion = OneSurface();
	wrongVersion.version = 1;
	EXPECT_EQ(LoadWith(wrongVersion.lump()), "LoadLightmap: unsupported lightmap lump version\n");
	ExpectNone();

	LightmapBuilder noSurfaces;
	noSurfaces.probes = { { 1, 1, 0 }, { 40, 1, 0 } };
	EXPECT_EQ(LoadWith(noSurfaces.lump()), "");
	ExpectNone();

	LightmapBuilder noTexels = OneSurface();
	noTexels.textureCount = 0;
	EXPECT_EQ(LoadWith(noTexels.lump()), "");
	ExpectNone();

	// Not a zlib stream at all.
	EXPECT_EQ(LoadWith({ 1, 2, 3, 4, 5, 6 }), "");
	ExpectNone();
}

TEST_F(Lightmaps, SurfacesFillTheirSlotsAndTexelsFollow)
{
	LightmapBuilder lump;
	lump.textureCount = 2;
	lump.surfaces = { { ST_MIDDLESIDE, 1, 0xFFFFFFFF, 1, 1 }, { ST_UPPERSIDE, 2, 0xFFFFFFFF, 0, 0 },
		{ ST_LOWERSIDE, 2, 0xFFFFFFFF, 0, 0 }, { ST_FLOOR, 0, 0xFFFFFFFF, 0, 1 }, { ST_CEILING, 0, 0xFFFFFFFF, 1, 0 },
		{ ST_NONE, 0, 0xFFFFFFFF, 0, 0 } };
	lump.coords = { { 0.25f, 0.5f }, { 0.75f, 1.f } };
	EXPECT_EQ(LoadWith(lump.lump()), Warning);
	FLevelLocals& level = *load->level;

	const unsigned slots = level.sides.Size() * 4 + level.subsectors.Size() * 2;
	ASSERT_EQ(lm().LMSurfaces.Size(), slots);
	EXPECT_EQ(lm().LMTextureCount, 2u);
	EXPECT_EQ(lm().LMTextureSize, 2u);
	ASSERT_EQ(lm().LMTextureData.Size(), 2u * 2 * 2 * 3);
	EXPECT_EQ(lm().LMTextureData[5], 5u);
	ASSERT_EQ(lm().LMTexCoords.Size(), 4u);
	EXPECT_EQ(lm().LMTexCoords[2], 0.75f);

	const LightmapSurface* middle = level.sides[1].lightmap;
	EXPECT_EQ(middle[0].Type, ST_NONE);
	EXPECT_EQ(middle[1].Type, ST_MIDDLESIDE);
	EXPECT_EQ(middle[2].Type, ST_MIDDLESIDE);
	EXPECT_EQ(middle[1].Side, &level.sides[1]);
	EXPECT_EQ(middle[1].LightmapNum, 1u);
	EXPECT_EQ(middle[1].TexCoords, &lm().LMTexCoords[2]);
	const LightmapSurface* upperLower = level.sides[2].lightmap;
	EXPECT_EQ(upperLower[0].Type, ST_UPPERSIDE);
	EXPECT_EQ(upperLower[3].Type, ST_LOWERSIDE);

	const subsector_t& sub = level.subsectors[0];
	EXPECT_EQ(sub.lightmap[0][0].Type, ST_FLOOR);
	EXPECT_EQ(sub.lightmap[1][0].Type, ST_CEILING);
	EXPECT_EQ(sub.lightmap[0][0].Subsector, &sub);
	ASSERT_NE(sub.sector, nullptr);
	EXPECT_TRUE(sub.sector->HasLightmaps);
}

TEST_F(Lightmaps, ProbesSortIntoCellsKeepingFileOrderWithinACell)
{
	LightmapBuilder lump = OneSurface();
	// Cells: (0,0) twice in file order, (-1,0), (0,1) and (1,0).
	lump.probes = { { 5, 5, 1 }, { 31, 0, 2 }, { -1, 0, 3 }, { 3, 40, 4 }, { 10, 10, 5 }, { 33, 0, 6 } };
	LoadWith(lump.lump());
	ASSERT_EQ(lm().LightProbes.Size(), 6u);
	std::vector<float> order;
	for (const LightProbe& probe : lm().LightProbes) order.push_back(probe.Z);
	EXPECT_EQ(order, (std::vector<float>{ 3, 1, 2, 5, 6, 4 }));
	EXPECT_EQ(lm().LPMinX, -1);
	EXPECT_EQ(lm().LPMinY, 0);
	EXPECT_EQ(lm().LPWidth, 3);
	EXPECT_EQ(lm().LPHeight, 2);
	ASSERT_EQ(lm().LPCells.Size(), 6u);
	const LightProbeCell& origin = lm().LPCells[1];
	EXPECT_EQ(origin.NumProbes, 3);
	EXPECT_EQ(origin.FirstProbe, &lm().LightProbes[1]);
	EXPECT_EQ(lm().LPCells[0].NumProbes, 1);
	EXPECT_EQ(lm().LPCells[2].NumProbes, 1);
	EXPECT_EQ(lm().LPCells[4].NumProbes, 1);
	EXPECT_EQ(lm().LPCells[3].NumProbes, 0);
	EXPECT_EQ(lm().LPCells[3].FirstProbe, nullptr);
}

TEST_F(Lightmaps, CountsAndNumbersThatDoNotFitLoadNothing)
{
	struct Case
	{
		const char* what;
		LightmapBuilder lump;
	};
	std::vector<Case> cases;
	auto add = [&cases](const char* what, auto change) {
		LightmapBuilder lump = OneSurface();
		change(lump);
		cases.push_back({ what, lump });
	};
	add("probe count beyond the stream", [](LightmapBuilder& l) { l.probeCount = 0x7FFFFFFF; });
	add("surface count beyond the stream", [](LightmapBuilder& l) { l.surfaceCount = 0xFFFFFFF0; });
	add("coordinate count beyond the stream", [](LightmapBuilder& l) { l.coordCount = 0x40000000; });
	add("texels beyond the stream", [](LightmapBuilder& l) {
		l.textureSize = 0xFFFF;
		l.textureCount = 0xFFFF;
		l.texelCount = 4;
	});
	add("subsector 70000", [](LightmapBuilder& l) { l.surfaces = { { ST_FLOOR, 70000 } }; });
	add("side out of range", [](LightmapBuilder& l) { l.surfaces = { { ST_UPPERSIDE, 4 } }; });
	add("control sector out of range", [](LightmapBuilder& l) { l.surfaces = { { ST_MIDDLESIDE, 0, 1 } }; });
	add("texture out of range", [](LightmapBuilder& l) { l.surfaces = { { ST_MIDDLESIDE, 0, 0xFFFFFFFF, 1 } }; });
	add("coordinate out of range", [](LightmapBuilder& l) { l.surfaces = { { ST_MIDDLESIDE, 0, 0xFFFFFFFF, 0, 2 } }; });
	add("unknown surface type", [](LightmapBuilder& l) { l.surfaces = { { 6, 0 } }; });
	add("probes too far apart for a grid", [](LightmapBuilder& l) {
		l.probes = { { -1.0e9f, -1.0e9f, 0 }, { 1.0e9f, 1.0e9f, 0 } };
	});
	add("probe beyond any map", [](LightmapBuilder& l) { l.probes = { { 1.0e30f, 0, 0 } }; });
	add("probe that is not a number", [](LightmapBuilder& l) { l.probes = { { 0, NAN, 0 } }; });
	for (const Case& c : cases)
	{
		LoadWith(c.lump.lump());
		SCOPED_TRACE(c.what);
		ExpectNone();
	}
}
