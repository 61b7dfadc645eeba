// The FraggleScript header of a map (its sections, level-info keys, the air
// supply rule and the line-type exchange) and the emulated console commands.

#include "fragglescript_world.h"

#include <random>

#include "console/command_line.h"
#include "console/dispatch.h"
#include "console/game_state.h"
#include "level/gamedefs/game_info.h"
#include "level/mapinfo/level_info.h"
#include "level/mapinfo/skills.h"
#include "level/mapload/map_data.h"
#include "level/setup/line_translator.h"
#include "simulation/mapscripts/fragglescript/builtins.h"
#include "support/fixtures.h"
#include "support/map_fixture.h"
#include "support/tempdir.h"
#include "support/level_change_watch.h"
#include "world/world_state.h"

namespace fstest
{

// What the emulated GIMME gave: the game's own give command is not linked
// into these tests.
inline std::vector<std::string> Given;
CCMD(give)
{
	Given.push_back(argv.argc() > 1 ? argv[1] : "");
}

namespace
{

class Header : public actortest::ActorWorld
{
protected:
	void SetUp() override
	{
		ActorWorld::SetUp();
		savedGame = gameinfo.gametype;
		gameinfo.gametype = GAME_Doom;
		Given.clear();
		NextSkill = -1;
	}

	void TearDown() override
	{
		if (level != nullptr) level->Thinkers.DestroyAllThinkers(false);
		level.reset();
		map.reset();
		gameinfo.gametype = savedGame;
		NextSkill = -1;
		ActorWorld::TearDown();
	}

	// A map whose header lump holds the text, opened as the loader opens
	// it, with a fresh level of the format; extra lumps follow the map.
	void Open(const std::string& header, bool hexen = false, std::vector<std::pair<std::string, std::string>> extra = {})
	{
		testsupport::MapBuilder builder(hexen ? testsupport::MapBuilder::Hexen : testsupport::MapBuilder::Doom);
		builder.room(0, 0, 128, 128);
		testsupport::WadBuilder wad;
		wad.lump("MAP01", header);
		wad.lump("THINGS", builder.thingsLump());
		wad.lump("LINEDEFS", builder.linedefsLump());
		wad.lump("SIDEDEFS", builder.sidedefsLump());
		wad.lump("VERTEXES", builder.vertexesLump());
		wad.lump("SECTORS", builder.sectorsLump());
		if (hexen) wad.lump("BEHAVIOR", std::vector<uint8_t>{});
		for (const auto& [name, text] : extra) wad.lump(name, text);
		const std::string path = dir.write("header" + std::to_string(++opened) + ".wad", wad.build()).string();
		std::vector<std::string> files{ path };
		ASSERT_TRUE(fileSystem.InitMultipleFiles(files));
		map.reset(P_OpenMapData("MAP01", false));
		ASSERT_NE(map, nullptr);
		if (level != nullptr) level->Thinkers.DestroyAllThinkers(false);
		level = std::make_unique<FLevelLocals>();
		level->maptype = hexen ? MAPTYPE_HEXEN : MAPTYPE_DOOM;
		level->airsupply = 700;
		level->info = &info;
	}

	void Load() { T_LoadScripts(level.get(), map.get()); }

	std::string ScriptText()
	{
		DFraggleThinker* thinker = FraggleThinkerOf(level.get());
		return thinker != nullptr ? std::string(thinker->levelscript->data.Data()) : "(no thinker)";
	}

	testsupport::TempDir dir;
	std::unique_ptr<MapData> map;
	std::unique_ptr<FLevelLocals> level;
	level_info_t info;
	int savedGame = 0;
	int opened = 0;
	testsupport::LevelChangeWatch levelChanges;
};

TEST_F(Header, SectionsAndLevelInfoKeys)
{
	Open("text before any section\n[level info]\n  levelname = My Map// x\n# comment\npartime = 30\ngravity = 100\n"
		 "nextlevel = MAP07\nnextsecret = MAP31\ninterpic = INTERPIC\nunknown = 5\n[SCRIPTS2]\n  print(1);\r\n"
		 "[level info]\nnextlevel = MAP08\n[other]\nnextsecret = MAP32\n");
	Load();
	EXPECT_EQ(level->LevelName, FString("My Map"));
	EXPECT_EQ(level->partime, 30);
	EXPECT_EQ(level->gravity, 800);
	EXPECT_EQ(level->NextMap, FString("MAP08")) << "a later level-info section goes on; an unknown header keeps it";
	EXPECT_EQ(level->NextSecretMap, FString("MAP32"));
	EXPECT_EQ(info.ExitPic, FString("INTERPIC"));
	EXPECT_EQ(ScriptText(), "  print(1); \n") << "script lines keep their blanks; control characters become spaces";
	EXPECT_EQ(level->airsupply, 0) << "a Doom-format map with its own scripts has no air supply";

	Open("[scripts]\nprint(1);\n[level info]\nignore = 1\ngravity = 5\n[scripts]\nprint(2);\n");
	Load();
	EXPECT_EQ(level->gravity, 800) << "ignore stops every later line";
	EXPECT_EQ(ScriptText(), "print(1);\n");

	Open("[level info]\nlevelname = Only info\n");
	Load();
	EXPECT_EQ(level->LevelName, FString("Only info"));
	EXPECT_EQ(FraggleThinkerOf(level.get()), nullptr) << "no scripts section, no thinker";
	EXPECT_EQ(level->airsupply, 700);
}

TEST_F(Header, AirSupplyFollowsTheMapFormatUnlessDrownSays)
{
	Open("[scripts]\n", true);
	Load();
	EXPECT_NE(FraggleThinkerOf(level.get()), nullptr);
	EXPECT_EQ(level->airsupply, 700) << "a Hexen-format map keeps its air supply";

	Open("[level info]\ndrown = 0\n[scripts]\n", true);
	Load();
	EXPECT_EQ(level->airsupply, 0);

	Open("[level info]\ndrown = 1\n[scripts]\n");
	Load();
	EXPECT_EQ(level->airsupply, 700);

	// An empty header takes the global lump, which keeps the air supply.
	Open("", false, { { "FSGLOBAL", "[scripts]\nprint(3);\n" } });
	Load();
	EXPECT_EQ(ScriptText(), "print(3);\n\n") << "the line break put after the text closes one more, empty line";
	EXPECT_EQ(level->airsupply, 700);
}

TEST_F(Header, ErrorsStopTheLoad)
{
	Open("[level info]\npartime 30\n");
	EXPECT_THROW(Load(), CRecoverableError) << "a key without its \"=\" is a scanner error";

	Open("[scripts]\n");
	Load();
	Open("[scripts]\n");
	CreateFraggleThinker(level.get());
	try
	{
		Load();
		ADD_FAILURE() << "a second thinker was made";
	}
	catch (const CRecoverableError& error)
	{
		EXPECT_STREQ(error.GetMessage(), "Only one FraggleThinker is allowed to exist at a time.\nCheck your code.");
	}
}

TEST_F(Header, ScriptLineTypeMovesTo272InDoomMaps)
{
	FXlatTranslator translator;
	translator.LineEntries.Resize(273);
	translator.LineEntries[270].Special = 158;
	translator.LineEntries[272].Special = 99;
	Open("[scripts]\n");
	level->Translator = &translator;
	Load();
	EXPECT_EQ(translator.LineEntries[272].Special, 158);
	EXPECT_EQ(translator.LineEntries[270].Special, 99);

	Open("[level info]\n");
	level->Translator = &translator;
	Load();
	EXPECT_EQ(translator.LineEntries[270].Special, 158) << "a map without scripts gets the former order back";

	Open("[scripts]\n", true);
	level->Translator = &translator;
	Load();
	EXPECT_EQ(translator.LineEntries[270].Special, 158) << "Hexen-format maps keep the order";
	level->Translator = nullptr;
}

TEST_F(Header, DamagedHeadersLoadCleanly)
{
	const std::string seed = "[level info]\nlevelname = A// b\npartime = 3\nconsolecmd = gravity 0.5; gr_fogcolor 12\n"
							 "drown = 0\n[scripts]\nscript 1 { print(\"x\"); }\n";
	std::mt19937 random(114);
	for (int round = 0; round < 300; round++)
	{
		std::string text = seed;
		const int edits = 1 + int(random() % 6);
		for (int i = 0; i < edits; i++)
		{
			const size_t at = random() % (text.size() + 1);
			switch (random() % 3)
			{
			case 0: text.insert(at, 1, char(random() % 256)); break;
			case 1:
				if (at < text.size()) text.erase(at, 1);
				break;
			default: text = text.substr(0, at); break;
			}
		}
		Open(text);
		try
		{
			Load();
		}
		catch (const CRecoverableError&)
		{
		}
	}
}

using Emulation = Header;

TEST_F(Emulation, CommandsMapToEngineActions)
{
	Open("");
	// Console commands run at once only after start-up.
	const gamestate_t savedState = gamestate;
	gamestate = GS_LEVEL;
	FS_EmulateCmd(level.get(), "GIMME rockets plasma foo ; gimme supershotgun");
	gamestate = savedState;
	EXPECT_EQ(Given, (std::vector<std::string>{ "rocketlauncher", "plasmarifle", "supershotgun" }));

	FS_EmulateCmd(level.get(), "gravity 0.1");
	EXPECT_EQ(level->gravity, 80);

	level->outsidefogdensity = 5;
	level->skyfog = 6;
	info.OutsideFog = 0x123456;
	FS_EmulateCmd(level.get(), "gr_fogdensity 100 ; gr_fogcolor ff8000");
	EXPECT_EQ(level->fogdensity, 17);
	EXPECT_EQ(level->fadeto, 0xFF8000u);
	EXPECT_EQ(level->outsidefogdensity, 0);
	EXPECT_EQ(level->skyfog, 0);
	EXPECT_EQ(uint32_t(info.OutsideFog), 0u);
	FS_EmulateCmd(level.get(), "gr_fogcolor 0x12zz");
	EXPECT_EQ(level->fadeto, 0x12u);

	const int savedFlags = dmflags;
	dmflags = 0;
	FS_EmulateCmd(level.get(), "unknown words ; ALLOWJUMP 0");
	EXPECT_EQ(dmflags & 0x10000, 0x10000);
	FS_EmulateCmd(level.get(), "allowjump 1");
	EXPECT_EQ(dmflags & 0x10000, 0);
	dmflags = savedFlags;

	EXPECT_THROW(FS_EmulateCmd(level.get(), "gravity"), CRecoverableError);
}

TEST_F(Emulation, MapCommandReadsItsOptionsToTheEnd)
{
	Open("");
	const unsigned savedSkills = SkillList.Size();
	SkillList.Resize(5);
	FS_EmulateCmd(level.get(), "map MAP02LONGER -skill 9 ; gravity 2");
	const testsupport::LevelChange first = levelChanges.Take(level.get());
	const int firstSkill = NextSkill;
	FS_EmulateCmd(level.get(), "map MAP03 -skill 0 -monsters 0 -noresetplayers");
	const testsupport::LevelChange second = levelChanges.Take(level.get());
	SkillList.Resize(savedSkills);
	EXPECT_EQ(first.kind, "change");
	EXPECT_EQ(first.level, "MAP02LON");
	EXPECT_EQ(firstSkill, 4);
	EXPECT_EQ(first.flags, 2 | 32);
	EXPECT_EQ(level->gravity, 800) << "commands after map are its options";
	EXPECT_EQ(second.kind, "change");
	EXPECT_EQ(NextSkill, 0);
	EXPECT_EQ(second.flags, 4);
}

}
}
