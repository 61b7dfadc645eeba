// The bot manager: the roster of bots.cfg, the add and remove commands and
// what peers do with them, the deathmatch rejoin pacing, the console
// commands.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "console/game_state.h"
#include "filesystem/filesystem.h"
#include "level/gamedefs/teams.h"
#include "movement_actors.h"
#include "objects/serializer.h"
#include "simulation/movement/bots/bots.h"
#include "support/console_commands.h"
#include "support/print_capture.h"
#include "support/tempdir.h"
#include "utility/engine_errors.h"
#include "world/byte_stream.h"
#include "world/net_command_stream.h"
#include "world/player.h"
#include "world/world_state.h"

namespace
{

using testsupport::RunCommand;

class BotManager : public movementtest::MoverTest
{
protected:
	void SetUp() override
	{
		MoverTest::SetUp();
		const char* home = getenv("VELMOR_HOME");
		savedHome = home != nullptr ? home : "";
		hadHome = home != nullptr;
		setenv("VELMOR_HOME", folder.path().c_str(), 1);
		Teams.Clear();
		Teams.Reserve(2);
		Teams[0].Name = "Blue";
		Teams[1].Name = "Red";
		maketic = 0;
		ticdup = 1;
		Net_NewMakeTic();
		bglobal.ForgetBots();
		bglobal.WantedBotCount = 0;
		bglobal.BotCount = 0;
		for (bool& inGame : playeringame) inGame = false;
		playeringame[0] = true;
		players[0].settings_controller = true;
		consoleplayer = 0;
		Net_Arbitrator = 0;
	}

	void TearDown() override
	{
		bglobal.ForgetBots();
		bglobal.RespawnNames.Clear();
		bglobal.WantedBotCount = 0;
		bglobal.BotCount = 0;
		for (bool& inGame : playeringame) inGame = false;
		Teams.Clear();
		bot_next_color = 11;
		gamestate = GS_STARTUP;
		Net_NewMakeTic();
		if (hadHome) setenv("VELMOR_HOME", savedHome.c_str(), 1);
		else unsetenv("VELMOR_HOME");
		MoverTest::TearDown();
	}

	void WriteBots(const std::string& text)
	{
		folder.write(".local/share/velmor/Velmor/ocajun/bots.cfg", text);
	}

	// The bytes written to the net command stream since the last call.
	std::string Sent()
	{
		const uint8_t* data = TicCommandStream.CurrentData();
		std::string bytes(reinterpret_cast<const char*>(data), TicCommandStream.Used());
		Net_NewMakeTic();
		return bytes;
	}

	std::string Load(const std::string& text)
	{
		WriteBots(text);
		PrintCapture capture;
		EXPECT_TRUE(bglobal.LoadBots());
		return capture.Take();
	}

	testsupport::TempDir folder;
	std::string savedHome;
	bool hadHome = false;
};

TEST_F(BotManager, RosterReadsBlocksInReverseOrder)
{
	const std::string printed = Load(R"(
{
	name "Alpha"
	aiming 80
	perfection 10
	reaction 60
	isp 50
	skin "base"
}
{
	Name Bravo
	PlayerClass "DoomPlayer"
	team red
}
)");
	EXPECT_EQ(printed, "2 bots read from bots.cfg\n");
	ASSERT_EQ(bglobal.RosterSize(), 2);
	BotRosterEntry* bravo = bglobal.RosterEntry(0);
	BotRosterEntry* alpha = bglobal.RosterEntry(1);
	EXPECT_STREQ(bravo->Name.GetChars(), "Bravo");
	EXPECT_STREQ(bravo->UserInfo.GetChars(), "\\autoaim\\0\\movebob\\.25\\name\\Bravo\\PlayerClass\\DoomPlayer\\team\\1");
	EXPECT_STREQ(alpha->UserInfo.GetChars(),
		"\\autoaim\\0\\movebob\\.25\\name\\Alpha\\skin\\base\\playerclass\\random\\team\\255");
	EXPECT_EQ(alpha->Skill.aiming, 80);
	EXPECT_EQ(alpha->Skill.perfection, 10);
	EXPECT_EQ(alpha->Skill.reaction, 60);
	EXPECT_EQ(alpha->Skill.isp, 50);
	EXPECT_EQ(alpha->LastTeam, 255);
	EXPECT_EQ(bglobal.RosterEntry(2), nullptr);

	alpha->State = BOTSTATE_INGAME;
	PrintCapture capture;
	RunCommand("listbots");
	EXPECT_EQ(capture.Take(), "Bravo\nAlpha (active)\n> 2 bots\n");
}

TEST_F(BotManager, TeamsByNumberOrName)
{
	struct Case
	{
		const char* value;
		const char* stored;
	} cases[] = {
		{ "BLUE", "0" }, { "red", "1" }, { "1", "1" }, { "99", "255" }, { "257", "1" }, { "-1", "255" }, { "green", "255" },
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.value);
		Load(std::string("{ name x team \"") + c.value + "\" }");
		const std::string expected = std::string("\\autoaim\\0\\movebob\\.25\\name\\x\\team\\") + c.stored +
			"\\playerclass\\random";
		EXPECT_STREQ(bglobal.Roster->UserInfo.GetChars(), expected.c_str());
	}
}

// A key or value holding a backslash would add pairs of its own to the user
// info every peer applies.
TEST_F(BotManager, RosterTextCannotInjectUserInfo)
{
	Load("{ name \"Evil\\\\name\\\\Admin\" \"co\\\\lor\" \"ff\\\\team\\\\1\" gender \"male\x01\" }");
	EXPECT_STREQ(bglobal.Roster->Name.GetChars(), "EvilnameAdmin");
	EXPECT_STREQ(bglobal.Roster->UserInfo.GetChars(),
		"\\autoaim\\0\\movebob\\.25\\name\\EvilnameAdmin\\color\\ffteam1\\gender\\male\\playerclass\\random\\team\\255");
}

TEST_F(BotManager, MissingOrBadRoster)
{
	{
		testsupport::Developer developer;
		PrintCapture capture;
		EXPECT_FALSE(bglobal.LoadBots());
		EXPECT_EQ(capture.Take(), "No bots.cfg, so no bots\n");
	}
	for (const char* text : { "name foo", "{ name a } }", "{ name" })
	{
		SCOPED_TRACE(text);
		WriteBots(text);
		std::string error;
		try
		{
			PrintCapture capture;
			bglobal.LoadBots();
		}
		catch (const CRecoverableError& failure)
		{
			error = failure.GetMessage();
		}
		EXPECT_NE(error, "");
		if (text[0] != '{')
		{
			EXPECT_NE(error.find("Unexpected token 'name'"), std::string::npos) << error;
		}
		if (text[4] == 'a')
		{
			EXPECT_NE(error.find("Unexpected token '}'"), std::string::npos) << error;
		}
	}
}

// Without a roster in the data folder the engine archive's stands in; an
// add-on's file of that name is none, and the player's own file wins.
TEST_F(BotManager, ShippedRosterStandsInForAMissingFile)
{
	struct Restore
	{
		~Restore()
		{
			std::vector<std::string> none;
			fileSystem.SetEngineArchiveName(nullptr);
			fileSystem.InitMultipleFiles(none);
		}
	} restore;
	testsupport::TempDir archives;
	const std::string engine = archives.write("engine/bots.cfg", "{ name Shipped1 }\n{ name Shipped2 }\n").parent_path();
	const std::string addon = archives.write("addon/bots.cfg", "{ name FromAddon }\n").parent_path();
	std::vector<std::string> files = { addon };
	ASSERT_TRUE(fileSystem.InitMultipleFiles(files));
	{
		PrintCapture capture;
		EXPECT_FALSE(bglobal.LoadBots()) << "an add-on's bots.cfg is no roster";
	}
	files = { engine, addon };
	fileSystem.SetEngineArchiveName(engine.c_str());
	ASSERT_TRUE(fileSystem.InitMultipleFiles(files));
	{
		PrintCapture capture;
		EXPECT_TRUE(bglobal.LoadBots());
		EXPECT_EQ(capture.Take(), "2 bots read from bots.cfg\n");
	}
	EXPECT_STREQ(bglobal.Roster->Name.GetChars(), "Shipped2");
	EXPECT_EQ(Load("{ name Own }"), "1 bots read from bots.cfg\n");
	EXPECT_STREQ(bglobal.Roster->Name.GetChars(), "Own");
	EXPECT_EQ(bglobal.RosterSize(), 1);
}

// addbot with no roster at all names the file and the folder it is looked
// for in, and reads a file put there after the level started.
TEST_F(BotManager, AddBotReadsALateRosterAndNamesTheMissingOne)
{
	gamestate = GS_LEVEL;
	PrintCapture capture;
	RunCommand("addbot");
	const std::string folderText = (folder.path() / ".local/share/velmor/Velmor/ocajun/").string();
	EXPECT_EQ(capture.Take(), "Couldn't spawn bot: there is no bots.cfg in " + folderText + "\n");
	RunCommand("addbot Alpha");
	EXPECT_EQ(capture.Take(), "Couldn't spawn bot: there is no bots.cfg in " + folderText + "\n");
	EXPECT_EQ(Sent(), "");
	WriteBots("{ name Alpha }");
	RunCommand("addbot Alpha");
	EXPECT_EQ(capture.Take(), "1 bots read from bots.cfg\n");
	EXPECT_EQ(Sent().substr(0, 2), std::string("\x10\x00", 2));
	WriteBots("");
	bglobal.ForgetBots();
	RunCommand("addbot");
	EXPECT_EQ(capture.Take(), "0 bots read from bots.cfg\nCouldn't spawn bot; no bot left in bots.cfg\n")
		<< "an empty file is a roster without bots";
}

TEST_F(BotManager, LargeRosterLoads)
{
	std::string text;
	for (int i = 0; i < 10000; i++) text += "{ name \"bot" + std::to_string(i) + "\" aiming 50 color \"ff 00 00\" }\n";
	EXPECT_EQ(Load(text), "10000 bots read from bots.cfg\n");
	EXPECT_EQ(bglobal.RosterSize(), 10000);
	EXPECT_STREQ(bglobal.Roster->Name.GetChars(), "bot9999");
}

TEST_F(BotManager, SpawnBotSendsTheRequest)
{
	Load("{ name Alpha aiming 1 perfection 2 reaction 3 isp 4 }\n{ name Bravo }");
	BotRosterEntry* alpha = bglobal.RosterEntry(1);
	bot_next_color = 3;
	alpha->LastTeam = 1;
	ASSERT_TRUE(bglobal.SpawnBot("alpha"));
	const std::string info = std::string(alpha->UserInfo.GetChars()) + "\\color\\8f 00 00\\team\\1\n";
	EXPECT_EQ(Sent(), std::string("\x10\x01", 2) + info + std::string("\0\x01\x02\x03\x04", 5));
	EXPECT_EQ(alpha->State, BOTSTATE_REQUESTED);

	// Asked again before the command arrived: refused without a word.
	PrintCapture capture;
	EXPECT_FALSE(bglobal.SpawnBot("Alpha"));
	EXPECT_EQ(capture.Take(), "");
	alpha->State = BOTSTATE_INGAME;
	EXPECT_FALSE(bglobal.SpawnBot("Alpha"));
	EXPECT_EQ(capture.Take(), "Alpha is already in the thick\n");
	EXPECT_FALSE(bglobal.SpawnBot("Charlie"));
	EXPECT_EQ(capture.Take(), "couldn't find Charlie in bots.cfg\n");
	EXPECT_EQ(Sent(), "");

	// 12 is no colour; the one left is picked.
	bot_next_color = 12;
	EXPECT_TRUE(bglobal.SpawnBot(nullptr));
	BotRosterEntry* bravo = bglobal.RosterEntry(0);
	EXPECT_EQ(Sent(), std::string("\x10\x00", 2) + bravo->UserInfo.GetChars() + std::string("\0\0\0\0\0", 5));
	EXPECT_FALSE(bglobal.SpawnBot(nullptr));
	EXPECT_EQ(capture.Take(), "Couldn't spawn bot; no bot left in bots.cfg\n");
}

TEST_F(BotManager, AddBotCommandChecks)
{
	Load("{ name Alpha }");
	PrintCapture capture;
	gamestate = GS_FULLCONSOLE;
	RunCommand("addbot");
	EXPECT_EQ(capture.Take(), "Bots cannot be added when not in a game!\n");
	gamestate = GS_LEVEL;
	players[0].settings_controller = false;
	RunCommand("addbot");
	EXPECT_EQ(capture.Take(), "Only setting controllers can add bots\n");
	RunCommand("removebots");
	EXPECT_EQ(capture.Take(), "Only setting controllers can remove bots\n");
	EXPECT_EQ(Sent(), "");
	players[0].settings_controller = true;
	RunCommand("addbot a b");
	EXPECT_EQ(capture.Take(), "addbot [botname] : add a bot to the game\n");
	RunCommand("addbot Alpha");
	RunCommand("removebots");
	EXPECT_EQ(Sent().substr(0, 2), std::string("\x10\x00", 2));
}

// Command 16 from a peer that may not add bots is read whole and changes
// nothing; an index past the asking peer's roster updates no entry.
TEST_F(BotManager, AddBotCommandFromPeers)
{
	Load("{ name Alpha }");
	BotRosterEntry* alpha = bglobal.Roster;
	const std::string command = std::string("\x05", 1) + "\\name\\Mallory" + std::string("\0\x32\x00\x32\x10", 5) + "tail";
	auto run = [&](int sender) {
		FByteReader stream(reinterpret_cast<const uint8_t*>(command.data()), command.size());
		bglobal.TryAddBot(nullptr, stream, sender);
		return std::string(reinterpret_cast<const char*>(stream.Position()), stream.Remaining());
	};
	playeringame[3] = true;
	players[3].settings_controller = false;
	{
		testsupport::Developer developer;
		PrintCapture capture;
		EXPECT_EQ(run(3), "tail");
		EXPECT_NE(capture.Take().find("may not add bots"), std::string::npos);
	}
	EXPECT_EQ(bglobal.BotCount, 0);
	EXPECT_FALSE(playeringame[1]);

	// Every slot taken: the asking peer's entry is free again.
	for (bool& inGame : playeringame) inGame = true;
	alpha->State = BOTSTATE_REQUESTED;
	PrintCapture capture;
	EXPECT_EQ(run(0), "tail");
	EXPECT_EQ(capture.Take(), "The maximum of 8 players/bots has been reached\n");
	EXPECT_EQ(alpha->State, BOTSTATE_REQUESTED);
	const std::string first = std::string("\x00", 1) + command.substr(1);
	FByteReader stream(reinterpret_cast<const uint8_t*>(first.data()), first.size());
	bglobal.TryAddBot(nullptr, stream, 0);
	EXPECT_EQ(alpha->State, BOTSTATE_AVAILABLE);
	capture.Take();

	// A truncated command does nothing.
	alpha->State = BOTSTATE_REQUESTED;
	FByteReader cut(reinterpret_cast<const uint8_t*>(first.data()), 6);
	bglobal.TryAddBot(nullptr, cut, 0);
	EXPECT_EQ(alpha->State, BOTSTATE_REQUESTED);
	EXPECT_EQ(capture.Take(), "");
}

TEST_F(BotManager, RemovingBotsFreesTheirSlots)
{
	Load("{ name Alpha team blue }");
	LevelBuilder map;
	map.AddSector(0, 128);
	map.Box(-512, -512, 512, 512, 0);
	map.Finish();
	AActor* pawn = Put(map, 0, 0);
	DBot* bot = Create<DBot>();
	bot->Clear();
	players[2].Bot = bot;
	bot->player = &players[2];
	players[2].mo = pawn;
	pawn->player = &players[2];
	playeringame[2] = true;
	players[2].userinfo.Reset(2);
	D_ReadUserInfoStrings(2, bglobal.Roster->UserInfo.GetChars(), false);
	bglobal.Roster->State = BOTSTATE_INGAME;
	bglobal.BotCount = 1;
	bglobal.WantedBotCount = 1;
	players[0].camera = pawn;

	// Kept for the next level: the team stays with the entry.
	bglobal.RemoveAllBots(&map.level, false);
	EXPECT_FALSE(playeringame[2]);
	EXPECT_EQ(players[2].Bot, nullptr);
	EXPECT_EQ(players[2].mo, nullptr);
	EXPECT_TRUE(bot->Flags & FlagDestroyed);
	EXPECT_TRUE(pawn->Flags & FlagDestroyed);
	EXPECT_EQ(players[0].camera, players[0].mo);
	EXPECT_EQ(bglobal.Roster->State, BOTSTATE_AVAILABLE);
	EXPECT_EQ(bglobal.Roster->LastTeam, 0);
	EXPECT_EQ(bglobal.BotCount, 0);
	EXPECT_EQ(bglobal.WantedBotCount, 1);
	bglobal.RemoveAllBots(&map.level, true);
	EXPECT_EQ(bglobal.WantedBotCount, 0);
}

// Leaving a deathmatch level with bots re-adds the same bots, one every 80
// tics; the first 80 tics after the tic that loaded the level (whose own
// turn of the manager came before the load).
TEST_F(BotManager, DeathmatchBotsRejoinPaced)
{
	Load("{ name Alpha }\n{ name Bravo }\n{ name Charlie }");
	LevelBuilder map;
	map.AddSector(0, 128);
	map.Box(-512, -512, 512, 512, 0);
	map.Finish();
	gamestate = GS_LEVEL;
	bglobal.RespawnNames.Clear();
	for (const char* name : { "Charlie", "Alpha", "Bravo" }) bglobal.RespawnNames.Push(name);
	bglobal.WantedBotCount = 3;
	bglobal.Init();
	std::vector<int> sentAt;
	std::vector<int> slots;
	for (int tic = 1; tic <= 300; tic++)
	{
		bglobal.Main(&map.level);
		const std::string sent = Sent();
		if (!sent.empty())
		{
			sentAt.push_back(tic);
			slots.push_back(sent[1]);
			// The command arrives: the bot is in the game.
			bglobal.RosterEntry(sent[1])->State = BOTSTATE_INGAME;
			bglobal.BotCount++;
		}
	}
	EXPECT_EQ(sentAt, (std::vector<int> { 81, 161, 241 }));
	EXPECT_EQ(slots, (std::vector<int> { 0, 2, 1 }));
}

TEST_F(BotManager, BrainSavegameForm)
{
	LevelBuilder map;
	map.AddSector(0, 128);
	map.Box(-512, -512, 512, 512, 0);
	map.Finish();
	AActor* target = Put(map, 100, 0);
	DBot* bot = Create<DBot>();
	bot->Clear();
	EXPECT_TRUE(bot->firstshot);
	bot->angle = 33.5;
	bot->skill = { 10, 20, 30, 40 };
	bot->strafe = 4;
	bot->sleft = true;
	bot->old[0] = 1.25;
	bot->old[1] = -7;
	bot->dest = target;

	FSerializer writer;
	writer.OpenWriter();
	bot->Serialize(writer);
	const std::string json = writer.GetOutput();
	size_t at = 0;
	for (const char* key : { "angle", "dest", "skill", "aiming", "perfection", "reaction", "isp", "strafe", "rocket",
			 "firstshot", "sleft", "allround", "increase", "old" })
	{
		const size_t found = json.find(std::string("\"") + key + "\"", at);
		ASSERT_NE(found, std::string::npos) << key << " " << json;
		at = found;
	}

	// Reading takes at most two elements of "old".
	for (const char* old : { "[5]", "[5,6,7]" })
	{
		SCOPED_TRACE(old);
		DBot* copy = Create<DBot>();
		copy->Clear();
		const std::string text = std::string(R"({"angle":12.5,"skill":{"aiming":7,"isp":9},"strafe":3,"sleft":true,"old":)") +
			old + "}";
		FSerializer reader;
		ASSERT_TRUE(reader.OpenReader(text.data(), text.size()));
		reader.ReadObjects(false);
		copy->Serialize(reader);
		EXPECT_EQ(copy->angle, 12.5);
		EXPECT_EQ(copy->skill.aiming, 7);
		EXPECT_EQ(copy->skill.isp, 9);
		EXPECT_EQ(copy->strafe, 3);
		EXPECT_TRUE(copy->sleft);
		EXPECT_TRUE(copy->firstshot);
		EXPECT_EQ(copy->old[0], 5);
		EXPECT_EQ(copy->old[1], old[2] == ',' ? 6 : 0);
	}
}

} // namespace
