// The score board's order and row colours as the status screen's player
// tables ask for them: points or team order over all eight slots, and the
// colour of each row by game mode, highlight and demo playback.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "../support/player_settings.h"
#include "console/cvars.h"
#include "hud/score_board.h"
#include "level/gamedefs/teams.h"
#include "objects/registration_sections.h"
#include "scripting/vm/natives.h"
#include "utility/tarray.h"
#include "world/player.h"
#include "world/world_state.h"

namespace
{

const NativeFunctionRecord* StatusScreenNative(const char* name)
{
	const NativeFunctionRecord* found = nullptr;
	AutoSegs::ActionFunctons.ForEach<NativeFunctionRecord>([&](NativeFunctionRecord* record) {
		if (strcmp(record->ClassName, "DStatusScreen") == 0 && strcmp(record->FunctionName, name) == 0)
			found = record;
	});
	return found;
}

class ScoreBoardOrder : public ::testing::Test
{
protected:
	void SetUp() override
	{
		const struct
		{
			const char* name;
			int frags;
			int kills;
			int team;
		} table[MAXPLAYERS] = {
			{"delta", 3, 9, 1}, {"Alpha", 5, 1, 1}, {"charlie", 5, 7, 0}, {"Bravo", 3, 9, 0},
			{"echo", 0, 0, 0}, {"foxtrot", 0, 0, 0}, {"golf", 0, 0, 0}, {"hotel", 0, 0, 0},
		};
		// The players' own settings copy the user-information variables.
		C_InitCVars(0);
		for (int i = 0; i < MAXPLAYERS; i++)
		{
			testsupport::SetPlayerName(players[i], table[i].name);
			testsupport::SetPlayerTeam(players[i], table[i].team);
			players[i].fragcount = table[i].frags;
			players[i].killcount = table[i].kills;
		}
		Teams.Clear();
		Teams.Reserve(2);
		Teams[0].mTextColor = "Red";
		Teams[1].mTextColor = "Blue";
	}

	void TearDown() override
	{
		deathmatch = 0;
		teamplay = false;
		demoplayback = false;
		Teams.Clear();
		for (player_t& player : players)
		{
			player.fragcount = player.killcount = 0;
			player.userinfo.Clear();
		}
	}

	static std::vector<int> Sorted(bool byTeams)
	{
		const NativeFunctionRecord* native = StatusScreenNative("GetSortedPlayers");
		EXPECT_NE(native, nullptr);
		TArray<int> sorted;
		sorted.Push(99);
		VMValue params[] = {VMValue(static_cast<void*>(&sorted)), VMValue(int(byTeams))};
		native->Entry(params, 2, nullptr, 0);
		return std::vector<int>(sorted.begin(), sorted.end());
	}
};

TEST_F(ScoreBoardOrder, PlayersSortByScoreOrByTeamWithNamesBreakingTies)
{
	// Cooperative: kills first, equal scores by name without case.
	EXPECT_EQ(Sorted(false), (std::vector<int>{3, 0, 2, 1, 4, 5, 6, 7}));
	deathmatch = 1;
	EXPECT_EQ(Sorted(false), (std::vector<int>{1, 2, 3, 0, 4, 5, 6, 7}));
	// Teams ascending, then frags, then names.
	EXPECT_EQ(Sorted(true), (std::vector<int>{2, 3, 4, 5, 6, 7, 1, 0}));
}

TEST_F(ScoreBoardOrder, RowColoursFollowTheModeTheHighlightAndTheDemo)
{
	const NativeFunctionRecord* native = StatusScreenNative("GetRowColor");
	ASSERT_NE(native, nullptr);
	auto color = [native](int player, bool highlight) {
		int result = -1;
		VMValue params[] = {VMValue(static_cast<void*>(&players[player])), VMValue(int(highlight))};
		VMReturn ret(&result);
		native->Entry(params, 2, &ret, 1);
		return result;
	};
	struct Case
	{
		const char* what;
		int deathmatch;
		bool teams;
		bool demo;
		int player;
		bool highlight;
		int expected;
	};
	const Case cases[] = {
		{"cooperative, another row", 0, false, false, 1, false, *sb_cooperative_otherplayercolor},
		{"deathmatch, own row", 1, false, false, 0, true, *sb_deathmatch_yourplayercolor},
		{"team play, red team", 1, true, false, 2, true, Teams[0].GetTextColor()},
		{"team play, blue team", 1, true, false, 0, false, Teams[1].GetTextColor()},
		{"demo, the console player", 0, false, true, consoleplayer, false, 5},
	};
	for (const Case& c : cases)
	{
		deathmatch = c.deathmatch;
		teamplay = c.teams;
		demoplayback = c.demo;
		EXPECT_EQ(color(c.player, c.highlight), c.expected) << c.what;
	}
	EXPECT_NE(Teams[0].GetTextColor(), Teams[1].GetTextColor()) << "the teams' colours tell them apart";

	testsupport::SetPlayerTeam(players[2], 7);
	deathmatch = 1;
	teamplay = true;
	EXPECT_EQ(color(2, false), 2) << "a team that does not exist";
}

TEST_F(ScoreBoardOrder, WidthsComeAsThreeResultsAndNoIconsMeasureNothing)
{
	const NativeFunctionRecord* native = StatusScreenNative("GetPlayerWidths");
	ASSERT_NE(native, nullptr);
	int widths[3] = {-1, -1, -1};
	VMReturn ret[3] = {VMReturn(&widths[0]), VMReturn(&widths[1]), VMReturn(&widths[2])};
	EXPECT_EQ(native->Entry(nullptr, 0, ret, 3), 3);
	// No font is loaded here: only the icons' measures, none of which exist.
	EXPECT_EQ(widths[1], 0);
	EXPECT_EQ(widths[2], 0);
}

} // namespace
