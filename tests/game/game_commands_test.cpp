// The console's game commands: the net commands they write byte for byte,
// their refusals, the cheats of a network game, the level warps, the actor
// and inventory listings, the secret hints, map checksums and the save and
// load names.

#include <filesystem>
#include <string>

#include "command_world.h"
#include "common/audio/music/music.h"
#include "console/command_line.h"
#include "game/flow/new_game.h"
#include "level/setup/line_action_numbers.h"
#include "simulation/actors/ai/monster_move.h"
#include "support/map_load_support.h"
#include "ui/savegame/save_names.h"
#include "world/actor_flag_bits.h"
#include "world/world_state.h"

using namespace commandtest;

namespace
{

class GameCommands : public CommandWorld
{
protected:
	void SetUp() override
	{
		CommandWorld::SetUp();
		for (int i = 0; i < 4; i++)
		{
			SkillList.Push(FSkillInfo());
		}
	}

	// A one-room map for every name, MAP01 and MAP02 at least.
	void MountMaps() { Mount({ "MAP01", "MAP02" }); }
};

TEST_F(GameCommands, CommandsWriteTheirNetCommands)
{
	MountMaps();
	Player(0, "Ann");
	struct Case
	{
		const char* command;
		Bytes written;
	};
	const Case cases[] = {
		{ "god", { 0x0A, 0x00 } },
		{ "iddqd", { 0x0A, 18 } },
		{ "noclip2", { 0x0A, 50 } },
		{ "resurrect", { 0x0A, 35 } },
		{ "morphme", { 0x0A, 22 } },
		{ "morphme Pig", Join({ { 43 }, Text("Pig") }) },
		{ "chase", { 0x0A, 20 } },
		{ "give Shotgun", Join({ { 0x0B }, Text("Shotgun"), Int32(0) }) },
		{ "take Shell 7", Join({ { 47 }, Text("Shell"), Int32(7) }) },
		{ "setinv Clip 5 1", Join({ { 0x48 }, Text("Clip"), Int32(5), { 0x01 } }) },
		{ "setinv Clip", Join({ { 0x48 }, Text("Clip"), Int32(0), { 0x00 } }) },
		{ "changemap MAP02 3", Join({ { 0x1D, 0x03 }, Text("MAP02") }) },
		{ "changemap MAP02", Join({ { 0x0E }, Text("MAP02") }) },
		{ "changemap *", Join({ { 0x0E }, Text("MAP01") }) },
		{ "changeskill 2", Join({ { 0x4B }, Int32(2) }) },
		{ "special 80 1 2", Join({ { 0x3E, 0x00, 0x50, 0x02 }, Int32(1), Int32(2) }) },
		{ "special Door_Open 1 2", Join({ { 0x3E, 0x00, 11, 0x02 }, Int32(1), Int32(2) }) },
		{ "puke -5 1 2", Join({ { 0x28, 0x00, 0x05, 0x02 }, Int32(1), Int32(2) }) },
		{ "puke 3", { 0x20, 0x00, 0x03, 0x00 } },
		{ "puke 0", {} },
		{ "pukename foo always 1", Join({ { 65 }, Text("foo"), { 0x81 }, Int32(1) }) },
		{ "pukename \"my script\" 4", Join({ { 65 }, Text("my script"), { 0x01 }, Int32(4) }) },
		{ "spray BloodSplat", Join({ { 0x26 }, Text("BloodSplat") }) },
		{ "warp 100 200", { 35, 0, 100, 0, 200, 0x80, 0x00 } },
		{ "warp -1 2 3", { 35, 0xFF, 0xFF, 0, 2, 0, 3 } },
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.command);
		PrintCapture print;
		EXPECT_EQ(Run(c.command), c.written);
		if (std::string(c.command) == "changeskill 2")
		{
			EXPECT_EQ(print.Take(), "Skill 2 will take effect on the next map.\n");
		}
		else
		{
			EXPECT_EQ(print.Take(), "");
		}
	}
}

TEST_F(GameCommands, MisuseIsReportedAndWritesNothing)
{
	MountMaps();
	Player(0, "Ann");
	level->NextMap = "enDSeQDoom";
	struct Case
	{
		const char* command;
		const char* printed;
	};
	const Case cases[] = {
		{ "special 300", "Bad special number\n" },
		{ "special Door_Open 1", "Door_Open needs at least 2 arguments\n" },
		{ "special Thing_Stop", "Thing_Stop needs at least 1 argument\n" },
		{ "special NoSuchSpecial", "Unknown special\n" },
		{ "special Line_Horizon", "Unknown special\n" },
		{ "special 1 2 3 4 5 6 7", "Usage: special <special-name> [arg1] [arg2] [arg3] [arg4] [arg5]\n" },
		{ "changeskill -1", "Skill -1 is out of range.\n" },
		{ "changeskill 5", "Skill 5 is out of range.\n" },
		{ "changeskill", "Usage: changeskill <skill>\n" },
		{ "puke 1 1 2 3 4 5", "Usage: puke <script> [arg1] [arg2] [arg3] [arg4]\n" },
		{ "puke", "Usage: puke <script> [arg1] [arg2] [arg3] [arg4]\n" },
		{ "pukename foo always 1 2 3 4 5",
			"Usage: pukename \"<script>\" [\"always\"] [arg1] [arg2] [arg3] [arg4]\n" },
		{ "changemap", "Usage: changemap <map name> [position]\n" },
		{ "changemap MAP99", "No map MAP99\n" },
		// The next map is an end sequence, so "+" stands for itself.
		{ "changemap + 1", "No map +\n" },
		{ "warp 1", "Usage: warp <x> <y> [z]\n" },
		{ "give", "" },
		{ "idclev 1", "" },
		{ "idclev 123", "" },
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.command);
		PrintCapture print;
		EXPECT_TRUE(Run(c.command).empty());
		EXPECT_EQ(print.Take(), c.printed);
	}
	EXPECT_EQ(gameaction, ga_nothing);

	gamestate = GS_FULLCONSOLE;
	PrintCapture print;
	EXPECT_TRUE(Run("warp 1 2").empty());
	EXPECT_TRUE(Run("chase").empty());
	EXPECT_EQ(print.Take(), "You can only warp inside a level.\n");
}

TEST_F(GameCommands, MapAndSkillChangesNeedAGameAndInANetworkGameAController)
{
	MountMaps();
	PrintCapture print;
	EXPECT_TRUE(Run("changemap MAP02").empty());
	EXPECT_TRUE(Run("changeskill 1").empty());
	EXPECT_EQ(print.Take(), "Use the map command when not in a game.\nCannot change skills while not in a game.\n");

	Player(0, "Ann");
	print.Take();
	netgame = true;
	EXPECT_TRUE(Run("changemap MAP02").empty());
	EXPECT_TRUE(Run("changeskill 1").empty());
	EXPECT_EQ(print.Take(), "Only setting controllers can change the map.\nOnly setting controllers can change the skill.\n");

	players[0].settings_controller = true;
	EXPECT_EQ(Run("changemap MAP02"), Join({ { 0x0E }, Text("MAP02") }));
}

TEST_F(GameCommands, NetworkGamesRefuseCheatsUnlessTheServerAllowsThem)
{
	MountMaps();
	Player(0, "Ann");
	netgame = true;
	sv_cheats = false;
	for (const char* command : { "god", "give Shotgun", "take Shotgun", "setinv Clip 5", "warp 1 2", "special 80",
			 "morphme", "morphme Pig", "chase", "noclip" })
	{
		SCOPED_TRACE(command);
		PrintCapture print;
		EXPECT_TRUE(Run(command).empty());
		EXPECT_EQ(print.Take(), "Cheats are not allowed in this game.\n");
	}
	// The chase camera alone may be allowed.
	sv_chasecam = true;
	EXPECT_EQ(Run("chase"), (Bytes { 0x0A, 20 }));
	sv_chasecam = false;
	// Scripts check their own network flag where they run.
	EXPECT_EQ(Run("puke 3"), (Bytes { 0x20, 0x00, 0x03, 0x00 }));

	sv_cheats = true;
	EXPECT_EQ(Run("god"), (Bytes { 0x0A, 0x00 }));
	EXPECT_EQ(Run("special 80"), (Bytes { 0x3E, 0x00, 0x50, 0x00 }));

	// Single player never refuses.
	netgame = false;
	sv_cheats = false;
	EXPECT_EQ(Run("god"), (Bytes { 0x0A, 0x00 }));
}

TEST_F(GameCommands, IdclevStartsTheMapOfItsTwoDigits)
{
	Mount({ "MAP01", "MAP15", "E1M5" });
	SetString("STSTR_CLEV", "Changing Level...");
	gameinfo.flags |= 1;
	PrintCapture print;
	C_DoCommand("idclev 15");
	EXPECT_EQ(gameaction, ga_newgame2);
	EXPECT_STREQ(deferredmap.GetChars(), "MAP15");
	EXPECT_EQ(print.Take(), "Changing Level...\n");

	gameaction = ga_nothing;
	C_DoCommand("idclev 16");
	C_DoCommand("idclev 1");
	C_DoCommand("idclev 150");
	EXPECT_EQ(gameaction, ga_nothing);
	EXPECT_EQ(print.Take(), "");

	gameinfo.flags &= ~1;
	C_DoCommand("idclev 15");
	EXPECT_EQ(gameaction, ga_newgame2);
	EXPECT_STREQ(deferredmap.GetChars(), "E1M5");

	gameaction = ga_nothing;
	netgame = true;
	C_DoCommand("idclev 15");
	EXPECT_EQ(gameaction, ga_nothing);
}

TEST_F(GameCommands, NextMapCommandsAreForSinglePlayer)
{
	Mount({ "MAP01", "MAP02" });
	PrintCapture print;
	C_DoCommand("nextmap");
	C_DoCommand("nextsecret");
	EXPECT_EQ(print.Take(), "no next map!\nno next secret map!\n");

	level->NextMap = "MAP02";
	C_DoCommand("nextmap");
	EXPECT_EQ(gameaction, ga_newgame2);
	EXPECT_STREQ(deferredmap.GetChars(), "MAP02");

	netgame = true;
	C_DoCommand("nextsecret");
	EXPECT_EQ(print.Take(),
		"Use \x1c+changemap\x1c- instead. \x1c+Nextsecret\x1c- is for single-player only.\n");
}

TEST_F(GameCommands, ActorListsFilterByClassAndThingId)
{
	PClassActor* imp = Derive("DoomImp");
	Defaults(imp)->flags3 |= MF3_ISMONSTER;
	AActor* one = AActor::StaticSpawn(level, imp, TVector3<double>(64, -32, 0), NO_REPLACE);
	ASSERT_NE(one, nullptr);
	one->tid = 5;
	const char* const listed = "DoomImp at (64.000000,-32.000000,0.000000) (TID:5)\n1 match(s) found.\n";
	struct Case
	{
		const char* command;
		std::string printed;
	};
	const Case cases[] = {
		{ "actorlist 0", listed },
		{ "actorlist", listed },
		{ "actorlist DoomImp", listed },
		{ "actorlist 5", listed },
		{ "actorlist 6", "0 match(s) found.\n" },
		{ "actornum", "1 match(s) found.\n" },
		{ "monster", listed },
		{ "items", "0 match(s) found.\n" },
		{ "actorlist 12abc", "12abc is not an actor class.\n" },
		{ "actorlist Actor", "0 match(s) found.\n" },
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.command);
		PrintCapture print;
		C_DoCommand(c.command);
		EXPECT_EQ(print.Take(), c.printed);
	}
	one->flags |= MF_FRIENDLY;
	PrintCapture print;
	C_DoCommand("monsternum");
	EXPECT_EQ(print.Take(), "0 match(s) found.\n");
}

TEST_F(GameCommands, PrintinvListsTheInventoryChain)
{
	PClassActor* inventory = Derive("Inventory");
	AddVar(inventory, "Amount", BuiltinInt32);
	AddVar(inventory, "MaxAmount", BuiltinInt32);
	PClassActor* clipClass = Derive("Clip", inventory);
	AActor* pawn = Player(0, "Ann");
	AActor* clip = SpawnAt(clipClass);
	clip->InventoryID = 3;
	*static_cast<int*>(clip->ScriptVar(FName("Amount"), nullptr)) = 50;
	*static_cast<int*>(clip->ScriptVar(FName("MaxAmount"), nullptr)) = 200;
	Carry(pawn, clip);

	PrintCapture print;
	C_DoCommand("printinv");
	EXPECT_EQ(print.Take(), "Inventory for Player 'Ann':\n    Clip #3 (50/200)\n  List count: 1\n");

	// A destroyed item ends the chain and is unlinked.
	AActor* gone = SpawnAt(clipClass);
	gone->InventoryID = 4;
	clip->Inv = gone;
	gone->Destroy();
	C_DoCommand("printinv");
	EXPECT_EQ(print.Take(), "Inventory for Player 'Ann':\n    Clip #3 (50/200)\n  List count: 1\n");
	EXPECT_EQ(clip->Inv.ForceGet(), nullptr);

	players[0].mo = nullptr;
	C_DoCommand("printinv");
	EXPECT_EQ(print.Take(), "No target found!\n");
}

TEST_F(GameCommands, SecretHintsAreColouredByWhatWasFound)
{
	std::string longHint(2000, 'w');
	Mount({ "MAP01" }, { { "SECRETS", "[MAP01]\n$S5;Hidden room\n$T7;Switch\nPlain hint\n[MAP02]\nx\n" } });
	level->sectors[5].Flags |= SECF_SECRET;
	PrintCapture print;
	C_DoCommand("secret");
	EXPECT_EQ(print.Take(),
		"\x1cKMAP01 - Entryway\n\x1cK----------------\n\x1cGHidden room\n\x1c" "DSwitch\n\x1cKPlain hint\n");

	// Another map: its lines in the lighter colour.
	C_DoCommand("secret map02");
	const std::string other = print.Take();
	EXPECT_NE(other.find("\x1cVx\n"), std::string::npos) << other;

	Mount({ "MAP01" },
		{ { "SECRETS", "[map01] trailing words\r\n$s1;Found\r\n$S2 Never\n$S-3;Negative\n$S99;Beyond\n$t7;Trigger\n" +
				  longHint + "\n" } });
	level->sectors[1].Flags |= SECF_WASSECRET;
	PClassActor* trigger = Derive("SecretTrigger");
	AActor* secretTrigger = SpawnAt(trigger);
	secretTrigger->tid = 7;
	C_DoCommand("secret");
	EXPECT_EQ(print.Take(), "\x1cKMAP01 - Entryway\n\x1cK----------------\n\x1c" "DFound\n\x1cI Never\n\x1cKNegative\n"
							"\x1cKBeyond\n\x1cGTrigger\n\x1cK" + longHint + "\n");

	Mount({ "MAP01" });
	C_DoCommand("secret");
	EXPECT_EQ(print.Take(), "");
}

TEST_F(GameCommands, SaveAndLoadNamesStayInTheSavegameFolder)
{
	Player(0, "Ann");
	const FString savedFolder = *save_dir;
	save_dir = dir.path().string().c_str();
	struct Case
	{
		const char* command;
		const char* printed;
	};
	const Case cases[] = {
		{ "save /x", "saving to an absolute path is not allowed\n" },
		{ "save \\etc\\x", "saving to an absolute path is not allowed\n" },
		{ "load /x", "saving to an absolute path is not allowed\n" },
		{ "load ..\\x", "'..' not allowed in file names\n" },
		{ "save a..b", "'..' not allowed in file names\n" },
		{ "save sub/../../x", "'..' not allowed in file names\n" },
		{ "save", "usage: save <filename> [description]\n" },
		{ "save \"\"", "usage: save <filename> [description]\n" },
		{ "load", "usage: load <filename>\n" },
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.command);
		PrintCapture print;
		C_DoCommand(c.command);
		EXPECT_EQ(print.Take(), c.printed);
		EXPECT_EQ(gameaction, ga_nothing);
		EXPECT_TRUE(savegamefile.IsEmpty());
	}
	{
		// Text of untrusted origin, such as a KEYCONF alias, may not save.
		UnsafeContextScope unsafe(true);
		PrintCapture print;
		C_DoCommand("save x");
		EXPECT_NE(print.Take().find("Cannot execute unsafe command"), std::string::npos);
		EXPECT_TRUE(savegamefile.IsEmpty());
	}
	C_DoCommand("save mygame \"My Game\"");
	EXPECT_STREQ(savegamefile.GetChars(), (dir.path().string() + "/mygame.qvs").c_str());
	EXPECT_STREQ(savedescription.GetChars(), "My Game");
	savegamefile = "";
	savedescription = "";

	C_DoCommand("load sub\\game");
	EXPECT_EQ(gameaction, ga_loadgame);
	EXPECT_STREQ(savename.GetChars(), (dir.path().string() + "/sub/game.qvs").c_str());
	savename = "";

	gameaction = ga_nothing;
	netgame = true;
	PrintCapture print;
	C_DoCommand("load game");
	EXPECT_EQ(print.Take(), "cannot load during a network game\n");
	EXPECT_EQ(gameaction, ga_nothing);
	save_dir = savedFolder.GetChars();
}

// The aiming service stood in for: the target of the case, with the flags
// the last aim asked for.
TEST_F(GameCommands, InspectionCommandsDescribeTheAimedActor)
{
	PrintCapture print;
	C_DoCommand("currentpos");
	C_DoCommand("linetarget");
	C_DoCommand("myinfo");
	EXPECT_EQ(print.Take(), "You are not in game!\n");

	AActor* pawn = Player(0, "Ann");
	pawn->Angles.Yaw = DAngle::fromDeg(-90.);
	pawn->LightLevel = 3;
	pawn->floorz = 8;
	level->sectors[0].lightlevel = 160;
	print.Take();
	C_DoCommand("currentpos");
	EXPECT_EQ(print.Take(), "Current player position: (0.000,0.000,0.000), angle: 270.000, floorheight: 8.000, "
							"sector:0, sector lightlevel: 160, actor lightlevel: 3\n");

	// Nothing south of the player.
	C_DoCommand("linetarget");
	C_DoCommand("info");
	C_DoCommand("targetinv");
	EXPECT_EQ(print.Take(), "No target found\nNo target found. Info cannot find actors that have the NOBLOCKMAP flag "
							"or have height/radius of 0.\nNo target found. Targetinv cannot find actors that have the "
							"NOBLOCKMAP flag or have height/radius of 0.\n");

	PClassActor* imp = Derive("DoomImp");
	Defaults(imp)->health = 60;
	Defaults(imp)->radius = 20;
	Defaults(imp)->Height = 56;
	AActor* target = AActor::StaticSpawn(level, imp, TVector3<double>(0, -300, 0), NO_REPLACE);
	target->health = 25;
	// Not shootable: only the info command, which looks at any actor, sees it.
	C_DoCommand("linetarget");
	EXPECT_EQ(print.Take(), "No target found\n");
	target->flags |= MF_SHOOTABLE;
	C_DoCommand("linetarget");
	EXPECT_EQ(print.Take(), "Class=DoomImp, Health=25, Spawnhealth=60\n");
	C_DoCommand("targetinv");
	EXPECT_EQ(print.Take(), "Inventory for Target 'DoomImp':\n  List count: 0\n");
	C_DoCommand("info");
	const std::string verbose = print.Take();
	EXPECT_EQ(verbose.rfind("Class=DoomImp, Health=25, Spawnhealth=60\nDoomImp @ ", 0), 0u) << verbose;
	C_DoCommand("info 0");
	EXPECT_EQ(print.Take(), "Class=DoomImp, Health=25, Spawnhealth=60\n");
	C_DoCommand("myinfo");
	EXPECT_EQ(print.Take().rfind("Player=Ann, Class=TestPlayer, Health=100, Spawnhealth=100\n", 0), 0u);

	// Another actor's inventory is not shown in a network game without cheats.
	netgame = true;
	C_DoCommand("targetinv");
	EXPECT_EQ(print.Take(), "Cheats are not allowed in this game.\n");
}

TEST_F(GameCommands, MapinfoAndTheWarpTranslation)
{
	Mount({ "MAP01", "MAP07" });
	level_info_t& seven = LevelInfos[LevelInfos.Reserve(1)];
	seven.MapName = "MAP07";
	seven.LevelName = "Dead Simple";
	seven.WarpTrans = 42;
	seven.NextMap = "MAP08";
	seven.Music = "$MUSIC_SEVEN";
	level->info = &LevelInfos[0];
	SetString("STSTR_CLEV", "Changing Level...");

	PrintCapture print;
	C_DoCommand("mapinfo NOMAP");
	C_DoCommand("mapinfo");
	EXPECT_EQ(print.Take(), "Mapname 'NOMAP' not found\nNot in a level\n");

	C_DoCommand("mapinfo MAP07");
	EXPECT_EQ(print.Take(), "[ Map Info For: 'MAP07' ]\n\n           LevelName: Dead Simple\n                Next: MAP08\n"
							"               Music: D_$MUSIC_SEVEN\n        PixelStretch: 1.200000\n           LightMode: -1\n"
							"Level redirection is currently not being tested - not in game!\n");

	C_DoCommand("hxvisit 42");
	EXPECT_EQ(gameaction, ga_newgame2);
	EXPECT_STREQ(deferredmap.GetChars(), "MAP07");
	EXPECT_EQ(print.Take(), "Changing Level...\n");
	gameaction = ga_nothing;
	C_DoCommand("hxvisit 43");
	EXPECT_EQ(print.Take(), "No such map found\n");
	EXPECT_EQ(gameaction, ga_nothing);

	C_DoCommand("listmaps");
	EXPECT_EQ(print.Take(), "\x1cNMAP01: 'Entryway' (maps.wad)\n\x1cNMAP07: 'Dead Simple' (maps.wad)\n");
	C_DoCommand("listmaps *Simple");
	EXPECT_EQ(print.Take(), "\x1cNMAP07: 'Dead Simple' (maps.wad)\n");
	fileSystem.iwadFile = 0;
	C_DoCommand("listmaps MAP01");
	EXPECT_EQ(print.Take(), "MAP01: 'Entryway' (maps.wad)\n");

	nomusic = 1;
	C_DoCommand("idmus 01");
	EXPECT_EQ(print.Take(), "Music is disabled\n");
	nomusic = 0;
}

TEST_F(GameCommands, DumpactorsListsEveryClass)
{
	PClassActor* imp = Derive("DoomImp");
	ActorInfo(imp)->DoomEdNum = 3001;
	ActorInfo(imp)->SpawnID = 5;
	ActorInfo(imp)->GameFilter = 1;
	PrintCapture print;
	C_DoCommand("dumpactors");
	const std::string printed = print.Take();
	EXPECT_EQ(printed.rfind(FStringf("%u object class types total\nActor\tEd Num\tSpawnID\tFilter\tSource\n",
								PClass::AllClasses.Size()).GetChars(), 0), 0u);
	EXPECT_NE(printed.find("\nDoomImp\t3001\t5\t1:Doom\t"), std::string::npos) << printed;
	EXPECT_NE(printed.find("\nObject\tn/a\tn/a\tn/a\tEngine (not an actor type)\tSource: "), std::string::npos);
}

TEST_F(GameCommands, MapChecksumOfAFreedoomMap)
{
	const auto wad = testsupport::FreedoomWad("freedoom2.wad");
	if (!std::filesystem::exists(wad))
	{
		GTEST_SKIP() << "freedoom2.wad is not installed";
	}
	std::vector<std::string> names { wad.string() };
	ASSERT_TRUE(fileSystem.InitMultipleFiles(names));
	mounted = true;
	PrintCapture print;
	C_DoCommand("mapchecksum MAP32 NOMAP");
	EXPECT_EQ(print.Take(), "9A263182ECF7CB7C29B7C6FFA9F768FE // freedoom2.wad MAP32\nCannot load NOMAP as a map\n");
}

}
