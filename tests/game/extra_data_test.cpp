// ExtraData: line, thing and sector records applied to a binary Doom-format
// map through the loader's readers, missing records, the MAPINFO "loadacs"
// library, and lumps the reader must refuse.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "filesystem/filesystem.h"
#include "simulation/mapscripts/acs/behavior.h"
#include "level/gamedefs/editor_numbers.h"
#include "level/level_locals.h"
#include "level/setup/translation_language.h"
#include "game/flow/level_setup.h"
#include "support/acs_assembler.h"
#include "support/gl_node_support.h"
#include "support/map_load_support.h"
#include "scripting/frontend/actor_world.h"
#include "support/map_fixture.h"
#include "support/print_capture.h"
#include "utility/engine_errors.h"
#include "support/text_search.h"

using namespace testsupport;
using namespace maptest;

namespace
{

constexpr int16_t EDLineType = 270;
constexpr int16_t EDSectorType = 401;
constexpr int16_t EDThingNumber = 5004;
constexpr int DoorOpen = 11;

// Old line types of the fixture's translator: the two ExtraData markers and
// a repeatable use door.
const char* const FixtureTranslator = "270 = 0, Static_Init (tag, 254)\n"
									  "401 = 0, Static_Init (tag, 253)\n"
									  "46 = 3, Door_Open (tag, 16)\n";

// The printed lines without the texture reports of the fixture maps, whose
// textures the tests do not load.
std::string WithoutTextureReports(const std::string& text)
{
	std::string kept;
	size_t start = 0;
	while (start < text.size())
	{
		size_t end = text.find('\n', start);
		end = end == std::string::npos ? text.size() : end + 1;
		const std::string line = text.substr(start, end - start);
		if (!Contains(line, " texture '")) kept += line;
		start = end;
	}
	return kept;
}

class ExtraData : public actortest::ActorWorld
{
protected:
	void SetUp() override
	{
		ActorWorld::SetUp();
		savedNumbers = EditorNumberMap;
		EditorNumberMap.Clear();
		EditorNumberEntry marker;
		marker.Special = SMT_EDThing;
		EditorNumberMap[EDThingNumber] = marker;
		info.EDataName = "EDATA";
	}

	void TearDown() override
	{
		EditorNumberMap = savedNumbers;
		ActorWorld::TearDown();
	}

	// `rooms` rooms in a row; room k's first line asks for line record k + 1.
	MapBuilder Rooms(int rooms)
	{
		MapBuilder map;
		for (int k = 0; k < rooms; k++)
		{
			map.room(int16_t(k * 256), 0, 128, 128);
			map.lines[size_t(k) * 4].type = EDLineType;
			map.lines[size_t(k) * 4].tag = int16_t(k + 1);
		}
		return map;
	}

	void MountMap(const MapBuilder& map, const std::string& edata,
		std::vector<std::pair<std::string, std::vector<uint8_t>>> extra = {})
	{
		WadBuilder wad;
		map.addTo(wad, "MAP01");
		wad.lump("EDATA", edata);
		wad.lump("XLATFIX", FixtureTranslator);
		for (auto& [name, bytes] : extra) wad.lump(name, bytes);
		MountWad(dir, wad.build());
	}

	// The binary readers of MAP01 with the fixture translator.
	std::unique_ptr<Load> Read()
	{
		auto load = std::make_unique<Load>("MAP01");
		load->level->info = &info;
		load->level->Translator = P_LoadTranslator("XLATFIX");
		load->Geometry();
		return load;
	}

	std::string LoadError(const MapBuilder& map, const std::string& edata)
	{
		MountMap(map, edata);
		try
		{
			Read();
		}
		catch (const CRecoverableError& error)
		{
			return error.GetMessage();
		}
		return "no error";
	}

	TempDir dir;
	level_info_t info;
	TMap<int, EditorNumberEntry> savedNumbers;
};

}

TEST_F(ExtraData, LineRecordsAreTranslatedOrKeepTheirOwnActivation)
{
	MountMap(Rooms(3), "linedef { recordnum = 1 special = 46 tag = 0 id = 7 alpha = 0.5 }\n"
					   "linedef { recordnum = 2 special = Door_Open args = { 3, 8 } extflags = \"PLAYER CROSS\" }\n"
					   "linedef { recordnum = 3 special = 46 tag = 4 extflags = \"PLAYER CROSS\" | \"1SONLY\" }\n");
	PrintCapture capture;
	auto load = Read();
	FLevelLocals& level = *load->level;
	EXPECT_EQ(WithoutTextureReports(capture.Text()), "");

	const line_t& translated = level.lines[0];
	EXPECT_EQ(translated.special, DoorOpen);
	EXPECT_EQ(translated.args[0], 7);
	EXPECT_EQ(translated.args[1], 16);
	EXPECT_EQ(translated.activation, 0x2u);
	EXPECT_EQ(translated.flags & 0x898600u, 0x200u);
	EXPECT_EQ(translated.alpha, 0.5);
	EXPECT_TRUE(level.tagManager.LineHasID(0, 7));
	EXPECT_FALSE(level.tagManager.LineHasID(0, 1)) << "the record number is no line id";

	const line_t& named = level.lines[4];
	EXPECT_EQ(named.special, DoorOpen);
	EXPECT_EQ(named.args[0], 3);
	EXPECT_EQ(named.args[1], 8);
	EXPECT_EQ(named.activation, 0x1u);
	EXPECT_EQ(named.alpha, 1.0);

	// The translator decides activation and the repeat and first-side flags.
	const line_t& numbered = level.lines[8];
	EXPECT_EQ(numbered.activation, 0x2u);
	EXPECT_EQ(numbered.flags & 0x898600u, 0x200u);
	EXPECT_EQ(numbered.args[0], 4);
	EXPECT_TRUE(level.tagManager.LineHasID(8, 4));
}

TEST_F(ExtraData, ExtflagsBuildActivationAndLineFlags)
{
	struct Case
	{
		const char* words;
		uint32_t activation;
		uint32_t flags;
	};
	const Case cases[] = {
		{ "\"PLAYER CROSS\"", 0x1, 0 },
		{ "\"MONSTER+PUSH\"", 0, 0 },
		{ "\"IMPACT\"", 0x8, 0 },
		{ "\"USE,MONSTER\"", 0x100, 0 },
		{ "\"PLAYER\tMISSILE USE CROSS\"", 0x23, 0 },
		{ "\"REPEAT\"", 0, 0x200 },
		{ "\"additive\" | \"BLOCKALL zoneboundary\" | \"CLIPMIDTEX\"", 0, 0x400 | 0x8000 | 0x10000 | 0x80000 },
	};
	std::string edata;
	for (size_t i = 0; i < std::size(cases); i++)
	{
		edata += "linedef { recordnum = " + std::to_string(i + 1) + " special = \"Door_Open\" extflags = "
			+ cases[i].words + " }\n";
	}
	MountMap(Rooms(int(std::size(cases))), edata);
	auto load = Read();
	for (size_t i = 0; i < std::size(cases); i++)
	{
		SCOPED_TRACE(cases[i].words);
		const line_t& line = load->level->lines[unsigned(i * 4)];
		EXPECT_EQ(line.activation, cases[i].activation);
		EXPECT_EQ(line.flags & 0x898600u, cases[i].flags);
	}
}

TEST_F(ExtraData, LongArgumentListsKeepTheFirstFive)
{
	MapBuilder map = Rooms(1);
	map.things.push_back(MapThingDef{ 0, 64, 64, 0, 0, EDThingNumber, 1 });
	MountMap(map, "linedef { recordnum = 1 special = \"Door_Open\" args = { 1, 2, 3, 4, 5, 6, 7 } }\n"
				  "mapthing { recordnum = 1 type = 3004 args = { 9 8 7 6 5 4 3 2 } }\n");
	PrintCapture capture;
	auto load = Read();
	const line_t& line = load->level->lines[0];
	const FMapThing& thing = load->loader->MapThingsConverted[0];
	for (int k = 0; k < 5; k++)
	{
		EXPECT_EQ(line.args[k], k + 1);
		EXPECT_EQ(thing.args[k], 9 - k);
	}
	EXPECT_EQ(Count(capture.Text(), "Too many args, only 5 are used"), 2u) << capture.Text();
}

TEST_F(ExtraData, ThingRecordsFillTheThingAndMissingOnesClearItsNumber)
{
	PClassActor* zombie = Derive("EDZombie");
	EditorNumberEntry zombieEntry;
	zombieEntry.Type = zombie;
	EditorNumberMap[3004] = zombieEntry;

	MapBuilder map;
	map.room(0, 0, 128, 128);
	for (uint16_t record : { 1, 2, 3, 9 }) map.things.push_back(MapThingDef{ 0, 64, 64, 0, 90, EDThingNumber, record });
	map.things.push_back(MapThingDef{ 0, 32, 32, 0, 0, 3004, 7 });
	MountMap(map, "mapthing { recordnum = 1 tid = 12 type = 2001 height = 24.5 args = { 1 2 } }\n"
				  "mapthing { recordnum = 2 type = \"Doom:EDZombie\" options = \"NOTDM EASY\" | \"AMBUSH\" }\n"
				  "mapthing { recordnum = 3 type = EDZombie options = \"hard, friend+DORMANT NOTSINGLE NOTCOOP\" }\n");
	PrintCapture capture;
	auto load = Read();
	const TArray<FMapThing>& things = load->loader->MapThingsConverted;
	ASSERT_EQ(things.Size(), 5u);

	EXPECT_EQ(things[0].thingid, 12);
	EXPECT_EQ(things[0].EdNum, 2001);
	EXPECT_EQ(things[0].info, nullptr);
	EXPECT_EQ(things[0].pos.Z, 24.5);
	EXPECT_EQ(things[0].args[0], 1);
	EXPECT_EQ(things[0].args[1], 2);
	EXPECT_EQ(things[0].flags, 0x700u);
	EXPECT_EQ(things[0].SkillFilter, 0);
	EXPECT_EQ(things[0].angle, 90);

	EXPECT_EQ(things[1].EdNum, 3004);
	EXPECT_EQ(things[1].info, EditorNumberMap.CheckKey(3004));
	EXPECT_EQ(things[1].flags, 0x300u | 0x8u);
	EXPECT_EQ(things[1].SkillFilter, 0x3);

	EXPECT_EQ(things[2].EdNum, 3004);
	EXPECT_EQ(things[2].flags, 0x400u | 0x2000u | 0x10u);
	EXPECT_EQ(things[2].SkillFilter, 0x18);

	EXPECT_EQ(things[3].EdNum, 0);
	EXPECT_EQ(WithoutTextureReports(capture.Text()), "EDF Mapthing record 9 not found\n");
	// Things that ask for no record keep their own flags.
	EXPECT_EQ(things[4].EdNum, 3004);
	EXPECT_EQ(things[4].flags, 0x7E0u);
}

TEST_F(ExtraData, WithoutTheLumpEveryRecordIsMissing)
{
	MapBuilder map = Rooms(2);
	map.things.push_back(MapThingDef{ 0, 64, 64, 0, 0, EDThingNumber, 5 });
	for (const char* name : { "", "NOSUCHED" })
	{
		SCOPED_TRACE(name);
		info.EDataName = name;
		MountMap(map, "linedef { recordnum = 1 special = 46 }\n");
		PrintCapture capture;
		auto load = Read();
		EXPECT_EQ(WithoutTextureReports(capture.Text()), "EDF Linedef record 1 not found\nEDF Linedef record 2 not found\n"
								  "EDF Mapthing record 5 not found\n");
		EXPECT_EQ(load->level->lines[0].special, 0);
		EXPECT_EQ(load->level->lines[4].special, 0);
		EXPECT_EQ(load->loader->MapThingsConverted[0].EdNum, 0);
	}
}

TEST_F(ExtraData, SectorRecordsSetDamageLeaksPlanesAndFlags)
{
	MapBuilder map;
	for (int k = 0; k < 4; k++)
	{
		map.room(int16_t(k * 256), 0, 128, 128);
		map.lines[size_t(k) * 4].type = EDSectorType;
		map.lines[size_t(k) * 4].tag = int16_t(k + 1);
	}
	MountMap(map,
		"sector { recordnum = 1 damageflags = \"LEAKYSUIT ENDLEVEL\" damage = 10 damagemask = 32 damagemod = Fire\n"
		"  overlayalpha.floor 128 overlayalpha.ceiling 50% portalflags.floor = \"DISABLED ADDITIVE OVERLAY\"\n"
		"  colormapmid = \"COLORMAP\" }\n"
		"sector { recordnum = 2 damageflags.remove = \"LEAKYSUIT\" flooroffsetx = 8 ceilingangle = 45\n"
		"  overlayalpha.ceiling 255 portalflags.ceiling = \"NORENDER NOPASS BLOCKSOUND USEGLOBALTEX\" }\n"
		"sector { recordnum = 3 flags = \"FRICTION\" flags.add = \"secret\" flags.remove = \"KILLSOUND\"\n"
		"  damageflags.add = \"IGNORESUIT TERRAINHIT\" colormapmid = \"WATERMAP\" colormaptop = \"NOSUCH\" }\n");
	auto load = Read();
	FLevelLocals& level = *load->level;
	level.sectors[0].planes[sector_t::floor].Flags = 0x7C | 0x1;
	level.sectors[0].Flags = 0x780;
	level.sectors[1].leakydamage = 256;
	level.sectors[2].Flags = 0x1 | 0x20 | 0x100;
	level.sectors[3].leakydamage = 256;
	PrintCapture capture;
	load->loader->ProcessEDSectors();
	EXPECT_EQ(capture.Text(), "EDF Sector record 4 not found\n");

	const sector_t& leaky = level.sectors[0];
	EXPECT_EQ(leaky.leakydamage, 5);
	EXPECT_EQ(leaky.Flags, 0x200u);
	EXPECT_EQ(leaky.damageamount, 10);
	EXPECT_EQ(leaky.damageinterval, 32);
	EXPECT_EQ(leaky.damagetype, FName("Fire"));
	EXPECT_EQ(leaky.planes[sector_t::floor].alpha, 128 / 255.);
	EXPECT_EQ(leaky.planes[sector_t::ceiling].alpha, 0.5);
	EXPECT_EQ(leaky.planes[sector_t::floor].Flags, 0x1 | 0x44);
	EXPECT_EQ(leaky.terrainnum[sector_t::floor], -1);

	// Damage flags not given: the sector's suit class stays.
	const sector_t& kept = level.sectors[1];
	EXPECT_EQ(kept.leakydamage, 256);
	EXPECT_EQ(kept.planes[sector_t::floor].xform.xOffs, 8);
	EXPECT_EQ(kept.planes[sector_t::ceiling].xform.Angle, 45);
	EXPECT_EQ(kept.planes[sector_t::ceiling].alpha, 1.0);
	EXPECT_EQ(kept.planes[sector_t::ceiling].Flags, 0x8 | 0x10 | 0x20);

	const sector_t& flagged = level.sectors[2];
	EXPECT_EQ(flagged.Flags, 0x10u | 0xC0000000u | 0x100u | 0x80u);
	EXPECT_EQ(flagged.leakydamage, 256) << "ignoring the suit is class 2";
	// The water colour map's blend keeps only its alpha byte; the plain
	// colour map sets no colour at all.
	EXPECT_EQ(flagged.Colormap.LightColor, 0x80000000u);
	EXPECT_EQ(flagged.Colormap.Desaturation, 0);
	EXPECT_EQ(leaky.Colormap.LightColor, 0xFFFFFFu);

	// Each marker line gives up its special once its sector has the record.
	for (int k = 0; k < 4; k++) EXPECT_EQ(level.lines[unsigned(k * 4)].special, 0) << k;
	// Lines never take a sector record number as their id.
	EXPECT_FALSE(level.tagManager.LineHasID(0, 1));
}

TEST_F(ExtraData, LoadacsNamesOneMoreModule)
{
	const std::vector<uint8_t> module = testsupport::AcsAssembler(testsupport::AcsAssembler::Header::Old).Build();
	for (const char* name : { "MYLIB", "NOLIB", "" })
	{
		SCOPED_TRACE(name);
		MountMap(Rooms(1), "", { { "MYLIB", module } });
		Load load("MAP01");
		info.AcsName = name;
		load.level->info = &info;
		load.loader->LoadMapinfoACSLump();
		const bool found = std::string(name) == "MYLIB";
		ASSERT_EQ(load.level->Behaviors.Count(), found ? 1u : 0u);
		if (!found) continue;
		const FBehavior* loaded = load.level->Behaviors.GetModule(0);
		EXPECT_EQ(loaded->GetLumpNum(), fileSystem.CheckNumForName("MYLIB"));
		EXPECT_STREQ(loaded->GetModuleName(), "MYLIB");
		EXPECT_EQ(loaded->GetDataSize(), int(module.size()));
	}
}

TEST_F(ExtraData, MalformedLumpsAreScriptErrorsNamingLumpAndLine)
{
	struct Case
	{
		const char* edata;
		const char* message;
		const char* line;
	};
	const Case cases[] = {
		{ "linedef { recordnum = 1 }\nthing { }\n", "Unknown keyword 'thing'", "line 2" },
		{ "linedef { recordnum = 1\n extflags = \"PLAYER WALK\" }\n", "Unknown option 'WALK'", "line 2" },
		{ "mapthing { options = \"EASY\" | \"SOMETIMES\" }\n", "Unknown option 'SOMETIMES'", "line 1" },
		{ "sector { flags = \"SECRET\" }\nsector { damageflags = \"DROWN\" }", "Unknown option 'DROWN'", "line 2" },
		{ "linedef { recordnum = 1\n special = 46\n", "Missing string (unexpected end of file)", "line 2" },
		{ "linedef { colour = 5 }\n", "Unknown property 'colour'", "line 1" },
		{ "\n\nmapthing { type = \"NoSuchActor\" }\n", "Unknown type 'NoSuchActor'", "line 3" },
		{ "sector { portalflags.wall = \"DISABLED\" }\n", "Unknown portal type 'wall'", "line 1" },
		{ "sector { flags.bogus = \"SECRET\" }\n", "Invalid property  'flags.bogus'", "line 1" },
		{ "sector { damageflags.more = \"ENDLEVEL\" }\n", "Invalid property  'flags.more'", "line 1" },
		{ "sector { overlayalpha.floor = 5 }\n", "", "line 1" },
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.edata);
		MapBuilder map = Rooms(1);
		map.things.push_back(MapThingDef{ 0, 64, 64, 0, 0, EDThingNumber, 1 });
		const std::string message = LoadError(map, c.edata);
		EXPECT_TRUE(Contains(message, "EDATA\" " + std::string(c.line) + ":")) << message;
		EXPECT_TRUE(Contains(message, c.message)) << message;
	}
}

TEST_F(ExtraData, BadLumpEndsTheWholeLoadAndTheNextOneSucceeds)
{
	gltest::CacheHome home;
	FLevelLocals level;
	FLevelLocals* saved = ::Level;
	::Level = &level;
	level.info = &info;
	level.MapName = "MAP01";
	info.Translator = "XLATFIX";
	MapBuilder map = Rooms(2);
	map.things.push_back(MapThingDef{ 0, 64, 64, 0, 0, EDThingNumber, 1 });

	MountMap(map, "mapthing { recordnum = 1 type = 2001 }\nlinedef { recordnum = 1 special = Door_Open\n");
	EXPECT_THROW(P_SetupLevel(&level, 0, true), CRecoverableError);

	MountMap(map, "mapthing { recordnum = 1 type = 2001 tid = 3 }\nlinedef { recordnum = 1 special = Door_Open }\n");
	PrintCapture capture;
	P_SetupLevel(&level, 0, true);
	EXPECT_EQ(level.lines[0].special, DoorOpen);
	EXPECT_TRUE(Contains(capture.Text(), "EDF Linedef record 2 not found\n")) << capture.Text();
	EXPECT_EQ(level.lines[4].special, 0);
	level.ClearLevelData(true);
	::Level = saved;
}
