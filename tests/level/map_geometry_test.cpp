// Binary map geometry and things: what the readers make of freedoom's maps
// and of small hand-made maps, their repairs and their errors.
#include <gtest/gtest.h>

#include "level/gamedefs/game_info.h"
#include "level/setup/line_translator.h"
#include "support/map_load_support.h"
#include "support/fixtures.h"
#include "support/map_fixture.h"
#include "support/print_capture.h"
#include "textures/palette.h"
#include "utility/engine_errors.h"
#include "support/text_search.h"

using namespace testsupport;
using namespace maptest;

namespace
{
// Sets the game family for one test.
struct GameType
{
	explicit GameType(int type) : saved(gameinfo.gametype) { gameinfo.gametype = type; }
	~GameType() { gameinfo.gametype = saved; }
	int saved;
};

std::string GeometryError(Load& load)
{
	try
	{
		load.Geometry();
	}
	catch (const CRecoverableError& error)
	{
		return error.GetMessage();
	}
	return "";
}

}

TEST(MapGeometry, FreedoomMap01ReadsWholeWithItsThingFlags)
{
	const auto wad = FreedoomWad("freedoom2.wad");
	if (!std::filesystem::exists(wad)) GTEST_SKIP() << "freedoom2.wad not installed";
	ASSERT_TRUE(Mount({ wad.string() }));
	GameType doom(GAME_Doom);

	PrintCapture capture;
	Load load("MAP01");
	ASSERT_NE(load.map, nullptr);
	load.Geometry();
	const std::string printed = capture.Take();
	EXPECT_FALSE(Contains(printed, "Removing 0-length line")) << printed.substr(0, 400);
	EXPECT_FALSE(Contains(printed, "unused sidedefs"));
	EXPECT_FALSE(Contains(printed, "bad sidedef"));
	EXPECT_FALSE(Contains(printed, "bad sector"));

	FLevelLocals& level = *load.level;
	EXPECT_EQ(level.vertexes.Size(), 1008u);
	EXPECT_EQ(level.lines.Size(), 1069u);
	EXPECT_EQ(level.sides.Size(), 1666u);
	EXPECT_EQ(level.sectors.Size(), 198u);
	EXPECT_EQ(load.loader->MapThingsConverted.Size(), 162u);
	EXPECT_FALSE(load.loader->NeedNodeBuild);

	// Every line's front side points back at it, and every side belongs to
	// exactly one line.
	std::vector<int> owners(level.sides.Size(), 0);
	for (line_t& line : level.lines)
	{
		ASSERT_NE(line.sidedef[0], nullptr);
		EXPECT_EQ(line.sidedef[0]->linedef, &line);
		for (side_t* side : line.sidedef)
		{
			if (side != nullptr) owners[unsigned(side - level.sides.Data())]++;
		}
		EXPECT_NE(line.frontsector, nullptr);
	}
	for (int count : owners) EXPECT_EQ(count, 1);

	const TArray<uint8_t> things = load.map->Read(ML_THINGS);
	int allSkills = 0, notSingle = 0;
	for (unsigned i = 0; i < load.loader->MapThingsConverted.Size(); i++)
	{
		const int stored = LittleS16(&things[i * 10 + 8]);
		const FMapThing& thing = load.loader->MapThingsConverted[i];
		if (stored == 7)
		{
			allSkills++;
			EXPECT_EQ(thing.SkillFilter, 0x1F);
			EXPECT_EQ(thing.flags, 0x7E0u);
		}
		if (stored == 23)
		{
			notSingle++;
			EXPECT_EQ(thing.SkillFilter, 0x1F);
			EXPECT_EQ(thing.flags, 0x6E0u);
		}
		EXPECT_EQ(thing.ClassFilter, 0xFFFF);
		EXPECT_EQ(thing.info, nullptr);
	}
	EXPECT_EQ(allSkills, 105);
	EXPECT_EQ(notSingle, 30);
}

TEST(MapGeometry, FreshRecordsCarryTheirDefaults)
{
	TempDir dir;
	MapBuilder map;
	MapSectorDef sector;
	sector.floor = 64;
	sector.ceiling = 128;
	map.room(0, 0, 128, 128, sector);
	MountWad(dir, map.wad("MAP01"));
	Load load("MAP01");
	ASSERT_NE(load.map, nullptr);
	load.Geometry();

	const sector_t& s = load.level->sectors[0];
	EXPECT_EQ(s.gravity, 1.0);
	EXPECT_EQ(s.friction, 0.90625);
	EXPECT_EQ(s.movefactor, 0.03125);
	EXPECT_EQ(s.ZoneNumber, 0xFFFF);
	EXPECT_EQ(s.terrainnum[0], -1);
	EXPECT_EQ(s.terrainnum[1], -1);
	EXPECT_EQ(s.prevsec, -1);
	EXPECT_EQ(s.nextsec, -1);
	EXPECT_EQ(s.Flags, uint32_t(SECF_FLOORDROP));
	for (const auto& plane : s.planes)
	{
		EXPECT_EQ(plane.alpha, 1.0);
		EXPECT_EQ(plane.xform.xScale, 1.0);
		EXPECT_EQ(plane.xform.yScale, 1.0);
	}
	EXPECT_EQ(s.floorplane.normal.X, 0);
	EXPECT_EQ(s.floorplane.normal.Y, 0);
	EXPECT_EQ(s.floorplane.normal.Z, 1);
	EXPECT_EQ(s.floorplane.D, -64);
	EXPECT_EQ(s.floorplane.negiC, -1);
	EXPECT_EQ(s.ceilingplane.normal.Z, -1);
	EXPECT_EQ(s.ceilingplane.D, 128);
	EXPECT_EQ(s.ceilingplane.negiC, 1);
	EXPECT_EQ(s.GetPlaneTexZ(sector_t::floor), 64);
	EXPECT_FALSE(s.PlanesOverlap);

	const line_t& line = load.level->lines[0];
	EXPECT_EQ(line.alpha, 1.0);
	EXPECT_EQ(line.portalindex, -1);
	EXPECT_EQ(line.portaltransferred, -1);
	EXPECT_EQ(line.sidedef[0]->TexelLength, 128);
	EXPECT_EQ(line.bbox[BOXTOP], 128);
	EXPECT_EQ(line.bbox[BOXBOTTOM], 0);
	EXPECT_EQ(line.bbox[BOXLEFT], 0);
	EXPECT_EQ(line.bbox[BOXRIGHT], 0);

	// The four walls of a room link into one loop around it.
	for (int i = 0; i < 4; i++)
	{
		EXPECT_EQ(load.level->sides[unsigned(i)].RightSide, (i + 1) % 4);
		EXPECT_EQ(load.level->sides[unsigned(i)].LeftSide, (i + 3) % 4);
	}
}

TEST(MapGeometry, RepairsKeepLoadingWithAMessage)
{
	TempDir dir;
	GameType doom(GAME_Doom);
	MapBuilder map;
	map.room(0, 0, 128, 128);
	// A line with no side at all, and a side naming sector 500.
	const int a = map.vertex(32, 32);
	const int b = map.vertex(64, 64);
	map.line({ uint16_t(a), uint16_t(b), 0, 0, 0, 0, {}, 0xFFFF, 0xFFFF });
	map.sides[1].sector = 500;
	// Zero-length lines at lump positions 5 and 6: the line at 7 becomes
	// line 5.
	map.line({ uint16_t(a), uint16_t(a), 0, 0, 0, 0, {}, 0, 0xFFFF });
	map.line({ uint16_t(b), uint16_t(map.vertex(64, 64)), 0, 0, 0, 0, {}, 0, 0xFFFF });
	map.line({ uint16_t(b), uint16_t(a), 0, 0, 0, 0, {}, 9999, 0xFFFF });
	std::vector<uint8_t> linedefs = map.linedefsLump();
	linedefs.resize(linedefs.size() + 5, 0xEE);

	WadBuilder wad;
	wad.marker("MAP01")
		.lump("THINGS", map.thingsLump())
		.lump("LINEDEFS", linedefs)
		.lump("SIDEDEFS", map.sidedefsLump())
		.lump("VERTEXES", map.vertexesLump())
		.lump("SECTORS", map.sectorsLump());
	MountWad(dir, wad.build());

	PrintCapture capture;
	Load load("MAP01");
	ASSERT_NE(load.map, nullptr);
	load.Geometry();
	const std::string printed = capture.Take();

	EXPECT_TRUE(Contains(printed, "Line 4 has no first side.\n"));
	EXPECT_TRUE(Contains(printed, "Sidedef 1 has a bad sector\n"));
	EXPECT_TRUE(Contains(printed, "Removing 0-length line 5\nRemoving 0-length line 6\n"));
	EXPECT_TRUE(Contains(printed, "Linedef 5 has a bad sidedef\n"));
	EXPECT_TRUE(load.loader->NeedNodeBuild);

	FLevelLocals& level = *load.level;
	ASSERT_EQ(level.lines.Size(), 6u);
	EXPECT_EQ(load.loader->linemap[5], 7);
	EXPECT_EQ(level.sides[1].sector, &level.sectors[0]);
	// Both repaired lines use the record of side 0 for their only side.
	EXPECT_EQ(level.lines[4].sidedef[1], nullptr);
	EXPECT_EQ(level.sides[4].sector, level.sides[0].sector);
	EXPECT_EQ(level.sides[4].GetTexture(side_t::mid), level.sides[0].GetTexture(side_t::mid));
	EXPECT_FALSE(Contains(printed, "unused sidedefs"));
}

TEST(MapGeometry, BrokenLumpsRaiseClearErrors)
{
	TempDir dir;
	MapBuilder room;
	room.room(0, 0, 128, 128);
	const std::vector<uint8_t> empty;
	const auto wadWith = [&](std::vector<uint8_t> vertexes, std::vector<uint8_t> linedefs,
							 std::vector<uint8_t> sidedefs, std::vector<uint8_t> sectors) {
		WadBuilder wad;
		wad.marker("MAP01")
			.lump("THINGS", room.thingsLump())
			.lump("LINEDEFS", linedefs)
			.lump("SIDEDEFS", sidedefs)
			.lump("VERTEXES", vertexes)
			.lump("SECTORS", sectors);
		return wad.build();
	};
	MapBuilder badVertex = room;
	badVertex.lines[2].v2 = 40;

	const struct
	{
		const char* what;
		std::vector<uint8_t> wad;
		const char* message;
	} cases[] = {
		{ "empty SIDEDEFS", wadWith(room.vertexesLump(), room.linedefsLump(), empty, room.sectorsLump()),
			"Map has no sidedefs." },
		{ "empty SECTORS", wadWith(room.vertexesLump(), room.linedefsLump(), room.sidedefsLump(), empty),
			"Map has no sectors. " },
		{ "three-byte VERTEXES", wadWith({ 1, 2, 3 }, room.linedefsLump(), room.sidedefsLump(), room.sectorsLump()),
			"Map has no vertices." },
		{ "vertex out of range",
			wadWith(room.vertexesLump(), badVertex.linedefsLump(), room.sidedefsLump(), room.sectorsLump()),
			"Line 2 has invalid vertices: 2 and/or 40.\nThe map only contains 4 vertices." },
	};
	for (const auto& c : cases)
	{
		MountWad(dir, c.wad, "broken.wad");
		Load load("MAP01");
		ASSERT_NE(load.map, nullptr) << c.what;
		EXPECT_EQ(GeometryError(load), c.message) << c.what;
	}
}

TEST(MapGeometry, TranslucentLinesTakeTablesOnlyOfTheirExactSize)
{
	TempDir dir;
	GameType doom(GAME_Doom);
	// A translator that makes line type 260 TranslucentLine (id = tag).
	FXlatTranslator xlat;
	xlat.LineEntries.Resize(261);
	xlat.LineEntries[260].Special = 208;
	xlat.LineEntries[260].Bits = XLAT_ARG_TAG << 20;

	const auto build = [&](size_t tableSize) {
		MapBuilder map;
		map.room(0, 0, 128, 128);
		map.lines[0].type = 260;
		map.sides[0].middle = "GLASSTBL";
		// Over a grey ramp a half-and-half blend gives 128 both ways round,
		// which an additive table (white over anything stays white) does not.
		std::vector<uint8_t> table(tableSize, 0);
		if (tableSize > 255 * 256)
		{
			for (size_t i = 1; i < 256; i++) table[i * 256 + 0] = table[0 * 256 + i] = 128;
		}
		WadBuilder wad;
		map.addTo(wad, "MAP01");
		wad.lump("GLASSTBL", table);
		return wad.build();
	};

	uint8_t greyRamp[768];
	for (int i = 0; i < 768; i++) greyRamp[i] = uint8_t(i / 3);
	GPalette.Init(TTABLE_Count, nullptr);
	GPalette.SetPalette(greyRamp, -1);

	const struct { size_t size; bool asTexture; } cases[] = { { 65535, true }, { 65536, false } };
	for (const auto& c : cases)
	{
		MountWad(dir, build(c.size), "glass.wad");
		PrintCapture capture;
		Load load("MAP01");
		ASSERT_NE(load.map, nullptr);
		load.level->Translator = &xlat;
		load.Geometry();
		const std::string printed = capture.Take();
		EXPECT_EQ(Contains(printed, "middle texture '\034IGLASSTBL"), c.asTexture) << c.size << printed;
		const line_t& line = load.level->lines[0];
		EXPECT_EQ(line.special, 0) << "the special is used up";
		if (c.asTexture)
		{
			EXPECT_EQ(line.alpha, 0.0) << "tag 0 as the alpha argument";
		}
		else
		{
			EXPECT_EQ(line.sidedef[0]->GetTexture(side_t::mid), FTextureID(0));
			EXPECT_EQ(line.alpha, 128 / 255.);
			EXPECT_EQ(line.flags & ML_ADDTRANS, 0u);
		}
	}
}

TEST(MapGeometry, StrifeLaserGetsItsOffsetOnlyInStrife)
{
	TempDir dir;
	MapBuilder map;
	map.room(0, 0, 128, 128);
	map.sides[0].middle = "LASERB01";
	map.sides[0].yOffset = 10;
	map.sides[1].middle = "laserb01";
	map.sides[1].yOffset = 10;
	MountWad(dir, map.wad("MAP01"));

	for (int game : { GAME_Doom, GAME_Strife })
	{
		GameType type(game);
		Load load("MAP01");
		ASSERT_NE(load.map, nullptr);
		load.Geometry();
		EXPECT_EQ(load.level->sides[0].textures[side_t::mid].yOffset, game == GAME_Strife ? 112 : 10);
		EXPECT_EQ(load.level->sides[0].textures[side_t::top].yOffset, game == GAME_Strife ? 112 : 10);
		EXPECT_EQ(load.level->sides[1].textures[side_t::mid].yOffset, 10) << "the name compares case-sensitively";
	}
}

TEST(MapGeometry, ThingFlagsByGameAndLayout)
{
	TempDir dir;
	const struct
	{
		int game;
		MapBuilder::Format format;
		uint16_t stored;
		uint16_t skills;
		uint16_t classes;
		uint32_t flags;
	} cases[] = {
		{ GAME_Doom, MapBuilder::Doom, 0x7, 0x1F, 0xFFFF, 0x7E0 },
		{ GAME_Doom, MapBuilder::Doom, 0x1E6, 0x1C, 0xFFFF, 0x7E0 },
		{ GAME_Doom, MapBuilder::Doom, 0x0E9, 0x03, 0xFFFF, 0x21E8 },
		{ GAME_Strife, MapBuilder::Doom, 0x28, 0x00, 0xFFFF, 0x47E8 },
		{ GAME_Strife, MapBuilder::Doom, 0x358, 0x00, 0xFFFF, 0x7EE0 },
		{ GAME_Hexen, MapBuilder::Hexen, 0x27, 0x1F, 1, 0 },
		{ GAME_Hexen, MapBuilder::Hexen, 0x702, 0x04, 0, 0x700 },
	};
	for (const auto& c : cases)
	{
		GameType type(c.game);
		MapBuilder map(c.format);
		map.room(0, 0, 128, 128);
		MapThingDef thing;
		thing.tid = 7;
		thing.x = 10;
		thing.y = -20;
		thing.z = 30;
		thing.angle = 270;
		thing.type = 3004;
		thing.flags = c.stored;
		thing.special = 80;
		thing.args[0] = 255;
		map.thing(thing);
		MountWad(dir, map.wad("MAP01"), "things.wad");
		Load load("MAP01");
		ASSERT_NE(load.map, nullptr);
		load.Geometry();
		ASSERT_EQ(load.loader->MapThingsConverted.Size(), 1u);
		const FMapThing& converted = load.loader->MapThingsConverted[0];
		SCOPED_TRACE(c.stored);
		EXPECT_EQ(converted.SkillFilter, c.skills);
		EXPECT_EQ(converted.ClassFilter, c.classes);
		EXPECT_EQ(converted.flags, c.flags);
		EXPECT_EQ(converted.pos.X, 10);
		EXPECT_EQ(converted.pos.Y, -20);
		EXPECT_EQ(converted.angle, 270);
		EXPECT_EQ(converted.EdNum, 3004);
		EXPECT_EQ(converted.RenderStyle, 19u);
		EXPECT_EQ(converted.Alpha, -1);
		EXPECT_EQ(converted.Health, 1);
		EXPECT_EQ(converted.FloatbobPhase, -1);
		if (c.format == MapBuilder::Hexen)
		{
			EXPECT_EQ(converted.thingid, 7);
			EXPECT_EQ(converted.pos.Z, 30);
			EXPECT_EQ(converted.special, 80);
			EXPECT_EQ(converted.args[0], 255);
			EXPECT_EQ(converted.friendlyseeblocks, -1);
		}
		else
		{
			EXPECT_EQ(converted.pos.Z, 0);
			EXPECT_EQ(converted.friendlyseeblocks, 0);
		}
	}
}

TEST(MapGeometry, HexenLinesMoveActivationAndTakeIdsFromSpecials)
{
	TempDir dir;
	MapBuilder map(MapBuilder::Hexen);
	map.room(0, 0, 128, 128);
	// Line_SetIdentification: id 5 + 2 * 256, extra flags 0x12 << 16.
	map.lines[0].special = 121;
	map.lines[0].args[0] = 5;
	map.lines[0].args[1] = 0x12;
	map.lines[0].args[4] = 2;
	map.lines[0].flags = 0x0401;
	map.lines[1].flags = 0x0C00;
	map.lines[2].flags = 0x1C00;
	map.lines[3].special = 208;
	map.lines[3].args[0] = 9;
	map.lines[3].args[1] = 64;
	MountWad(dir, map.wad("MAP01"));
	Load load("MAP01");
	ASSERT_NE(load.map, nullptr);
	EXPECT_EQ(load.level->maptype, MAPTYPE_HEXEN);
	load.Geometry();

	const auto& lines = load.level->lines;
	EXPECT_EQ(lines[0].special, 0);
	EXPECT_EQ(lines[0].activation, 2u);
	EXPECT_EQ(lines[0].flags, 0x120001u);
	EXPECT_TRUE(load.level->tagManager.LineHasID(0, 5 + 512));
	EXPECT_EQ(lines[1].activation, 40u);
	EXPECT_EQ(lines[1].flags, 0u);
	EXPECT_EQ(lines[2].activation, 40u);
	EXPECT_EQ(lines[3].activation, 1u);
	// TranslucentLine 9 gives its alpha to every line with id 9: itself.
	EXPECT_TRUE(load.level->tagManager.LineHasID(3, 9));
	EXPECT_EQ(lines[3].alpha, 64 / 255.);
	EXPECT_EQ(lines[3].special, 0);
}

TEST(MapGeometry, StaticInitColoursTaggedSectors)
{
	TempDir dir;
	MapBuilder map(MapBuilder::Hexen);
	MapSectorDef tagged;
	tagged.tag = 3;
	map.room(0, 0, 128, 128);
	map.room(256, 0, 128, 128, tagged);
	map.lines[0].special = 190;
	map.lines[0].args[0] = 3;
	map.lines[0].args[1] = 1;
	map.sides[0].top = "#FF0000Z";
	map.sides[0].bottom = "#00FF00";
	MountWad(dir, map.wad("MAP01"));
	Load load("MAP01");
	ASSERT_NE(load.map, nullptr);
	load.Geometry();
	EXPECT_EQ(load.level->sectors[1].Colormap.LightColor, 0xFF0000u);
	EXPECT_EQ(load.level->sectors[1].Colormap.BlendFactor, 255);
	EXPECT_EQ(load.level->sectors[1].Colormap.FadeColor, 0x00FF00u);
	EXPECT_EQ(load.level->sectors[0].Colormap.LightColor, 0xFFFFFFu);

	// The colour names themselves.
	const struct
	{
		const char* name;
		bool fog;
		bool valid;
		uint32_t colour;
	} names[] = {
		{ "#FF0000", false, false, 0 },
		{ "#FF0000Z", false, true, 0xFFFF0000 },
		{ "#FF0000B", false, true, 0x0AFF0000 },
		{ "#00FF00", true, true, 0x00FF00 },
		{ "#GG00FF", true, true, 0x0000FF },
		{ "#FF00", true, false, 0 },
		{ "ff0000", false, true, 0xFF0000 },
		{ "f", false, false, 0xF },
		{ "1234567", false, false, 0x1234567 },
		{ "12XY", false, false, 0x12 },
	};
	for (const auto& c : names)
	{
		side_t side;
		uint32_t colour = 0;
		bool valid = !c.valid;
		load.loader->SetTextureNoErr(&side, side_t::top, &colour, c.name, &valid, c.fog);
		EXPECT_EQ(valid, c.valid) << c.name;
		if (c.valid)
		{
			EXPECT_EQ(colour, c.colour) << c.name;
		}
		EXPECT_EQ(side.GetTexture(side_t::top), FTextureID()) << c.name;
	}
}

TEST(MapGeometry, MissingTexturesAreReportedTwentyTimesThenSummarised)
{
	TempDir dir;
	MapBuilder map;
	for (int i = 0; i < 7; i++) map.room(int16_t(i * 256), 0, 128, 128);
	for (auto& side : map.sides) side.middle = "NOSUCH";
	MountWad(dir, map.wad("MAP01"));
	PrintCapture capture;
	Load load("MAP01");
	ASSERT_NE(load.map, nullptr);
	load.Geometry();
	std::string printed = capture.Take();
	size_t count = 0;
	for (size_t at = printed.find("Unknown middle texture"); at != std::string::npos;
		 at = printed.find("Unknown middle texture", at + 1))
	{
		count++;
	}
	EXPECT_EQ(count, 20u);
	EXPECT_TRUE(Contains(printed, "\034GUnknown middle texture '\034INOSUCH\034G' on first side of linedef 0\n"));
	// The twentieth message, in line order.
	EXPECT_TRUE(Contains(printed, "\034GUnknown middle texture '\034INOSUCH\034G' on first side of linedef 19\n"));
	EXPECT_FALSE(Contains(printed, "on first side of linedef 20\n"));
	load.loader->SummarizeMissingTextures(load.missing);
	EXPECT_EQ(capture.Take(), "\034GMissing texture '\034INOSUCH\034G' is used 8 more times\n");
}
