// The net command stream and the net commands: the stream's slots and their
// growth, every command's payload run and stepped over alike, the commands'
// own effects, the controller list, and the cheat commands' need of the
// server's consent in a network game.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "console/cvar_callbacks.h"
#include "console/dispatch.h"
#include "game/flow/system_callbacks.h"
#include "world/world_state.h"
#include "game/network/network.h"
#include "world/user_info.h"
#include "level/level_locals.h"
#include "world/weapon_slots.h"
#include "ui/savegame/save_names.h"
#include "utility/engine_errors.h"
#include "../objects/objects_support.h"
#include "console/cvar_definitions.h"
#include "console/printf.h"

namespace
{

using Bytes = std::vector<uint8_t>;
using objectstest::PrintCapture;

void ResetGame()
{
	for (int i = 0; i < MAXPLAYERS; i++)
	{
		players[i] = player_t();
		playeringame[i] = false;
	}
	netgame = false;
	multiplayer = false;
	consoleplayer = 0;
	Net_Arbitrator = 0;
	maketic = 0;
	ticdup = 1;
	gametic = 0;
	paused = 0;
	gameaction = ga_nothing;
	savegamefile = "";
	savedescription = "";
	NextSkill = -1;
	Level = nullptr;
	demorecording = false;
	demoplayback = false;
	sv_cheats = false;
	dmflags2 = 0;
	developer = 0;
}

class NetCommands : public objectstest::RegistryTest
{
protected:
	void SetUp() override
	{
		RegistryTest::SetUp();
		ResetGame();
		gamestate = GS_LEVEL;
		playeringame[0] = playeringame[1] = true;
		players[0].userinfo.Reset(0);
		players[1].userinfo.Reset(1);
		D_ReadUserInfoStrings(0, "\\name\\Alice", false);
		D_ReadUserInfoStrings(1, "\\name\\Bob", false);
		Net_NewMakeTic();
	}

	void TearDown() override
	{
		ResetGame();
		gamestate = GS_STARTUP;
		Net_NewMakeTic();
		RegistryTest::TearDown();
	}

	static Bytes Written()
	{
		const uint8_t* data = TicCommandStream.CurrentData();
		return Bytes(data, data + TicCommandStream.Used());
	}

	// Runs one command from an exactly sized copy; what was printed.
	static std::string Run(int code, const Bytes& payload, int player, size_t* consumed = nullptr,
		bool* failed = nullptr)
	{
		std::unique_ptr<uint8_t[]> copy(new uint8_t[payload.size() + 1]);
		if (!payload.empty())
		{
			memcpy(copy.get(), payload.data(), payload.size());
		}
		FByteReader reader(copy.get(), payload.size());
		PrintCapture capture;
		Net_DoCommand(code, reader, player);
		if (consumed != nullptr)
		{
			*consumed = reader.Offset();
		}
		if (failed != nullptr)
		{
			*failed = reader.Failed();
		}
		return capture.Take();
	}
};

Bytes String(const char* text)
{
	return Bytes(text, text + strlen(text) + 1);
}

Bytes operator+(Bytes left, const Bytes& right)
{
	left.insert(left.end(), right.begin(), right.end());
	return left;
}

Bytes Int32(int32_t value)
{
	return { uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value) };
}

// ---------------------------------------------------------------------------

TEST(NetCommandStream, GrowsEveryBufferTogetherAndKeepsTheSlot)
{
	developer = 3;
	PrintCapture capture;
	FTicCommandStream stream;
	const uint8_t early = 1;
	stream.Write(&early, 1);
	EXPECT_EQ(stream.Used(), 0u) << "a write before the first tic is dropped";
	EXPECT_EQ(stream.Capacity(), 256u);
	EXPECT_EQ(capture.Text(), "");

	stream.NewMakeTic(0);
	for (int i = 0; i < 300; i++)
	{
		const uint8_t byte = uint8_t(i);
		stream.Write(&byte, 1);
	}
	EXPECT_EQ(stream.Capacity(), 512u);
	EXPECT_EQ(capture.Take(), "Expanding special size to 512\n");
	stream.NewMakeTic(1);
	EXPECT_EQ(stream.SlotLength(0), 300u);
	for (int i = 0; i < 300; i++)
	{
		ASSERT_EQ(stream.SlotData(0)[i], uint8_t(i)) << i;
	}
	EXPECT_EQ(stream.Used(), 0u);

	// Opening the same tic again starts it over; slot 37 is slot 1.
	const uint8_t bytes[] = { 5, 6 };
	stream.Write(bytes, 2);
	stream.NewMakeTic(1);
	EXPECT_EQ(stream.Used(), 0u);
	stream.Write(bytes, 2);
	stream.NewMakeTic(37);
	EXPECT_EQ(stream.SlotLength(1), 2u);

	// Growth while a later slot is written keeps that slot's bytes and goes
	// on writing where it left off.
	stream.NewMakeTic(41);
	for (int i = 0; i < 600; i++)
	{
		const uint8_t byte = uint8_t(i * 7);
		stream.Write(&byte, 1);
	}
	EXPECT_EQ(stream.Capacity(), 1024u);
	stream.NewMakeTic(42);
	ASSERT_EQ(stream.SlotLength(41 % BACKUPTICS), 600u);
	for (int i = 0; i < 600; i++)
	{
		ASSERT_EQ(stream.SlotData(41 % BACKUPTICS)[i], uint8_t(i * 7)) << i;
	}
	developer = 0;
}

TEST(NetCommandStream, TheGlobalWritersFollowMaketic)
{
	ResetGame();
	maketic = 10;
	ticdup = 2;
	Net_NewMakeTic();
	EXPECT_EQ(TicCommandStream.CurrentTic(), 5);
	Net_WriteInt8(0xAB);
	Net_WriteInt16(-2);
	Net_WriteInt32(0x01020304);
	Net_WriteInt64(1);
	Net_WriteFloat(1.0f);
	Net_WriteDouble(-2.0);
	Net_WriteString("hi");
	const uint8_t raw[] = { 9, 8 };
	Net_WriteBytes(raw, 2);
	const uint8_t* data = TicCommandStream.CurrentData();
	EXPECT_EQ(Bytes(data, data + TicCommandStream.Used()),
		(Bytes { 0xAB, 0xFF, 0xFE, 1, 2, 3, 4, 0, 0, 0, 0, 0, 0, 0, 1, 0x3F, 0x80, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0, 'h',
			'i', 0, 9, 8 }));
	ResetGame();
	Net_NewMakeTic();
}

// ---------------------------------------------------------------------------

struct Sample
{
	int code;
	Bytes payload;
};

// One payload for every valid command.
std::vector<Sample> Samples()
{
	const Bytes summonExtras = Bytes { 0, 90, 0, 7, 80 } + Int32(1) + Int32(2) + Int32(3) + Int32(4) + Int32(5);
	return {
		{ NETCMD_MUSICCHANGE, String("D_RUNNIN") },
		{ NETCMD_PRINT, String("") },
		{ NETCMD_CENTERPRINT, String("mid") },
		{ NETCMD_USERINFOCHANGED, String("\\name\\Carol") },
		{ NETCMD_SERVERINFOCHANGED, Bytes { 0x44, 'a', 'b', 'c', 'd' } + Int32(5) },
		{ NETCMD_GENERICCHEAT, { 3 } },
		{ NETCMD_GIVECHEAT, String("Shotgun") + Int32(1) },
		{ NETCMD_SAYTEXT, Bytes { 0 } + String("") },
		{ NETCMD_CHANGEMAPSTART, String("MAP02") },
		{ NETCMD_KILLSELF, {} },
		{ NETCMD_ADDBOT, Bytes { 1 } + String("bot") + Int32(2) },
		{ NETCMD_REMOVEALLBOTS, {} },
		{ NETCMD_INVUSEALL, {} },
		{ NETCMD_INVUSE, Int32(7) },
		{ NETCMD_PAUSE, {} },
		{ NETCMD_SAVEGAME, String("save1") + String("desc") },
		{ NETCMD_SUMMON, String("Imp") },
		{ NETCMD_FOVFORALL, { 0x42, 0xB4, 0, 0 } },
		{ NETCMD_MYFOV, { 0x42, 0xB4, 0, 0 } },
		{ NETCMD_CHANGEMAP, Bytes { 1 } + String("MAP03") },
		{ NETCMD_RUNSCRIPT, Bytes { 0, 5, 2 } + Int32(1) + Int32(2) },
		{ NETCMD_SERVERFLAGCHANGED, { 0x03, 'a', 'b', 'c', 0x23 } },
		{ NETCMD_INVDROP, Int32(7) + Int32(2) },
		{ NETCMD_WARP, { 0, 1, 0, 2, 0, 3 } },
		{ NETCMD_CENTERVIEW, {} },
		{ NETCMD_SUMMONFRIEND, String("Imp") },
		{ NETCMD_SPRAY, String("Blood") },
		{ NETCMD_CROUCHTOGGLE, {} },
		{ NETCMD_RUNSCRIPTALWAYS, Bytes { 0, 5, 1 } + Int32(9) },
		{ NETCMD_CHECKAUTOSAVE, {} },
		{ NETCMD_DOAUTOSAVE, {} },
		{ NETCMD_MORPH, String("Pig") },
		{ NETCMD_SUMMONFOE, String("Imp") },
		{ NETCMD_TAKECHEAT, String("Shell") + Int32(4) },
		{ NETCMD_ADDCONTROLLER, { 1 } },
		{ NETCMD_DELCONTROLLER, { 1 } },
		{ NETCMD_KILLCLASS, String("Actor") },
		{ NETCMD_SUMMON2, String("Imp") + summonExtras },
		{ NETCMD_SUMMONFRIEND2, String("Imp") + summonExtras },
		{ NETCMD_SUMMONFOE2, String("Imp") + summonExtras },
		{ NETCMD_ADDSLOTDEFAULT, { 2, 0x81, 0x05 } },
		{ NETCMD_ADDSLOT, { 3, 0x04 } },
		{ NETCMD_SETSLOT, { 1, 2, 0x01, 0x82, 0x00 } },
		{ NETCMD_SUMMONMBF, String("Imp") },
		{ NETCMD_CONVERSATION, { 1, 2, 3 } },
		{ NETCMD_CONVNULL, {} },
		{ NETCMD_CONVCLOSE, {} },
		{ NETCMD_RUNSPECIAL, Bytes { 0, 80, 6 } + Int32(1) + Int32(2) + Int32(3) + Int32(4) + Int32(5) + Int32(6) },
		{ NETCMD_SETPITCHLIMIT, { 30, 40 } },
		{ NETCMD_RUNNAMEDSCRIPT, String("Intro") + Bytes { 0x82 } + Int32(1) + Int32(2) },
		{ NETCMD_RESETCAMERA, {} },
		{ NETCMD_CLEARWEAPONSLOTS, { 1, 2, 1, 0x05 } },
		{ NETCMD_REMOVECLASS, String("Actor") },
		{ NETCMD_LEVELCHANGE, {} },
		{ NETCMD_NETEVENT, String("ev") + Bytes { 3 } + Int32(1) + Int32(2) + Int32(3) + Bytes { 1 } },
		{ NETCMD_MDK, String("Fire") },
		{ NETCMD_SETINV, String("Clip") + Int32(16) + Bytes { 1 } },
		{ NETCMD_ENDOFTIC, {} },
		{ NETCMD_NETCOMMAND, String("cmd") + Bytes { 0, 2, 0xAA, 0xBB } },
		{ NETCMD_CHANGESKILL, Int32(3) },
	};
}

TEST_F(NetCommands, RunningAndSkippingStopAtTheSamePlace)
{
	const std::vector<Sample> samples = Samples();
	std::vector<bool> covered(76, false);
	for (const Sample& sample : samples)
	{
		covered[size_t(sample.code)] = true;
		size_t consumed = 0;
		bool failed = true;
		Run(sample.code, sample.payload, 1, &consumed, &failed);
		EXPECT_FALSE(failed) << sample.code;
		EXPECT_EQ(consumed, sample.payload.size()) << sample.code;

		// A byte after the payload: skipping must not take it either.
		const Bytes padded = sample.payload + Bytes { 0xEE };
		FByteReader skipper(padded.data(), padded.size());
		Net_SkipCommand(sample.code, skipper);
		EXPECT_FALSE(skipper.Failed()) << sample.code;
		EXPECT_EQ(skipper.Offset(), sample.payload.size()) << sample.code;

		// Cut anywhere, neither reads past the end and both fail.
		for (size_t length = 0; length < sample.payload.size(); length++)
		{
			const Bytes cut(sample.payload.begin(), sample.payload.begin() + long(length));
			Run(sample.code, cut, 1, &consumed, &failed);
			EXPECT_TRUE(failed) << sample.code << " cut to " << length;
			std::unique_ptr<uint8_t[]> exact(new uint8_t[length + 1]);
			memcpy(exact.get(), cut.data(), length);
			FByteReader cutSkipper(exact.get(), length);
			Net_SkipCommand(sample.code, cutSkipper);
			EXPECT_TRUE(cutSkipper.Failed()) << sample.code << " cut to " << length;
		}
		gamestate = GS_LEVEL;
		paused = 0;
	}
	for (int code = NETCMD_MUSICCHANGE; code <= NETCMD_CHANGESKILL; code++)
	{
		const bool invalid = code == 7 || code == 13 || (code >= 22 && code <= 25) || code == 30 || code == 31 ||
							 code == 45 || code == 46 || code == 51 || code == 64;
		EXPECT_EQ(covered[size_t(code)], !invalid) << code;
	}
}

TEST_F(NetCommands, InvalidCodesEndTheTic)
{
	for (int code : { 0, 3, 7, 13, 22, 64, 76, 255 })
	{
		try
		{
			Run(code, {}, 0);
			ADD_FAILURE() << code;
		}
		catch (const CRecoverableError& error)
		{
			EXPECT_EQ(std::string(error.GetMessage()), "Unknown net command: " + std::to_string(code));
		}
	}
	// Code 13 is stepped over as one byte all the same.
	const uint8_t thirteen[] = { 1 };
	FByteReader skipper(thirteen, 1);
	Net_SkipCommand(13, skipper);
	EXPECT_TRUE(skipper.AtEnd());

	const Bytes tic = Bytes { NETCMD_PRINT } + String("a") + Bytes { 7, NETCMD_PRINT } + String("b");
	PrintCapture capture;
	EXPECT_THROW(Net_RunCommands(tic.data(), tic.size(), 0), CRecoverableError);
	EXPECT_EQ(capture.Text(), "a") << "the tic's later commands do not run";
}

TEST_F(NetCommands, EffectsOnThePlayersAndTheGame)
{
	Run(NETCMD_SETPITCHLIMIT, { 30, 40 }, 1);
	EXPECT_EQ(players[1].MinPitch, -30);
	EXPECT_EQ(players[1].MaxPitch, 40);

	auto* pawn = reinterpret_cast<AActor*>(&players[1]);
	players[1].mo = pawn;
	Run(NETCMD_RESETCAMERA, {}, 1);
	EXPECT_EQ(players[1].camera, pawn);
	players[1].mo = nullptr;

	Run(NETCMD_CENTERVIEW, {}, 1);
	EXPECT_TRUE(players[1].centering);

	Run(NETCMD_CHANGESKILL, Int32(4), 1);
	EXPECT_EQ(NextSkill, 4);

	Run(NETCMD_MYFOV, { 0x42, 0xC8, 0, 0 }, 1);
	EXPECT_EQ(players[1].DesiredFOV, 100.f);
	EXPECT_EQ(players[0].DesiredFOV, 90.f);

	Run(NETCMD_PAUSE, {}, 1);
	EXPECT_EQ(paused, 2);
	Run(NETCMD_PAUSE, {}, 0);
	EXPECT_EQ(paused, 0);

	Run(NETCMD_DOAUTOSAVE, {}, 0);
	EXPECT_EQ(gameaction, ga_autosave);
	Run(NETCMD_CHECKAUTOSAVE, {}, 0);
	EXPECT_EQ(Written(), Bytes { NETCMD_DOAUTOSAVE });

	EXPECT_EQ(Run(NETCMD_KILLCLASS, String("Actor"), 0), "Killed 0 monsters of type Actor.\n");
	EXPECT_EQ(Run(NETCMD_REMOVECLASS, String("NoSuchThing"), 0), "NoSuchThing is not an actor class.\n");
	EXPECT_EQ(Run(NETCMD_REMOVEALLBOTS, {}, 0), "Removed all bots\n");
	EXPECT_EQ(Run(NETCMD_MORPH, String("Pig"), 0), "Morph failed.\n");
	EXPECT_EQ(Run(NETCMD_MORPH, String("Pig"), 1), "") << "only the morphed player's node reports";
}

TEST_F(NetCommands, SlotCommandsReachTheNamedPlayersSlots)
{
	// Any stand-in class will do: only emptying is looked at.
	auto* marker = reinterpret_cast<PClassActor*>(&players[7]);
	auto fill = [&] {
		for (player_t& player : players) player.weapons.Slots[2].Weapons.Push(SlotEntry{ marker, 0 });
	};
	fill();
	Run(NETCMD_SETSLOT, { 2, 0 }, 1);
	EXPECT_EQ(players[1].weapons.Slots[2].Size(), 0);
	EXPECT_EQ(players[0].weapons.Slots[2].Size(), 1);

	size_t consumed = 0;
	bool failed = true;
	Run(NETCMD_CLEARWEAPONSLOTS, { 0, 2, 0 }, 1, &consumed, &failed);
	EXPECT_EQ(players[0].weapons.Slots[2].Size(), 1) << "player 1 is not the arbitrator";
	EXPECT_EQ(consumed, 3u);
	EXPECT_FALSE(failed);
	fill();
	Run(NETCMD_CLEARWEAPONSLOTS, { 1, 2, 0 }, 0);
	EXPECT_EQ(players[1].weapons.Slots[2].Size(), 1) << "player 1 is no bot";
	players[1].Bot = reinterpret_cast<DBot*>(&players[6]);
	Run(NETCMD_CLEARWEAPONSLOTS, { 1, 2, 0 }, 0);
	EXPECT_EQ(players[1].weapons.Slots[2].Size(), 0);
	for (player_t& player : players) player.weapons.Clear();
}

TEST_F(NetCommands, SaveNamesFromOtherNodesLoseTheirFolder)
{
	Run(NETCMD_SAVEGAME, String("dir/slot1") + String("Mine"), 0);
	EXPECT_EQ(gameaction, ga_savegame);
	EXPECT_STREQ(savegamefile.GetChars(), "dir/slot1");
	EXPECT_STREQ(savedescription.GetChars(), "Mine");

	Run(NETCMD_SAVEGAME, String("../../etc/slot2") + String("Theirs"), 1);
	EXPECT_STREQ(savegamefile.GetChars(), G_BuildSaveName("slot2").GetChars());
	EXPECT_EQ(strstr(savegamefile.GetChars(), ".."), nullptr);
	EXPECT_STREQ(savedescription.GetChars(), "Theirs");

	// Outside a level both strings are still consumed.
	gamestate = GS_DEMOSCREEN;
	savegamefile = "";
	size_t consumed = 0;
	Run(NETCMD_SAVEGAME, String("x") + String("y"), 1, &consumed);
	EXPECT_EQ(consumed, 4u);
	EXPECT_STREQ(savegamefile.GetChars(), "");
}

TEST_F(NetCommands, ChatReachesTheRightNodes)
{
	const Bytes team = Bytes { 1 } + String("hello");
	players[1].userinfo.TeamChanged(TEAM_NONE);
	const std::string printed = Run(NETCMD_SAYTEXT, team, 1);
	EXPECT_EQ(printed, "Bob\x1c*: hello\x1c*\n") << "a team message without a team goes to everyone";
	EXPECT_EQ(Run(NETCMD_SAYTEXT, Bytes { 2 } + String("waves"), 1), "\x1c+* Bob\x1c+waves\x1c+\n");

	players[1].userinfo.TeamChanged(2);
	players[0].userinfo.TeamChanged(2);
	EXPECT_EQ(Run(NETCMD_SAYTEXT, team, 1), "(Bob\x1c!): hello\x1c!\n");
	players[0].userinfo.TeamChanged(3);
	EXPECT_EQ(Run(NETCMD_SAYTEXT, team, 1), "") << "another team's message";
}

TEST_F(NetCommands, ChatPrintLevels)
{
	const Bytes payload = Bytes { 1 } + String("x");
	std::unique_ptr<uint8_t[]> copy(new uint8_t[payload.size()]);
	memcpy(copy.get(), payload.data(), payload.size());
	PrintCapture capture;
	FByteReader everyone(copy.get(), payload.size());
	Net_DoCommand(NETCMD_SAYTEXT, everyone, 1);
	players[0].userinfo.TeamChanged(1);
	players[1].userinfo.TeamChanged(1);
	FByteReader teamOnly(copy.get(), payload.size());
	Net_DoCommand(NETCMD_SAYTEXT, teamOnly, 1);
	EXPECT_EQ(capture.levels, (std::vector<int> { PRINT_CHAT, PRINT_TEAMCHAT }));
}

TEST_F(NetCommands, FieldOfViewForEveryone)
{
	playeringame[2] = true;
	players[0].DesiredFOV = players[1].DesiredFOV = players[2].DesiredFOV = 90.f;
	players[1].DesiredFOV = 75.f;
	EXPECT_EQ(Run(NETCMD_FOVFORALL, { 0x42, 0xB4, 0, 0 }, 1), "") << "the local value is already 90";
	EXPECT_EQ(players[1].DesiredFOV, 90.f);
	EXPECT_EQ(Run(NETCMD_FOVFORALL, { 0x42, 0xDC, 0, 0 }, 1), "FOV for everyone set to 110\n");
	consoleplayer = 1;
	EXPECT_EQ(Run(NETCMD_FOVFORALL, { 0x42, 0xC8, 0, 0 }, 1), "FOV set to 100\n");
	for (int i = 0; i < 3; i++)
	{
		EXPECT_EQ(players[i].DesiredFOV, 100.f) << i;
	}
	EXPECT_EQ(players[3].DesiredFOV, 90.f) << "not in the game";
}

TEST_F(NetCommands, ControllerList)
{
	{
		PrintCapture capture;
		C_DoCommand("net_addcontroller 1");
		EXPECT_EQ(capture.Take(), "This command can only be used when playing a net game.\n");
		C_DoCommand("net_listcontrollers");
		EXPECT_EQ(capture.Take(), "This command can only be used when playing a net game.\n");
	}
	netgame = true;
	PrintCapture capture;
	C_DoCommand("net_addcontroller");
	EXPECT_EQ(capture.Take(), "Usage: net_addcontroller <player>\n");
	C_DoCommand("net_addcontroller 0");
	EXPECT_EQ(capture.Take(), "The net arbitrator cannot have their status changed on this list.\n");
	C_DoCommand("net_addcontroller 9");
	EXPECT_EQ(capture.Take(), "Player (9) not found!\n");
	C_DoCommand("net_removecontroller 3");
	EXPECT_EQ(capture.Take(), "Player (3) not found!\n");
	EXPECT_TRUE(Written().empty());

	C_DoCommand("net_addcontroller 1");
	const Bytes added = Written();
	EXPECT_EQ(added, (Bytes { 0x30, 0x01 }));
	capture.Take();
	EXPECT_TRUE(Net_RunCommands(added.data(), added.size(), 0));
	EXPECT_TRUE(players[1].settings_controller);
	EXPECT_EQ(capture.Take(), "Bob has been added to the controller list.\n");

	Net_NewMakeTic();
	C_DoCommand("net_addcontroller 1");
	EXPECT_EQ(capture.Take(), "Bob is already on the setting controller list.\n");
	players[0].settings_controller = true;
	C_DoCommand("net_listcontrollers");
	EXPECT_EQ(capture.Take(), "The following players can change the game settings:\n- Alice\n- Bob\n");
	C_DoCommand("net_removecontroller 1");
	EXPECT_EQ(Written(), (Bytes { 0x31, 0x01 }));

	consoleplayer = 1;
	C_DoCommand("net_removecontroller 1");
	EXPECT_EQ(capture.Take(), "This command is only accessible to the net arbitrator.\n");

	// A player number beyond the table is consumed and ignored.
	EXPECT_TRUE(Net_RunCommands(Bytes { NETCMD_ADDCONTROLLER, 200 }.data(), 2, 0));
}

TEST_F(NetCommands, CheatsInANetworkGameNeedTheServer)
{
	const Bytes give = String("Shotgun") + Int32(1);
	// Outside a network game nothing changes.
	EXPECT_EQ(Run(NETCMD_GIVECHEAT, give, 1), "TXT_X_CHEATS: give Shotgun\n");

	netgame = true;
	size_t consumed = 0;
	EXPECT_EQ(Run(NETCMD_GIVECHEAT, give, 1, &consumed), "") << "consumed without effect";
	EXPECT_EQ(consumed, give.size());
	consoleplayer = 1;
	EXPECT_EQ(Run(NETCMD_GIVECHEAT, give, 1), "Cheats are not allowed in this game.\n");
	EXPECT_EQ(Run(NETCMD_REMOVECLASS, String("Actor"), 1), "Cheats are not allowed in this game.\n");
	EXPECT_EQ(Run(NETCMD_GENERICCHEAT, { 20 }, 1), "Cheats are not allowed in this game.\n");
	sv_chasecam = true;
	EXPECT_EQ(Run(NETCMD_GENERICCHEAT, { 20 }, 1), "") << "the chase camera may be allowed alone";
	EXPECT_EQ(Run(NETCMD_GENERICCHEAT, { 5 }, 1), "Cheats are not allowed in this game.\n");
	EXPECT_EQ(Run(NETCMD_PRINT, String("ok\n"), 1), "ok\n") << "other commands run";

	sv_cheats = true;
	consoleplayer = 0;
	EXPECT_EQ(Run(NETCMD_GIVECHEAT, give, 1), "TXT_X_CHEATS: give Shotgun\n");
	EXPECT_EQ(Run(NETCMD_REMOVECLASS, String("Actor"), 1), "Removed 0 actors of type Actor.\n");
}

}

// The console's variables reach the players' records through the game's
// network commands, as the start-up installs them.
TEST_F(NetCommands, ConsoleSettingsTravelAsNetCommands)
{
	ConsoleCallbacks* const saved = C_GetInstalledHandlers();
	FBaseCVar* const colourSetting = FindCVar("color", nullptr);
	ASSERT_NE(colourSetting, nullptr);
	const FString savedColour = colourSetting->GetGenericRep(ECVarType::String).String;
	D_InstallConsoleCallbacks();

	// A player-info setting typed at the console: the command that carries
	// it, once run, is in the player's record.
	C_DoCommand("color \"ff 00 00\"");
	const Bytes colour = Written();
	ASSERT_FALSE(colour.empty());
	EXPECT_EQ(colour[0], NETCMD_USERINFOCHANGED);
	EXPECT_TRUE(Net_RunCommands(colour.data(), colour.size(), 0));
	EXPECT_EQ(players[0].userinfo.GetColor(), 0xFF0000u);
	EXPECT_NE(players[1].userinfo.GetColor(), 0xFF0000u);

	// Another player's setting is that player's own copy.
	FBaseCVar* other = GetCVar(1, "name");
	ASSERT_NE(other, nullptr);
	EXPECT_STREQ(other->GetGenericRep(ECVarType::String).String, "Bob");

	// A server setting of a controller goes out as a command; a player
	// without control is refused and nothing is sent.
	Net_NewMakeTic();
	netgame = true;
	players[0].settings_controller = true;
	const int before = fraglimit;
	C_DoCommand("fraglimit 12");
	EXPECT_EQ(int(fraglimit), before) << "set only when the command runs";
	const Bytes change = Written();
	ASSERT_FALSE(change.empty());
	EXPECT_EQ(change[0], NETCMD_SERVERINFOCHANGED);
	{
		PrintCapture capture;
		EXPECT_TRUE(Net_RunCommands(change.data(), change.size(), 0));
		EXPECT_EQ(capture.Take(), "fraglimit changed to 12\n");
	}
	EXPECT_EQ(int(fraglimit), 12);

	Net_NewMakeTic();
	players[0].settings_controller = false;
	{
		PrintCapture capture;
		C_DoCommand("fraglimit 3");
		EXPECT_EQ(capture.Take(), "Only setting controllers can change server CVAR fraglimit\n");
	}
	EXPECT_TRUE(Written().empty());
	EXPECT_EQ(int(fraglimit), 12);
	C_InstallHandlers(saved);
	fraglimit = before;
	UCVarValue value;
	value.String = savedColour.GetChars();
	colourSetting->SetGenericRep(value, ECVarType::String);
}
