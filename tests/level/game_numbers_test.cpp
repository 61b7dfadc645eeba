// Editor, spawn and conversation numbers from MAPINFO, and the teams of
// TEAMINFO.

#include <climits>

#include "console/dispatch.h"
#include "draw2d/font.h"
#include "world/world_state.h"
#include "world/user_info.h"
#include "world/player.h"
#include "level/gamedefs/editor_numbers.h"
#include "level/gamedefs/teams.h"
#include "level/gamedefs/thing_numbers.h"
#include "mapinfo_support.h"
#include "objects/class_registry.h"
#include "world/actor.h"
#include "support/print_capture.h"
#include "support/console_commands.h"

using mapinfotest::Lumps;
using mapinfotest::MapInfoTest;

using testsupport::RunCommand;

namespace
{

PClass* FixtureActorClass(const char* name)
{
	PClass* cls = RUNTIME_CLASS(AActor)->CreateDerivedClass(name, sizeof(AActor));
	EXPECT_NE(cls, nullptr);
	return cls;
}

class EditorNumbers : public MapInfoTest
{
protected:
	void SetUp() override
	{
		MapInfoTest::SetUp();
		// Other suites parse MAPINFO too and may leave numbers pending; which
		// of them ran first depends on the test order and the share of the
		// program a run gets.
		ClearNumbers();
		PClass::StaticInit();
	}

	void TearDown() override
	{
		PClass::StaticShutdown();
		PClass::bShutdown = false;
		PClass::bVMOperational = false;
		ClearNumbers();
		MapInfoTest::TearDown();
	}

	static void ClearNumbers()
	{
		PendingEditorNumbers.Clear();
		PendingSpawnNumbers.Clear();
		PendingConversationIDs.Clear();
		EditorNumberMap.Clear();
		SpawnNumberMap.Clear();
		ConversationIDMap.Clear();
	}
};
} // namespace

TEST_F(EditorNumbers, DuplicatesWithinOneBlockAreReportedAndTheLaterWins)
{
	PrintCapture capture;
	Mount(std::vector<Lumps>{ { { "MAPINFO", "DoomEdNums { 7001 = EdFixtureA\n 7001 = EdFixtureB }\n" } },
		{ { "MAPINFO", "DoomEdNums { 7002 = EdFixtureA }\nDoomEdNums { 7002 = EdFixtureB }\n" } } });
	int last = 0;
	const int first = fileSystem.FindLump("MAPINFO", &last);
	ASSERT_GE(first, 0);
	FMapInfoParser parse;
	parse.ParseMapInfo(first, gamedefaults, mapdefaults);
	const std::string printed = capture.Take();
	EXPECT_NE(printed.find("Editor Number 7001 defined more than once"), std::string::npos) << printed;
	EXPECT_EQ(printed.find("7002"), std::string::npos) << printed;
	ASSERT_NE(PendingEditorNumbers.CheckKey(7001), nullptr);
	EXPECT_EQ(PendingEditorNumbers.CheckKey(7001)->classname, FName("EdFixtureB"));

	// Blocks in different lumps override silently.
	const int second = fileSystem.FindLump("MAPINFO", &last);
	ASSERT_GE(second, 0);
	FMapInfoParser again;
	again.ParseMapInfo(second, gamedefaults, mapdefaults);
	EXPECT_EQ(capture.Take().find("defined more than once"), std::string::npos);
	EXPECT_EQ(PendingEditorNumbers.CheckKey(7002)->classname, FName("EdFixtureB"));
}

TEST_F(EditorNumbers, ArgumentsSpecialsAndKinds)
{
	PrintCapture capture;
	EXPECT_EQ(ParseText("DoomEdNums {\n"
						" 100 = EdFixtureA, 1, 2, +\n"
						" 101 = EdFixtureA, 1, 2\n"
						" 102 = EdFixtureA, noskillflags\n"
						" 103 = EdFixtureA, noskillflags, 4\n"
						" 104 = \"$PolyAnchor\"\n"
						" 105 = None\n"
						" 106 = EdFixtureA, Door_Open\n"
						" 107 = EdFixtureA, 1, 2, 3, 4, 5\n"
						"}\n"),
		"");
	const std::string printed = capture.Take();
	struct Case
	{
		int number;
		int special;
		int argsDefined;
		bool noSkillFlags;
		int args[5];
	};
	const Case cases[] = {
		{ 100, 0, 2, false, { 1, 2, 0, 0, 0 } },
		{ 101, 0, 5, false, { 1, 2, 0, 0, 0 } },
		{ 102, -1, 0, true, {} },
		{ 103, 0, 5, true, { 4, 0, 0, 0, 0 } },
		{ 104, SMT_PolyAnchor, 0, false, {} },
		{ 105, -1, 0, false, {} },
		{ 107, 0, 5, false, { 1, 2, 3, 4, 5 } },
	};
	for (const Case& c : cases)
	{
		const EditorNumberDefinition* definition = PendingEditorNumbers.CheckKey(c.number);
		ASSERT_NE(definition, nullptr) << c.number;
		EXPECT_EQ(definition->special, c.special) << c.number;
		EXPECT_EQ(definition->argsdefined, c.argsDefined) << c.number;
		EXPECT_EQ(definition->noskillflags, c.noSkillFlags) << c.number;
		for (int i = 0; i < 5; i++) EXPECT_EQ(definition->args[i], c.args[i]) << c.number << " arg " << i;
	}
	EXPECT_NE(PendingEditorNumbers.CheckKey(106)->special, 0);
	EXPECT_NE(printed.find("Incorrect number of args for special Door_Open, min = "), std::string::npos) << printed;
	EXPECT_NE(printed.find("found = 0"), std::string::npos) << printed;
}

TEST_F(EditorNumbers, MalformedBlocksAreScriptErrors)
{
	const struct
	{
		const char* text;
		const char* error;
	} cases[] = {
		{ "DoomEdNums { 100 = \"$PolyAnchr\" }\n", "Unknown keyword '$PolyAnchr'" },
		{ "DoomEdNums { Foo = Bar }\n", "Number expected" },
		{ "SpawnNums { x = Bar }\n", "Number expected" },
	};
	for (const auto& c : cases)
	{
		EXPECT_NE(ParseText(c.text).find(c.error), std::string::npos) << c.text;
	}
}

TEST_F(EditorNumbers, ResolvingListsUnknownClassesThenFails)
{
	PClass* fixture = FixtureActorClass("EdFixtureResolved");
	PrintCapture capture;
	ASSERT_EQ(ParseText("DoomEdNums { 200 = EdFixtureResolved\n 201 = None\n 202 = \"$PolyAnchor\"\n"
						"203 = EdMissingOne\n 204 = EdMissingTwo }\n"),
		"");
	std::string error;
	try
	{
		InitActorNumsFromMapinfo();
	}
	catch (const CRecoverableError& e)
	{
		error = e.what();
	}
	EXPECT_EQ(error, "2 unknown actor classes found");
	const std::string printed = capture.Take();
	EXPECT_NE(printed.find("Unknown actor class EdMissingOne"), std::string::npos) << printed;
	EXPECT_NE(printed.find("Unknown actor class EdMissingTwo"), std::string::npos) << printed;
	EXPECT_EQ(PendingEditorNumbers.CountUsed(), 0u);
	ASSERT_NE(FindEditorNumber(200), nullptr);
	EXPECT_EQ(FindEditorNumber(200)->Type, fixture);

	RunCommand("dumpmapthings");
	const std::string listing = capture.Take();
	EXPECT_NE(listing.find("   200 EdFixtureResolved\n"), std::string::npos) << listing;
	EXPECT_NE(listing.find("   201 none\n"), std::string::npos) << listing;
	EXPECT_NE(listing.find("   202 $PolyAnchor\n"), std::string::npos) << listing;
}

TEST_F(EditorNumbers, SpawnNumbersAndSpawnableTypes)
{
	PClass* fixture = FixtureActorClass("EdFixtureSpawnable");
	PrintCapture capture;
	ASSERT_EQ(ParseText("SpawnNums { 5 = EdFixtureSpawnable\n 5 = EdFixtureSpawnable\n -3 = EdFixtureSpawnable }\n"
						"ConversationIDs { 9 = EdFixtureSpawnable }\n"),
		"");
	const std::string printed = capture.Take();
	EXPECT_NE(printed.find("Spawn number 5 defined more than once"), std::string::npos) << printed;
	EXPECT_NE(printed.find("Spawn number must be positive, got -3"), std::string::npos) << printed;
	InitSpawnablesFromMapinfo();
	EXPECT_EQ(P_GetSpawnableType(5), fixture);
	EXPECT_EQ(P_GetSpawnableType(6), nullptr);
	EXPECT_EQ(P_GetSpawnableType(-FName("EdFixtureSpawnable").GetIndex()), fixture);
	EXPECT_EQ(P_GetSpawnableType(-int(NAME_None) - 1000000), nullptr);
	EXPECT_EQ(P_GetSpawnableType(INT_MIN), nullptr);
	ASSERT_NE(ConversationIDMap.CheckKey(9), nullptr);
	EXPECT_EQ(*ConversationIDMap.CheckKey(9), fixture);
}

namespace
{
class TeamInfo : public MapInfoTest
{
protected:
	void TearDown() override
	{
		FTeam::ClearTeams();
		MapInfoTest::TearDown();
	}

	static std::string TeamBlocks(int count, const char* extra = "")
	{
		std::string text;
		for (int i = 0; i < count; i++) text += "Team \"T" + std::to_string(i) + "\" { " + extra + " }\n";
		return text;
	}

	// The fatal error's text, run in a child process since a fatal error
	// closes the console for good.
	void ExpectFatal(const std::string& text, const char* message)
	{
		Mount(Lumps{ { "TEAMINFO", text } });
		EXPECT_EXIT(
			{
				try
				{
					FTeam::ParseTeamInfo();
				}
				catch (const CFatalError& error)
				{
					_exit(strstr(error.what(), message) != nullptr ? 3 : 4);
				}
				_exit(5);
			},
			testing::ExitedWithCode(3), "")
			<< message;
	}
};
} // namespace

TEST_F(TeamInfo, TeamCountsOutsideTwoToSixteenEndTheEngine)
{
	ExpectFatal(TeamBlocks(1), "ParseTeamInfo: At least two teams must be defined in TEAMINFO.");
	ExpectFatal(TeamBlocks(17), "ParseTeamInfo: Too many teams defined. (Maximum: 16)");
	ExpectFatal(TeamBlocks(3) + "ClearTeams\n" + TeamBlocks(1), "At least two teams");
}

TEST_F(TeamInfo, GameLinesOptionsAndColours)
{
	gameinfo.gametype = GAME_Doom;
	Mount(Lumps{ { "TEAMINFO", "Team \"Red\" { PlayerColor \"ff 00 00\" TextColor Red TextColor Blue Logo REDLOGO "
								"AllowCustomPlayerColor RailColor x PlayerStartThingNumber 5 }\n"
								"Team \"Heretic\" { Game Heretic }\n"
								"team \"Both\" { Game Heretic Game Doom }\n"
								"Team \"Bad\" { TextColor NoSuchColour }\n" } });
	FTeam::ParseTeamInfo();
	ASSERT_EQ(Teams.Size(), 3u);
	EXPECT_STREQ(Teams[0].GetName(), "Red");
	EXPECT_EQ(Teams[0].GetPlayerColor(), 0xFF0000);
	EXPECT_EQ(Teams[0].mTextColor, "[Red][Blue]");
	EXPECT_EQ(Teams[0].GetLogo(), "REDLOGO");
	EXPECT_TRUE(Teams[0].GetAllowCustomPlayerColor());
	EXPECT_EQ(Teams[0].GetTextColor(), int(CR_RED));
	EXPECT_STREQ(Teams[1].GetName(), "Both");
	EXPECT_TRUE(FTeam::IsValid(2));
	EXPECT_FALSE(FTeam::IsValid(3));

	PrintCapture capture;
	for (int ask = 0; ask < 2; ask++) EXPECT_EQ(Teams[2].GetTextColor(), 11);
	const std::string message = "GetTextColor: Undefined color '[NoSuchColour]' in definition of team 'Bad'.\n";
	EXPECT_EQ(capture.Take(), message + message);

	RunCommand("teamlist");
	EXPECT_EQ(capture.Take(), "Defined teams are as follows:\n0 : Red\n1 : Both\n2 : Bad\nEnd of team list.\n");
}

TEST_F(TeamInfo, UnknownWordsAreScriptErrors)
{
	const struct
	{
		const char* text;
		const char* error;
	} cases[] = {
		{ "Teams \"A\" { }\n", "ParseTeamInfo: Unknown team command 'Teams'." },
		{ "Team \"A\" { Colour 1 }\n", "ParseTeamDefinition: Unknown team option 'Colour'." },
	};
	for (const auto& c : cases)
	{
		Mount(Lumps{ { "TEAMINFO", c.text } });
		std::string error;
		try
		{
			FTeam::ParseTeamInfo();
		}
		catch (const CRecoverableError& e)
		{
			error = e.what();
		}
		EXPECT_NE(error.find(c.error), std::string::npos) << error;
	}
}

TEST_F(TeamInfo, ChangeTeamOnlyMovesAPlayerInATeamGame)
{
	Mount(Lumps{ { "TEAMINFO", TeamBlocks(2) } });
	FTeam::ParseTeamInfo();
	EXPECT_FALSE(FTeam::ChangeTeam(0, 1)) << "not a multiplayer game";
	EXPECT_FALSE(FTeam::ChangeTeam(9, 1));

	multiplayer = true;
	teamplay = true;
	playeringame[0] = true;
	players[0].userinfo.Reset(0);
	players[0].userinfo.TeamChanged(1);
	EXPECT_FALSE(FTeam::ChangeTeam(0, 1)) << "already in team 1";
	EXPECT_FALSE(FTeam::ChangeTeam(0, 2)) << "no such team";
	EXPECT_TRUE(FTeam::ChangeTeam(0, 0));
	EXPECT_EQ(players[0].userinfo.GetTeam(), 0);
	players[0].userinfo.Clear();
	playeringame[0] = false;
	teamplay = false;
	multiplayer = false;
}
