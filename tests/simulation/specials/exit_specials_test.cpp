// The specials that leave the level: the exit check's server rules, the
// level change each leaves for the game, and the next skill.
#include <gtest/gtest.h>

#include "level/mapinfo/skills.h"
#include "world/player.h"
#include "world/net_command_stream.h"
#include "support/level_change_watch.h"
#include "world/world_state.h"
#include "simulation/specials/actions/line_activation.h"
#include "simulation/specials/actions/specials.h"
#include "specials_support.h"
#include "support/actor_fixtures.h"
#include "support/level_kit.h"

using namespace testsupport;

namespace
{

// The hits the things' "DamageMobj" took: whose, how much, of which kind.
std::vector<std::string> damages;

int RecordExitDamage(VMValue* params, int, VMReturn* ret, int numret)
{
	const DamageHookCall hit = DamageHookArguments(params);
	damages.push_back(std::string(hit.target == hit.source ? "self " : "other ") + std::to_string(hit.damage) + " " +
		hit.type.GetChars());
	return AnswerHook(ret, numret, hit.damage);
}

class ExitSpecialsTest : public actortest::ActorWorld
{
protected:
	void SetUp() override
	{
		ActorWorld::SetUp();
		savedDmflags = *dmflags;
		savedDmflags2 = *dmflags2;
		kit = std::make_unique<LevelKit>();
		kit->map.room(0, 0, 128, 128);
		level = kit->Build();
		player = kit->Place(actor, 0, 64, 64);
	}
	void TearDown() override
	{
		dmflags = savedDmflags;
		dmflags2 = savedDmflags2;
		deathmatch = 0;
		NextSkill = -1;
		kit.reset();
		ActorWorld::TearDown();
	}

	int Run(int special, int a0 = 0, int a1 = 0, int a2 = 0, bool backSide = false)
	{
		return P_ExecuteSpecial(level, special, nullptr, player, backSide, a0, a1, a2, 0, 0);
	}

	// The level change the last specials left: "<kind> <level> <position>
	// <flags>" (kind "exit", "secret" or "change"), or empty for none.
	std::string TakeChange()
	{
		const LevelChange change = levelChanges.Take(level);
		if (change.kind.empty()) return "";
		return change.kind + " " + change.level + " " + std::to_string(change.position) + " " +
			std::to_string(change.flags);
	}

	LevelChangeWatch levelChanges;
	int savedDmflags = 0, savedDmflags2 = 0;
	std::unique_ptr<LevelKit> kit;
	FLevelLocals* level = nullptr;
	AActor* player = nullptr;
};

}

TEST_F(ExitSpecialsTest, ExitsAskTheGameForTheirLevelChange)
{
	level->NextMap = "MAP02";
	level->NextSecretMap = "MAP31";
	EXPECT_EQ(Run(243, 2), 1);
	EXPECT_EQ(TakeChange(), "exit MAP02 2 0");
	EXPECT_EQ(Run(244, 3), 1);
	EXPECT_EQ(TakeChange(), "secret MAP02 3 0") << "a secret map without map data leaves for the next map";
	EXPECT_EQ(Run(75), 1);
	const std::string end = TakeChange();
	EXPECT_EQ(end.substr(0, 13), "change enDSeQ") << "the end of the game: " << end;
	EXPECT_EQ(end.substr(end.size() - 4), " 0 0");
	EXPECT_EQ(Run(75, 0, 0, 0, true), 0) << "the end of the game only from the front";
	EXPECT_EQ(TakeChange(), "");
	EXPECT_EQ(P_ExecuteSpecial(level, 243, nullptr, nullptr, false, 0, 0, 0, 0, 0), 1) << "no actor: always allowed";
	EXPECT_EQ(TakeChange(), "exit MAP02 0 0");
}

TEST_F(ExitSpecialsTest, ServerRulesRefuseExits)
{
	level->total_monsters = 2;
	level->killed_monsters = 1;
	dmflags2 = savedDmflags2 | 0x20000;
	EXPECT_EQ(Run(243), 0) << "monsters are left";
	level->killed_monsters = 2;
	level->NextMap = "MAP02";
	EXPECT_EQ(Run(243), 1);
	EXPECT_EQ(TakeChange(), "exit MAP02 0 0");
	dmflags2 = savedDmflags2;
	deathmatch = 1;
	dmflags = savedDmflags | 0x400;
	damages.clear();
	HookRegistry hooks(actor);
	hooks.Install(actor, "DamageMobj", RecordExitDamage);
	EXPECT_EQ(Run(243), 0) << "exits closed in deathmatch";
	hooks.Remove(actor, "DamageMobj");
	EXPECT_EQ(damages, std::vector<std::string>({ "self 1000000 Exit" })) << "the refused exit costs a life";
	deathmatch = 0;
	EXPECT_EQ(Run(243), 1) << "without deathmatch the rule does not apply";
	EXPECT_EQ(TakeChange(), "exit MAP02 0 0");
}

TEST_F(ExitSpecialsTest, AMissingMapNumberKeepsTheOneShotLine)
{
	line_t* line = kit->Line(0);
	line->special = 74;
	line->args[0] = 9999;
	line->activation = SPAC_Cross;
	player_t record;
	player->player = &record;
	EXPECT_TRUE(P_ActivateLine(line, player, 0, SPAC_Cross));
	player->player = nullptr;
	EXPECT_EQ(line->special, 74) << "a special that did nothing stays";
	EXPECT_EQ(TakeChange(), "");
}

TEST_F(ExitSpecialsTest, ChangeSkillTakesOnlyDefinedSkills)
{
	for (int skill : { -1, int(SkillList.Size()) })
	{
		NextSkill = 0;
		EXPECT_EQ(Run(179, skill), 1);
		EXPECT_EQ(NextSkill, -1) << skill;
	}
	if (SkillList.Size() > 0)
	{
		EXPECT_EQ(Run(179, 0), 1);
		EXPECT_EQ(NextSkill, 0);
	}
}

TEST_F(ExitSpecialsTest, AutosaveQueuesOneCheckUnlessASaveIsPending)
{
	Net_NewMakeTic();
	const size_t before = TicCommandStream.Used();
	level->flags2 |= LEVEL2_NOAUTOSAVEHINT;
	gameaction = ga_savegame;
	EXPECT_EQ(Run(15), 1);
	EXPECT_EQ(TicCommandStream.Used(), before);
	EXPECT_NE(level->flags2 & LEVEL2_NOAUTOSAVEHINT, 0u);

	gameaction = ga_nothing;
	EXPECT_EQ(Run(15), 1);
	ASSERT_EQ(TicCommandStream.Used(), before + 1);
	EXPECT_EQ(TicCommandStream.CurrentData()[before], NETCMD_CHECKAUTOSAVE);
	EXPECT_EQ(level->flags2 & LEVEL2_NOAUTOSAVEHINT, 0u);
}
