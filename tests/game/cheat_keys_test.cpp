// Cheat words typed during play: which keys are passed on and which eaten,
// the generic words' net commands in every game, the words that run console
// commands or print, the gate and the all-games mode, the refusal in a
// network game, and events that are not key presses.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "console/bindings.h"
#include "console/command_line.h"
#include "console/cvars.h"
#include "console/dispatch.h"
#include "console/events.h"
#include "console/game_state.h"
#include "game/cheats/cheat_keys.h"
#include "game/flow/game_ticker.h"
#include "game/network/network.h"
#include "world/world_state.h"
#include "level/gamedefs/game_info.h"
#include "level/level_locals.h"
#include "support/print_capture.h"
#include "ui/automap/automap.h"
#include "utility/system_hooks.h"
#include "console/cvar_definitions.h"
#include "draw2d/video.h"

namespace
{

using Bytes = std::vector<uint8_t>;

// Takes over the named console commands for the life of the object and lists
// the command lines they were given. A command the engine already has gets
// its handler back afterwards.
class CommandLog
{
public:
	explicit CommandLog(std::initializer_list<const char*> names)
	{
		for (const char* name : names)
		{
			auto record = [this](FCommandLine& argv, int) {
				std::string line;
				for (int i = 0; i < argv.argc(); i++)
				{
					line += (i > 0 ? " " : "") + std::string(argv[i]);
				}
				lines.push_back(line);
			};
			if (FConsoleCommand* existing = FConsoleCommand::FindByName(name))
			{
				taken.push_back({ existing, existing->handler });
				existing->handler = record;
			}
			else
			{
				added.push_back(std::make_unique<FConsoleCommand>(name, record));
			}
		}
	}

	~CommandLog()
	{
		for (Taken& entry : taken)
		{
			entry.command->handler = entry.handler;
		}
	}

	std::vector<std::string> lines;

private:
	struct Taken
	{
		FConsoleCommand* command;
		FConsoleCommand::Handler handler;
	};
	std::vector<Taken> taken;
	std::vector<std::unique_ptr<FConsoleCommand>> added;
};

bool NotANetGame()
{
	return false;
}

bool InANetGame()
{
	return true;
}

class CheatKeys : public ::testing::Test
{
protected:
	void SetUp() override
	{
		savedGameType = gameinfo.gametype;
		savedNoTyped = gameinfo.noTypedCheats;
		savedNetGame = SystemHooks.System_NetGame;
		savedLevel = ::Level;
		SystemHooks.System_NetGame = NotANetGame;
		gameinfo.gametype = GAME_Doom;
		gameinfo.noTypedCheats = false;
		nocheats = false;
		allcheats = false;
		cl_blockcheats = 0;
		sv_cheats = false;
		ticker = false;
		am_cheat = 0;
		automapactive = false;
		level.MapName = "MAP04";
		::Level = &level;
		ST_ResetCheats();
		gamestate = GS_LEVEL;
		gameaction = ga_nothing;
		maketic = 0;
		ticdup = 1;
		Net_NewMakeTic();
	}

	void TearDown() override
	{
		ST_ResetCheats();
		gameinfo.gametype = savedGameType;
		gameinfo.noTypedCheats = savedNoTyped;
		SystemHooks.System_NetGame = savedNetGame;
		netgame = false;
		::Level = savedLevel;
		nocheats = false;
		allcheats = false;
		cl_blockcheats = 0;
		sv_cheats = false;
		ticker = false;
		am_cheat = 0;
		automapactive = false;
		gamestate = GS_STARTUP;
		Net_NewMakeTic();
	}

	static event_t Key(char character, uint8_t type = EV_KeyDown)
	{
		event_t event;
		event.type = type;
		event.data1 = int16_t(uint8_t(character));
		event.data2 = int16_t(uint8_t(character));
		return event;
	}

	// Types the text through the responder: '+' for each key eaten, '-' for
	// each passed on.
	static std::string Type(const char* text, const std::function<bool(event_t*)>& responder = ST_Responder)
	{
		std::string eaten;
		for (const char* c = text; *c != '\0'; c++)
		{
			event_t event = Key(*c);
			eaten += responder(&event) ? '+' : '-';
		}
		return eaten;
	}

	// The net commands written for this tic so far; the stream starts over.
	static Bytes Sent()
	{
		const uint8_t* data = TicCommandStream.CurrentData();
		Bytes bytes(data, data + TicCommandStream.Used());
		Net_NewMakeTic();
		return bytes;
	}

	// Every word's position and argument count.
	static std::vector<std::pair<const uint8_t*, int>> Positions()
	{
		std::vector<std::pair<const uint8_t*, int>> positions;
		for (ECheatTable table : { ECheatTable::Doom, ECheatTable::Heretic, ECheatTable::Hexen, ECheatTable::Strife,
				 ECheatTable::Chex, ECheatTable::Extra })
		{
			for (const cheatseq_t& cheat : ST_CheatTable(table))
			{
				positions.push_back({ cheat.Pos, cheat.CurrentArg });
			}
		}
		return positions;
	}

	FLevelLocals level;
	FLevelLocals* savedLevel = nullptr;
	int savedGameType = 0;
	bool savedNoTyped = false;
	bool (*savedNetGame)() = nullptr;
};

TEST_F(CheatKeys, TablesHaveTheirFixedLengths)
{
	const struct
	{
		ECheatTable table;
		size_t length;
	} tables[] = { { ECheatTable::Doom, 17 }, { ECheatTable::Heretic, 25 }, { ECheatTable::Hexen, 13 },
		{ ECheatTable::Strife, 22 }, { ECheatTable::Chex, 15 }, { ECheatTable::Extra, 1 } };
	for (const auto& entry : tables)
	{
		EXPECT_EQ(ST_CheatTable(entry.table).size(), entry.length) << int(entry.table);
	}
}

TEST_F(CheatKeys, DoomWordsAndTheKeysTheyEat)
{
	struct Case
	{
		const char* typed;
		Bytes sent;
		const char* eaten;
		const char* printed;
	};
	const Case cases[] = {
		{ "iddqd", { NETCMD_GENERICCHEAT, 18 }, "--+++", "" },
		{ "idkfa", { NETCMD_GENERICCHEAT, 4 }, "--+++", "" },
		{ "idfa", { NETCMD_GENERICCHEAT, 5 }, "--++", "" },
		{ "idspispopd", { NETCMD_GENERICCHEAT, 1 }, "--++++++++", "" },
		{ "idclip", { NETCMD_GENERICCHEAT, 1 }, "--++++", "" },
		{ "idchoppers", { NETCMD_GENERICCHEAT, 3 }, "--++++++++", "" },
		// On the way the menu word is typed whole and shows its text.
		{ "idbeholdv", { NETCMD_GENERICCHEAT, 6 }, "--+++++++", "STSTR_BEHOLD\n" },
		{ "idbeholdl", { NETCMD_GENERICCHEAT, 11 }, "--+++++++", "STSTR_BEHOLD\n" },
		// The menu word eats its last key only because the longer behold
		// words have come far enough.
		{ "idbehold", {}, "--++++++", "STSTR_BEHOLD\n" },
		// The map reveal leaves the key to the others while the map is shut.
		{ "iddt", {}, "--+-", "" },
		// A wrong second key is not tried as a first letter again.
		{ "iiddqd", {}, "------", "" },
		{ "xiddqd", { NETCMD_GENERICCHEAT, 18 }, "---+++", "" },
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.typed);
		ST_ResetCheats();
		PrintCapture capture;
		EXPECT_EQ(Type(c.typed), c.eaten);
		EXPECT_EQ(Sent(), c.sent);
		EXPECT_EQ(capture.Take(), c.printed);
		EXPECT_EQ(am_cheat, 0);
	}
}

TEST_F(CheatKeys, TheMapRevealStepsWhileTheMapIsOpen)
{
	automapactive = true;
	const int steps[] = { 1, 2, 0, 1 };
	for (int expected : steps)
	{
		EXPECT_EQ(Type("iddt"), "--++");
		EXPECT_EQ(am_cheat, expected);
	}
	EXPECT_EQ(Sent(), Bytes());
}

TEST_F(CheatKeys, GenericWordsOfEveryGame)
{
	struct Case
	{
		int game;
		const char* typed;
		int cheat;
	};
	// Placeholder words stand for the Strife and Chex words not settled yet.
	const Case cases[] = {
		{ GAME_Heretic, "quicken", 0 }, { GAME_Heretic, "kitty", 1 }, { GAME_Heretic, "cockadoodledoo", 22 },
		{ GAME_Heretic, "massacre", 19 }, { GAME_Heretic, "gimmea", 38 }, { GAME_Heretic, "gimmez", 48 },
		{ GAME_Heretic, "idkfa", 26 }, { GAME_Heretic, "iddqd", 27 },
		{ GAME_Hexen, "satan", 0 }, { GAME_Hexen, "nra", 5 }, { GAME_Hexen, "indiana", 28 },
		{ GAME_Hexen, "butcher", 19 }, { GAME_Hexen, "conan", 26 },
		{ GAME_Strife, "omnipotent", 18 }, { GAME_Strife, "gripper", 32 }, { GAME_Strife, "pumpupt", 14 },
		{ GAME_Strife, "lego", 34 }, { GAME_Strife, "qzsa", 1 }, { GAME_Strife, "qzsb", 19 },
		{ GAME_Strife, "qzsc", 33 },
		{ GAME_Chex, "qzcc", 18 }, { GAME_Chex, "qzcd", 4 }, { GAME_Chex, "qzcm", 3 },
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.typed);
		gameinfo.gametype = c.game;
		ST_ResetCheats();
		Type(c.typed);
		EXPECT_EQ(Sent(), (Bytes { NETCMD_GENERICCHEAT, uint8_t(c.cheat) }));
	}
	// Another game's words mean nothing; an unknown game type has none.
	gameinfo.gametype = GAME_Hexen;
	Type("iddqd");
	gameinfo.gametype = 0;
	Type("iddqd");
	EXPECT_EQ(Sent(), Bytes());
}

TEST_F(CheatKeys, WordsThatRunCommandsOrPrint)
{
	struct Case
	{
		int game;
		const char* typed;
		const char* command;
		const char* printed;
	};
	const Case cases[] = {
		{ GAME_Doom, "idmus01", "idmus 01", "" },
		{ GAME_Doom, "idclev15", "idclev 15", "" },
		{ GAME_Doom, "idmypos", "toggle idmypos", "" },
		{ GAME_Heretic, "engage12", "idclev 12", "" },
		{ GAME_Heretic, "noise", "stat sounddebug", "" },
		{ GAME_Heretic, "ticker", "", "TXT_CHEATTICKERON\n" },
		{ GAME_Heretic, "ticker", "", "TXT_CHEATTICKEROFF\n" },
		{ GAME_Hexen, "visit05", "hxvisit 05", "" },
		{ GAME_Hexen, "where", "toggle idmypos", "" },
		{ GAME_Strife, "spin07", "idmus 07", "" },
		{ GAME_Strife, "rift22", "idclev 22", "" },
		{ GAME_Strife, "scoot3", "changemap MAP04 3", "" },
		{ GAME_Strife, "gps", "toggle idmypos", "" },
		{ GAME_Strife, "dots", "", "TXT_CHEATTICKERON\n" },
		{ GAME_Strife, "pumpup", "", "Bzrk, Inviso, Mask, Health, Pack, Stats\n" },
		{ GAME_Chex, "qzca", "toggle idmypos", "" },
		{ GAME_Chex, "qzcn13", "idclev 13", "" },
		{ GAME_Chex, "idmus02", "idmus 02", "" },
	};
	CommandLog log({ "idmus", "idclev", "hxvisit", "changemap", "toggle", "stat" });
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.typed);
		gameinfo.gametype = c.game;
		ST_ResetCheats();
		log.lines.clear();
		PrintCapture capture;
		const std::string eaten = Type(c.typed);
		EXPECT_EQ(log.lines, *c.command != '\0' ? std::vector<std::string> { c.command } : std::vector<std::string>());
		EXPECT_EQ(capture.Take(), c.printed);
		EXPECT_EQ(eaten.back(), '+');
		EXPECT_EQ(Sent(), Bytes());
	}
	EXPECT_TRUE(ticker);

	// A map name too long for the command line is cut with the line at 63
	// characters.
	gameinfo.gametype = GAME_Strife;
	level.MapName = FString(std::string(70, 'M').c_str());
	log.lines.clear();
	ST_ResetCheats();
	Type("scoot7");
	ASSERT_EQ(log.lines.size(), 1u);
	EXPECT_EQ(log.lines[0], "changemap " + std::string(53, 'M'));
}

TEST_F(CheatKeys, TheGateAndTheAllGamesMode)
{
	struct Case
	{
		const char* what;
		bool noCheats;
		int blockCheats;
		bool noKeyboardCheats;
		bool allCheats;
		bool matched;
	};
	const Case cases[] = {
		{ "plain", false, 0, false, false, true },
		{ "nocheats", true, 0, false, false, false },
		{ "cl_blockcheats", false, 1, false, false, false },
		{ "NoKeyboardCheats", false, 0, true, false, false },
		{ "NoKeyboardCheats with allcheats", false, 0, true, true, true },
		{ "nocheats beats allcheats", true, 0, false, true, false },
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.what);
		nocheats = c.noCheats;
		cl_blockcheats = c.blockCheats;
		gameinfo.noTypedCheats = c.noKeyboardCheats;
		allcheats = c.allCheats;
		ST_ResetCheats();
		const auto untouched = Positions();
		EXPECT_EQ(Type("iddqd"), c.matched ? "--+++" : "-----");
		EXPECT_EQ(Sent(), c.matched ? (Bytes { NETCMD_GENERICCHEAT, 18 }) : Bytes());
		if (!c.matched)
		{
			EXPECT_EQ(Positions(), untouched);
		}
	}
}

TEST_F(CheatKeys, AllCheatsPreferDoomsWords)
{
	allcheats = true;
	struct Case
	{
		int game;
		const char* typed;
		int cheat;
	};
	const Case cases[] = {
		{ GAME_Doom, "gimmea", 38 },
		{ GAME_Doom, "tntem", 19 },
		{ GAME_Doom, "idkfa", 4 },
		{ GAME_Doom, "iddqd", 18 },
		{ GAME_Doom, "satan", 0 },
		{ GAME_Doom, "omnipotent", 18 },
		{ GAME_Doom, "qzcd", 4 },
		// The game type does not matter.
		{ GAME_Hexen, "iddqd", 18 },
		{ GAME_Strife, "gimmez", 48 },
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.typed);
		gameinfo.gametype = c.game;
		ST_ResetCheats();
		Type(c.typed);
		EXPECT_EQ(Sent(), (Bytes { NETCMD_GENERICCHEAT, uint8_t(c.cheat) }));
	}
	// Chex's music word is left out: Doom's runs, once.
	CommandLog log({ "idmus" });
	ST_ResetCheats();
	Type("idmus11");
	EXPECT_EQ(log.lines, std::vector<std::string> { "idmus 11" });
}

TEST_F(CheatKeys, ANetworkGameRefusesCheckedWordsUnlessTheServerAllows)
{
	SystemHooks.System_NetGame = InANetGame;
	netgame = true;
	CommandLog log({ "idclev" });
	PrintCapture capture;
	automapactive = true;
	EXPECT_EQ(Type("iddqd"), "--++-");
	EXPECT_EQ(Sent(), Bytes());
	EXPECT_EQ(capture.Take(), "Cheats are not allowed in this game.\n");
	Type("iddt");
	EXPECT_EQ(am_cheat, 0);
	capture.Take();
	// Words without the check run their commands, which check for themselves.
	EXPECT_EQ(Type("idclev12"), "--++++++");
	EXPECT_EQ(log.lines, std::vector<std::string> { "idclev 12" });
	EXPECT_EQ(capture.Take(), "");

	sv_cheats = true;
	EXPECT_EQ(Type("iddqd"), "--+++");
	EXPECT_EQ(Sent(), (Bytes { NETCMD_GENERICCHEAT, 18 }));
	EXPECT_EQ(capture.Take(), "");
}

TEST_F(CheatKeys, OtherEventsLeaveEveryWordWhereItIs)
{
	allcheats = true;
	Type("idd");
	const auto before = Positions();
	const event_t others[] = { Key('q', EV_KeyUp), Key('q', EV_Mouse), Key('q', EV_GUI_Event), Key('q', EV_None) };
	for (event_t event : others)
	{
		EXPECT_FALSE(ST_Responder(&event)) << int(event.type);
		EXPECT_EQ(Positions(), before) << int(event.type);
	}
	EXPECT_EQ(Type("qd"), "++");
	EXPECT_EQ(Sent(), (Bytes { NETCMD_GENERICCHEAT, 18 }));
}

TEST_F(CheatKeys, TheGameResponderOffersKeysInALevelBeforeTheBindings)
{
	int boundRuns = 0;
	FConsoleCommand bound("cheatkeys_bound", [&](FCommandLine&, int) { boundRuns++; });
	ASSERT_TRUE(bound.IsRegistered());
	Bindings.SetBind('i', "cheatkeys_bound");
	Bindings.SetBind('q', "cheatkeys_bound");

	Type("iddqd", G_Responder);
	EXPECT_EQ(Sent(), (Bytes { NETCMD_GENERICCHEAT, 18 }));
	EXPECT_EQ(boundRuns, 1) << "the first key is passed on to its binding, the eaten q is not";

	gamestate = GS_FINALE;
	Type("iddqd", G_Responder);
	EXPECT_EQ(Sent(), Bytes());
	EXPECT_EQ(boundRuns, 3);
	Bindings.SetBind('i', "");
	Bindings.SetBind('q', "");
}

}
