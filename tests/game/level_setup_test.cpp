// Level set-up as a whole: what it leaves behind in the level and the layers
// around it,
// freedoom maps loaded end to end, the map-format flags, missing maps and
// textures, the node decision, tear-down after a failed load, and the
// geometry commands.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "console/cvars.h"
#include "console/dispatch.h"
#include "console/game_state.h"
#include "level/level_locals.h"
#include "level/mapload/map_data.h"
#include "level/mapload/map_loader.h"
#include "level/gamedefs/editor_numbers.h"
#include "level/gamedefs/game_info.h"
#include "level/setup/translation_language.h"
#include "pawn_runtime.h"
#include "hud/status_bar.h"
#include "level/events.h"
#include "game/flow/level_setup.h"
#include "world/player.h"
#include "support/acs_assembler.h"
#include "support/gl_node_support.h"
#include "support/map_load_support.h"
#include "support/fixtures.h"
#include "support/map_fixture.h"
#include "support/print_capture.h"
#include "textures/textures.h"
#include "utility/arguments.h"
#include "utility/engine_errors.h"
#include "utility/printf.h"
#include "support/text_search.h"
#include "console/printf.h"
#include "level/level_object.h"
#include "level/nodes/node_cache.h"

using namespace testsupport;
using namespace maptest;

namespace
{

// The primary level, the command line and the node cache folder of one
// test, all put back afterwards.
class LevelSetup : public ::testing::Test
{
protected:
	void SetUp() override
	{
		savedLevel = ::Level;
		::Level = &level;
		savedArgs = Args;
		Args = &args;
	}

	void TearDown() override
	{
		level.ClearLevelData(true);
		::Level = savedLevel;
		Args = savedArgs;
		gennodes = false;
	}

	void Setup(const char* mapname)
	{
		level.MapName = mapname;
		P_SetupLevel(&level, 0, true);
	}

	void EnableLightmaps()
	{
		const char* argv[] = { "velmor", "-enablelightmaps" };
		args.SetArgs(2, argv);
	}

	gltest::CacheHome home;
	FLevelLocals level;
	FArgs args;
	FLevelLocals* savedLevel = nullptr;
	FArgs* savedArgs = nullptr;
};

bool MountFreedoom2()
{
	return std::filesystem::exists(FreedoomWad("freedoom2.wad")) && Mount({ FreedoomWad("freedoom2.wad").string() });
}

}

TEST_F(LevelSetup, Freedoom2Map01TwiceGivesTheSameLevelInTheOrderOfTheSequence)
{
	if (!MountFreedoom2()) GTEST_SKIP() << "freedoom2.wad is not installed";
	level.flags |= 0x1000000;
	Setup("MAP01");
	uint8_t firstChecksum[16];
	memcpy(firstChecksum, level.md5, 16);
	const int firstLump = level.lumpnum;
	const unsigned sectors = level.sectors.Size();
	EXPECT_GT(level.lines.Size(), 0u);
	EXPECT_GT(level.subsectors.Size(), 0u);
	EXPECT_GT(level.gamenodes.Size(), 0u);
	EXPECT_NE(level.headgamenode, nullptr);
	EXPECT_EQ(level.maptype, MAPTYPE_DOOM);
	// Sectors of several unconnected parts have a section for each.
	EXPECT_GE(level.sections.Size(), sectors);
	for (const subsector_t& sub : level.subsectors)
		ASSERT_EQ(static_cast<FSection*>(sub.section)->sector, sub.render_sector) << sub.subsectornum;
	EXPECT_TRUE(level.flags3 & LEVEL3_LIGHTCREATED);

	// The records the level restores from are copied once it is loaded.
	EXPECT_EQ(level.loadsectors.Size(), sectors);
	EXPECT_EQ(level.loadlines.Size(), level.lines.Size());
	EXPECT_EQ(level.loadsides.Size(), level.sides.Size());

	Setup("MAP01");
	EXPECT_EQ(memcmp(firstChecksum, level.md5, 16), 0);
	EXPECT_EQ(level.lumpnum, firstLump);
	EXPECT_EQ(level.sectors.Size(), sectors);
	EXPECT_EQ(level.loadsectors.Size(), sectors);
}

TEST_F(LevelSetup, EveryFreedoom2MapSetsUp)
{
	if (!MountFreedoom2()) GTEST_SKIP() << "freedoom2.wad is not installed";
	for (int i = 1; i <= 32; i++)
	{
		char name[8];
		snprintf(name, sizeof(name), "MAP%02d", i);
		try
		{
			Setup(name);
		}
		catch (const CRecoverableError& error)
		{
			ADD_FAILURE() << name << ": " << error.GetMessage();
			continue;
		}
		EXPECT_GT(level.sectors.Size(), 0u) << name;
		EXPECT_GT(level.subsectors.Size(), 0u) << name;
		EXPECT_TRUE(level.blockmap.isValid()) << name;
	}
}

TEST_F(LevelSetup, MissingMapRaisesAfterTheOldMapWasFreed)
{
	if (!MountFreedoom2()) GTEST_SKIP() << "freedoom2.wad is not installed";
	Setup("MAP01");
	ASSERT_GT(level.sectors.Size(), 0u);
	try
	{
		Setup("NOPE");
		FAIL() << "no error";
	}
	catch (const CRecoverableError& error)
	{
		EXPECT_STREQ(error.GetMessage(), "Unable to open map 'NOPE'\n");
	}
	EXPECT_EQ(level.sectors.Size(), 0u);
	EXPECT_EQ(level.lines.Size(), 0u);
	EXPECT_EQ(level.sides.Size(), 0u);
	EXPECT_EQ(level.vertexes.Size(), 0u);
	EXPECT_EQ(level.segs.Size(), 0u);
	EXPECT_EQ(level.subsectors.Size(), 0u);
	EXPECT_EQ(level.nodes.Size(), 0u);
	EXPECT_EQ(level.gamenodes.Size(), 0u);
	EXPECT_FALSE(level.blockmap.isValid());
	EXPECT_EQ(level.loadsectors.Size(), 0u);
	EXPECT_EQ(level.sections.Size(), 0u);
	EXPECT_EQ(level.headgamenode, nullptr);
	// The portal tables start over: the default sky and the forced plain sky,
	// and a single unset displacement.
	ASSERT_EQ(level.sectorPortals.Size(), 2u);
	for (const FSectorPortal& portal : level.sectorPortals)
	{
		EXPECT_EQ(portal.mType, PORTS_SKYVIEWPOINT);
		EXPECT_EQ(portal.mFlags, PORTSF_SKYFLATONLY);
	}
	ASSERT_EQ(level.portalOffsets.groupCount, 1);
	EXPECT_FALSE(level.portalOffsets.entries[0].valid);
}

TEST_F(LevelSetup, GennodesBuildsEvenValidNodesAndReportsTheTime)
{
	if (!MountFreedoom2()) GTEST_SKIP() << "freedoom2.wad is not installed";
	const int savedDeveloper = developer;
	const int savedLevel = DeveloperLevel;
	developer = 3;
	DeveloperLevel = 3;
	gennodes = true;
	PrintCapture capture;
	Setup("MAP01");
	developer = savedDeveloper;
	DeveloperLevel = savedLevel;
	EXPECT_TRUE(Contains(capture.Text(), "BSP generation took ")) << capture.Text();
	EXPECT_TRUE(Contains(capture.Text(), std::to_string(level.segs.Size()) + " segs)\n"));
	// A built BSP is already a render BSP: no game BSP is split off.
	EXPECT_EQ(level.gamenodes.Size(), 0u);
}

TEST_F(LevelSetup, MissingTextureIsSummarisedAfterTwentyReports)
{
	TempDir dir;
	MapBuilder map;
	for (int i = 0; i < 7; i++) map.room(int16_t(i * 256), 0, 128, 128);
	for (size_t i = 0; i < map.sides.size() && i < 25; i++) map.sides[i].middle = "NOTEX";
	MountWad(dir, map.wad("MAP01"));
	PrintCapture capture;
	Setup("MAP01");
	const std::string printed = capture.Text();
	size_t reports = 0;
	for (size_t at = printed.find("Unknown middle texture '\034INOTEX"); at != std::string::npos;
		 at = printed.find("Unknown middle texture '\034INOTEX", at + 1))
	{
		reports++;
	}
	EXPECT_EQ(reports, 20u);
	EXPECT_TRUE(Contains(printed, "\x1cGMissing texture '\x1cINOTEX\x1cG' is used 5 more times\n")) << printed;
}

TEST_F(LevelSetup, FormatFlagsFollowTheMapFormat)
{
	struct Case
	{
		MapBuilder::Format format;
		uint32_t flags2;
		uint32_t expected;
	};
	const Case cases[] = {
		{ MapBuilder::Doom, LEVEL2_LAXMONSTERACTIVATION, LEVEL2_DUMMYSWITCHES },
		{ MapBuilder::Doom, LEVEL2_LAXMONSTERACTIVATION | LEVEL2_LAXACTIVATIONMAPINFO,
			LEVEL2_LAXMONSTERACTIVATION | LEVEL2_LAXACTIVATIONMAPINFO | LEVEL2_DUMMYSWITCHES },
		{ MapBuilder::Hexen, LEVEL2_LAXMONSTERACTIVATION, LEVEL2_LAXMONSTERACTIVATION },
		{ MapBuilder::Hexen, LEVEL2_LAXMONSTERACTIVATION | LEVEL2_LAXACTIVATIONMAPINFO,
			LEVEL2_LAXMONSTERACTIVATION | LEVEL2_LAXACTIVATIONMAPINFO },
	};
	for (const Case& c : cases)
	{
		TempDir dir;
		MapBuilder map(c.format);
		map.room(0, 0, 256, 256);
		MountWad(dir, map.wad("MAP01"));
		level.flags2 = c.flags2;
		Setup("MAP01");
		EXPECT_EQ(level.flags2, c.expected) << int(c.format) << " " << c.flags2;
		EXPECT_EQ(level.maptype, c.format == MapBuilder::Hexen ? MAPTYPE_HEXEN : MAPTYPE_DOOM);
	}
}

TEST_F(LevelSetup, BehaviorThatIsNoModuleOrDoesNotLinkLeavesNoScripts)
{
	using testsupport::AcsAssembler;
	AcsAssembler unresolved(AcsAssembler::Header::Enhanced);
	unresolved.FunctionAt(0, 0, false, 0, 0);
	unresolved.Chunk("FNAM", AcsAssembler::NameList({ "Missing" }));
	struct Case
	{
		std::vector<uint8_t> behavior;
		const char* message;
		unsigned modules;
	};
	const Case cases[] = {
		{ AcsAssembler(AcsAssembler::Header::Old).Build(), nullptr, 1 },
		{ AcsAssembler(AcsAssembler::Header::Enhanced).Build(), nullptr, 1 },
		{ std::vector<uint8_t>(32, 'J'), "BEHAVIOR: invalid ACS module\n", 0 },
		{ { 'A', 'C', 'S', 0, 8, 0, 0, 0 }, "BEHAVIOR: invalid ACS module\n", 0 },
		{ unresolved.Build(), "ACS scripts unloaded.\n", 0 },
	};
	for (const Case& c : cases)
	{
		TempDir dir;
		MapBuilder map(MapBuilder::Hexen);
		map.room(0, 0, 256, 256);
		MountWad(dir, map.wad("MAP01", { { "BEHAVIOR", c.behavior } }));
		PrintCapture capture;
		Setup("MAP01");
		if (c.message != nullptr)
		{
			EXPECT_TRUE(Contains(capture.Text(), c.message)) << capture.Text();
		}
		else EXPECT_FALSE(Contains(capture.Text(), "ACS")) << capture.Text();
		EXPECT_EQ(level.Behaviors.Count(), c.modules);
	}
}

TEST_F(LevelSetup, EmptyNodeLumpsAreBuiltAndLoadNoLightmap)
{
	EnableLightmaps();
	TempDir dir;
	MapBuilder map;
	map.room(0, 0, 256, 256);
	LightmapBuilder lightmap;
	lightmap.surfaces = { { 1, 0 } };
	WadBuilder wad;
	wad.marker("MAP01")
		.lump("THINGS", map.thingsLump())
		.lump("LINEDEFS", map.linedefsLump())
		.lump("SIDEDEFS", map.sidedefsLump())
		.lump("VERTEXES", map.vertexesLump())
		.lump("SEGS", std::vector<uint8_t>{})
		.lump("SSECTORS", std::vector<uint8_t>{})
		.lump("NODES", std::vector<uint8_t>{})
		.lump("SECTORS", map.sectorsLump())
		.lump("LIGHTMAP", lightmap.lump());
	MountWad(dir, wad.build());
	PrintCapture capture;
	Setup("MAP01");
	EXPECT_GT(level.subsectors.Size(), 0u);
	EXPECT_GT(level.segs.Size(), 0u);
	EXPECT_EQ(level.lightmaps.LMSurfaces.Size(), 0u);
	EXPECT_EQ(level.lightmaps.LMTextureCount, 0u);
	EXPECT_FALSE(Contains(capture.Text(), "Lightmaps are an experimental feature"));
}

TEST_F(LevelSetup, LoadedSegOfASameSectorLineTakesTheSideItRunsAlong)
{
	TempDir dir;
	MapBuilder map;
	const int sector = map.room(0, 0, 256, 256);
	const int a = map.vertex(64, 128), b = map.vertex(192, 128);
	const int front = map.side({ 0, 0, "-", "-", "-", int16_t(sector) });
	const int back = map.side({ 0, 0, "-", "-", "-", int16_t(sector) });
	const int line = map.line({ uint16_t(a), uint16_t(b), ML_TWOSIDED, 0, 0, 0, {}, uint16_t(front), uint16_t(back) });
	MountWad(dir, map.wad("MAP01"));
	Load load("MAP01");
	ASSERT_NE(load.map, nullptr);
	load.Geometry();
	FLevelLocals& lv = *load.level;
	line_t* inner = &lv.lines[unsigned(line)];
	ASSERT_EQ(inner->frontsector, inner->backsector);
	// Segs as a stored BSP could give them: both on the front side, one
	// running with the line and one against it.
	lv.segs.Resize(3);
	lv.segs[0] = seg_t();
	lv.segs[0].v1 = inner->v1;
	lv.segs[0].v2 = inner->v2;
	lv.segs[1] = seg_t();
	lv.segs[1].v1 = inner->v2;
	lv.segs[1].v2 = inner->v1;
	lv.segs[2] = seg_t();
	lv.segs[2].v1 = lv.lines[0].v1;
	lv.segs[2].v2 = lv.lines[0].v2;
	lv.segs[2].linedef = &lv.lines[0];
	lv.segs[2].sidedef = lv.lines[0].sidedef[0];
	lv.segs[2].frontsector = lv.lines[0].frontsector;
	for (int i = 0; i < 2; i++)
	{
		lv.segs[i].linedef = inner;
		lv.segs[i].sidedef = inner->sidedef[0];
		lv.segs[i].frontsector = lv.segs[i].backsector = inner->frontsector;
	}
	load.loader->RepairSameSectorSegs();
	EXPECT_EQ(lv.segs[0].sidedef, inner->sidedef[0]);
	EXPECT_EQ(lv.segs[1].sidedef, inner->sidedef[1]);
	EXPECT_EQ(lv.segs[2].sidedef, lv.lines[0].sidedef[0]);
}

TEST_F(LevelSetup, FailedLoadLeavesNothingBehindAndTheNextSucceeds)
{
	TempDir dir;
	MapBuilder good;
	good.room(0, 0, 256, 256);
	MapBuilder bad;
	bad.room(0, 0, 256, 256);
	// A line naming a vertex the map does not have.
	bad.lines[0].v2 = 999;
	WadBuilder wad;
	good.addTo(wad, "MAP01");
	bad.addTo(wad, "MAP02");
	MountWad(dir, wad.build());
	level.MapName = "MAP02";
	EXPECT_THROW(P_SetupLevel(&level, 0, true), CRecoverableError);
	Setup("MAP01");
	EXPECT_EQ(level.lines.Size(), 4u);
	EXPECT_GT(level.subsectors.Size(), 0u);
}

TEST_F(LevelSetup, DumpgeometryListsSectorsSubsectorsAndSegs)
{
	TempDir dir;
	MapBuilder map;
	map.chain(2);
	MountWad(dir, map.wad("MAP01"));
	Setup("MAP01");
	for (sector_t& sec : level.sectors) sec.subsectors.Clear();
	for (subsector_t& sub : level.subsectors)
	{
		if (sub.render_sector != nullptr) sub.render_sector->subsectors.Push(&sub);
	}
	PrintCapture capture;
	FConsoleCommand* command = FConsoleCommand::FindByName("dumpgeometry");
	ASSERT_NE(command, nullptr);
	FCommandLine argv("dumpgeometry");
	command->Run(argv, 0);
	const std::string printed = capture.Text();
	EXPECT_EQ(printed.rfind("Geometry for MAP01\n", 0), 0u) << printed;
	EXPECT_TRUE(Contains(printed, "Sector 0\n"));
	EXPECT_TRUE(Contains(printed, "Sector 1\n"));
	EXPECT_TRUE(Contains(printed, "    Subsector 0 - real sector = "));
	EXPECT_TRUE(Contains(printed, " - seg 0, "));
	EXPECT_TRUE(Contains(printed, ", back sector = "));
	// Everything after the title goes to the log only.
	ASSERT_GT(capture.levels.size(), 1u);
	for (size_t i = 1; i < capture.levels.size(); i++) EXPECT_EQ(capture.levels[i] & PRINT_TYPES, PRINT_LOG);
}

TEST_F(LevelSetup, ForcewaterChangesHeightSectorsOnlyInALevel)
{
	TempDir dir;
	MapBuilder map;
	map.chain(3);
	MountWad(dir, map.wad("MAP01"));
	Setup("MAP01");
	ASSERT_EQ(level.sectors.Size(), 3u);
	level.sectors[0].heightsec = &level.sectors[1];
	level.sectors[2].heightsec = &level.sectors[1];
	level.sectors[2].MoreFlags |= SECMF_IGNOREHEIGHTSEC;
	const gamestate_t savedState = gamestate;
	FBaseCVar::EnableCallbacks();

	gamestate = GS_STARTUP;
	forcewater = true;
	EXPECT_FALSE(level.sectors[1].MoreFlags & SECMF_FORCEDUNDERWATER);

	gamestate = GS_LEVEL;
	forcewater = false;
	forcewater = true;
	EXPECT_TRUE(level.sectors[1].MoreFlags & SECMF_FORCEDUNDERWATER);
	forcewater = false;
	EXPECT_FALSE(level.sectors[1].MoreFlags & SECMF_FORCEDUNDERWATER);

	// A height sector that is underwater itself is left alone.
	level.sectors[1].MoreFlags |= SECMF_UNDERWATER;
	forcewater = true;
	EXPECT_FALSE(level.sectors[1].MoreFlags & SECMF_FORCEDUNDERWATER);
	forcewater = false;
	gamestate = savedState;
}

TEST_F(LevelSetup, InitAndShutdownRunTheirCallsInOrder)
{
	// P_Init's steps need the engine archive; the program's start-up runs
	// them. The shut-down frees the level and the status bar.
	TempDir dir;
	MapBuilder map;
	map.room(0, 0, 256, 256);
	MountWad(dir, map.wad("MAP01"));
	Setup("MAP01");
	ASSERT_GT(level.sectors.Size(), 0u);
	P_Shutdown();
	EXPECT_EQ(level.sectors.Size(), 0u) << "the level is freed";
	EXPECT_EQ(level.automap, nullptr);
	EXPECT_EQ(StatusBar, nullptr);
	EXPECT_EQ(staticEventManager.FirstEventHandler, nullptr);
}

namespace
{

}

TEST_F(LevelSetup, PlayersArePlacedByStartRuleAfterTheLoad)
{
	TempDir dir;
	MapBuilder map;
	map.room(0, 0, 256, 256);
	// Player 3's start: the map load spawns nobody there (player 3 is not
	// in the game), so a pawn on it was placed by the start rule for
	// player 2, who has no start of its own.
	MapThingDef start;
	start.x = 64;
	start.y = 96;
	start.angle = 90;
	start.type = 3;
	map.thing(start);
	MountWad(dir, map.wad("MAP01"));
	// No player classes are defined: the player keeps a class of its own,
	// which the pick leaves alone.
	PClassActor* pawnClass = gametest::StartPawnRuntime();
	players[1].cls = pawnClass;
	const TMap<int, EditorNumberEntry> savedNumbers = EditorNumberMap;
	EditorNumberEntry playerThree;
	playerThree.Special = SMT_Player1Start + 2;
	EditorNumberMap[3] = playerThree;
	struct Case
	{
		const char* what;
		uint32_t flags2;
		bool newGame;
		int playerstate;
		bool placed;
		bool weaponFullyUp;
	};
	const Case cases[] = {
		{ "entering player of a new game", 0, true, PST_ENTER, true, false },
		{ "living player of a new game", 0, true, PST_LIVE, false, false },
		{ "entering player, no new game", 0, false, PST_ENTER, false, false },
		{ "random starts", 0x1, false, PST_LIVE, true, false },
		{ "random starts with raised weapon", 0x1 | 0x80, false, PST_LIVE, true, true },
	};
	for (const Case& c : cases)
	{
		playeringame[1] = true;
		players[1].playerstate = c.playerstate;
		players[1].ReadyWeapon = nullptr;
		players[1].PendingWeapon = nullptr;
		players[1].attackdown = false;
		level.flags2 = c.flags2;
		level.MapName = "MAP01";
		P_SetupLevel(&level, 0, c.newGame);
		const AActor* pawn = players[1].mo;
		if (!c.placed)
		{
			EXPECT_EQ(pawn, nullptr) << c.what;
			continue;
		}
		if (pawn == nullptr)
		{
			ADD_FAILURE() << "no pawn: " << c.what;
			continue;
		}
		EXPECT_EQ(pawn->player, &players[1]) << c.what;
		EXPECT_EQ(pawn->pos.X, 64) << c.what;
		EXPECT_EQ(pawn->pos.Y, 96) << c.what;
		EXPECT_EQ(pawn->Angles.Yaw.Degrees(), 90) << c.what;
		EXPECT_EQ(players[1].playerstate, PST_LIVE) << c.what;
		// Only an entering player's record is started anew (buttons held
		// until first released); a living one keeps its own.
		EXPECT_EQ(players[1].attackdown, c.playerstate == PST_ENTER) << c.what;
		// A raised weapon leaves no switch pending; otherwise the ready
		// weapon (none here) is brought up.
		EXPECT_EQ(players[1].PendingWeapon, c.weaponFullyUp ? WP_NOCHANGE : nullptr) << c.what;
	}
	// The map goes while the runtime is up: its objects are freed with it.
	level.ClearLevelData(true);
	P_FreeLevelData(true);
	playeringame[1] = false;
	players[1].mo = nullptr;
	players[1].cls = nullptr;
	players[1].playerstate = PST_LIVE;
	EditorNumberMap = savedNumbers;
	// The runtime stops with the level out of the collector's roots, as the
	// actor fixtures stop it.
	::Level = savedLevel;
	gametest::StopPawnRuntime();
	::Level = &level;
}

TEST_F(LevelSetup, ListmapsectionsNamesTheFirstSubsectorOfEachSection)
{
	TempDir dir;
	MapBuilder map;
	map.chain(2);
	MountWad(dir, map.wad("MAP01"));
	Setup("MAP01");
	for (subsector_t& sub : level.subsectors) sub.mapsection = 0;
	subsector_t* last = &level.subsectors.Last();
	last->mapsection = 1;
	PrintCapture capture;
	FConsoleCommand* command = FConsoleCommand::FindByName("listmapsections");
	ASSERT_NE(command, nullptr);
	FCommandLine argv("listmapsections");
	command->Run(argv, 0);
	const seg_t* first = level.subsectors[0].firstline;
	const seg_t* lastFirst = last->firstline;
	auto lineOf = [](const seg_t* seg) { return seg->linedef != nullptr ? seg->linedef->Index() : -1; };
	EXPECT_EQ(capture.Text(), "Map sections for MAP01:\n"
		"Mapsection 0, sector " + std::to_string(level.subsectors[0].render_sector->sectornum) + ", line "
		+ std::to_string(lineOf(first)) + "\n"
		"Mapsection 1, sector " + std::to_string(last->render_sector->sectornum) + ", line "
		+ std::to_string(lineOf(lastFirst)) + "\n");
}

// One sector in two rooms apart: two map sections, and a render section in
// each that carries its own, as the subsectors it is made of.
TEST_F(LevelSetup, RenderSectionsCarryTheMapSectionsOfTheirSubsectors)
{
	TempDir dir;
	MapBuilder map;
	map.room(0, 0, 128, 128);
	const size_t firstSide = map.sides.size();
	map.room(512, 0, 128, 128);
	map.sectors.pop_back();
	for (size_t i = firstSide; i < map.sides.size(); i++) map.sides[i].sector = 0;
	MountWad(dir, map.wad("MAP01"));
	Setup("MAP01");
	ASSERT_EQ(level.sectors.Size(), 1u);
	EXPECT_EQ(level.NumMapSections, 2);
	ASSERT_EQ(level.sections.Size(), 2u);
	std::set<int> seen;
	for (unsigned i = 0; i < level.sections.Size(); i++)
	{
		const FSection& section = level.sections[i];
		seen.insert(section.mapsection);
		for (const subsector_t* sub : section.subsectors) EXPECT_EQ(sub->mapsection, section.mapsection) << i;
	}
	EXPECT_EQ(seen, (std::set<int>{ 1, 2 }));
}

TEST_F(LevelSetup, PrecacheWeighsPlanesWallsAndSkies)
{
	TexMan.Init();
	auto add = [](const char* name, ETextureType use) {
		return TexMan.AddGameTexture(std::make_unique<FGameTexture>(name, use)).GetIndex();
	};
	const int floorFlat = add("PREFLR", ETextureType::Flat);
	const int ceilingFlat = add("PRECEIL", ETextureType::Flat);
	const int top = add("PRETOP", ETextureType::Wall);
	const int bottom = add("PREBOT", ETextureType::Wall);
	const int otherTop = add("PRETOP2", ETextureType::Wall);
	const int middle = add("PREMID", ETextureType::Wall);
	const int sky = add("PRESKY", ETextureType::Wall);
	const int unused = add("PREUNUSED", ETextureType::Wall);

	TempDir dir;
	MapBuilder map(MapBuilder::Hexen);
	MapSectorDef sector;
	sector.floorTexture = "PREFLR";
	sector.ceilingTexture = "PRECEIL";
	map.room(0, 0, 256, 256, sector);
	// The front side of a Static_Init line with 255 keeps its upper and
	// lower textures ready above all others.
	map.lines[0].special = 190;
	map.lines[0].args[1] = 255;
	map.sides[0].top = "PRETOP";
	map.sides[0].bottom = "PREBOT";
	map.sides[1].top = "PRETOP2";
	map.sides[2].middle = "PREMID";
	MountWad(dir, map.wad("MAP01"));
	level.skytexture1 = FTextureID(sky);
	Setup("MAP01");
	TArray<PClass*> classes;
	const TArray<uint8_t> PrecacheHits = P_PrecacheHits(&level, classes);

	ASSERT_EQ(PrecacheHits.Size(), unsigned(TexMan.NumTextures()));
	EXPECT_EQ(PrecacheHits[unsigned(floorFlat)], 2);
	EXPECT_EQ(PrecacheHits[unsigned(ceilingFlat)], 2);
	EXPECT_EQ(PrecacheHits[unsigned(top)], 5);
	EXPECT_EQ(PrecacheHits[unsigned(bottom)], 5);
	EXPECT_EQ(PrecacheHits[unsigned(otherTop)], 1);
	EXPECT_EQ(PrecacheHits[unsigned(middle)], 1);
	EXPECT_EQ(PrecacheHits[unsigned(sky)], 4);
	EXPECT_EQ(PrecacheHits[unsigned(unused)], 0);
	TexMan.Init();
}

TEST_F(LevelSetup, DoomMapTranslatorComesFromMapinfoThenTheCommandLineThenTheGame)
{
	TempDir dir;
	MapBuilder map;
	map.room(0, 0, 256, 256);
	WadBuilder wad;
	map.addTo(wad, "MAP01");
	for (const char* name : { "INFOXLAT", "ARGXLAT", "GAMEXLAT" }) wad.lump(name, std::string("\n"));
	MountWad(dir, wad.build());
	level_info_t info;
	const FString savedGameTranslator = gameinfo.translator;
	gameinfo.translator = "GAMEXLAT";
	const char* argv[] = { "velmor", "-xlat", "ARGXLAT" };
	struct Case
	{
		bool mapinfo;
		bool option;
		const char* expected;
	};
	for (const Case& c : { Case{ true, true, "INFOXLAT" }, Case{ false, true, "ARGXLAT" }, Case{ false, false, "GAMEXLAT" } })
	{
		info.Translator = c.mapinfo ? "INFOXLAT" : "";
		level.info = &info;
		args.SetArgs(c.option ? 3 : 1, argv);
		Setup("MAP01");
		EXPECT_EQ(level.Translator, P_LoadTranslator(c.expected)) << c.expected;
	}
	level.info = nullptr;
	gameinfo.translator = savedGameTranslator;
}

TEST_F(LevelSetup, HexenTextMapLoadsWholeAndGetsNodesBuilt)
{
	TempDir dir;
	TextMapBuilder text("Hexen");
	const int16_t corners[4][2] = { { 0, 0 }, { 0, 256 }, { 256, 256 }, { 256, 0 } };
	for (const auto& corner : corners)
	{
		text.block("vertex", { { "x", std::to_string(corner[0]) + ".0" }, { "y", std::to_string(corner[1]) + ".0" } });
	}
	text.block("sector", { { "heightceiling", "128" }, { "texturefloor", "\"FLAT\"" }, { "textureceiling", "\"FLAT\"" },
							 { "special", "1" }, { "id", "5" } });
	for (int i = 0; i < 4; i++)
	{
		text.block("sidedef", { { "sector", "0" }, { "texturemiddle", "\"WALL\"" } });
		text.block("linedef", { { "v1", std::to_string(i) }, { "v2", std::to_string((i + 1) % 4) },
								  { "sidefront", std::to_string(i) }, { "blocking", "true" }, { "special", "80" },
								  { "arg0", "3" }, { "playeruse", "true" } });
	}
	text.block("thing", { { "x", "64.0" }, { "y", "64.0" }, { "type", "1" }, { "single", "true" }, { "special", "80" },
							{ "arg0", "2" } });
	WadBuilder wad;
	addTextMap(wad, "MAP01", text.build());
	MountWad(dir, wad.build());
	Setup("MAP01");
	EXPECT_EQ(level.maptype, MAPTYPE_UDMF);
	ASSERT_EQ(level.lines.Size(), 4u);
	EXPECT_EQ(level.sectors.Size(), 1u);
	EXPECT_EQ(level.lines[0].special, 80);
	EXPECT_EQ(level.lines[0].args[0], 3);
	EXPECT_EQ(level.lines[0].activation, 0x2u);
	EXPECT_EQ(level.lines[0].frontsector, &level.sectors[0]);
	EXPECT_EQ(level.sectors[0].special, 1);
	EXPECT_TRUE(level.tagManager.SectorHasTag(0, 5));
	EXPECT_GT(level.subsectors.Size(), 0u);
	// The map brings no nodes, so these come from the node builder.
	EXPECT_GT(level.segs.Size(), 0u);
}
