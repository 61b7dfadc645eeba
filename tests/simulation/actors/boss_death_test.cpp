// What the level does when its bosses die, the massacre, and the pain
// sounds of players and monsters.

#include "support/actor_fixtures.h"

#include <memory>
#include <string>
#include <vector>

#include "console/cvars.h"
#include "world/world_state.h"
#include "level/level_locals.h"
#include "level/mapinfo/level_info.h"
#include "world/actor_info.h"
#include "simulation/actors/ai/boss_death.h"
#include "simulation/actors/ai/monster_move.h"
#include "simulation/movement/touching_lists.h"
#include "simulation/specials/movers/doors.h"
#include "simulation/specials/movers/floors.h"
#include "support/sound_table.h"
#include "support/print_capture.h"
#include "support/special_runs.h"
#include "support/level_builder.h"
#include "world/player.h"
#include "support/level_change_watch.h"

using testsupport::OtherRecordedSpecial;
using testsupport::RecordedSpecial;
using testsupport::SpecialResult;
using testsupport::SpecialRuns;

namespace
{

struct MoverCall
{
	std::string what;
	int kind, tag;
	bool operator==(const MoverCall&) const = default;
};
// What pain sounds were heard, on which channel.
std::vector<int> SoundsPlayed;

class BossDeathTest : public testsupport::ActorFixture
{
	// Every case records the specials its subjects run.
	testsupport::SpecialRunRecording specialRecording;

protected:
	void SetUp() override
	{
		ActorFixture::SetUp();
		// The room, and two raised platforms beside it tagged 666 and 667
		// for the boss actions (the first closed like a door).
		map = std::make_unique<testsupport::LevelBuilder>();
		map->AddSector(0, 128);
		map->Box(-1024, -1024, 1024, 1024, 0);
		map->AddSector(32, 32);
		map->AddSector(32, 128);
		for (int platform : { 1, 2 })
		{
			const double left = 200 * platform;
			const double right = left + 100;
			map->AddLine(left, 500, right, 500, platform, 0);
			map->AddLine(right, 500, right, 400, platform, 0);
			map->AddLine(right, 400, left, 400, platform, 0);
			map->AddLine(left, 400, left, 500, platform, 0);
		}
		map->Finish();
		level = &map->level;
		level->tagManager.AddSectorTag(1, 666);
		level->tagManager.AddSectorTag(2, 667);
		level->tagManager.HashTags();
		::Level = level;
		SkillList.Push(FSkillInfo());
		skill = 0;
		SoundStarted = [](AActor*, const TVector3<double>*, int channel, FSoundID sound, float, float) {
			EXPECT_EQ(channel, CHAN_VOICE);
			SoundsPlayed.push_back(sound.index());
		};
		SoundsPlayed.clear();
		playeringame[0] = true;
		players[0].health = 100;
		savedDeathmatch = deathmatch;
		savedDmflags = dmflags;
	}

	void TearDown() override
	{
		deathmatch = savedDeathmatch;
		dmflags = savedDmflags;
		SoundStarted = nullptr;
		::Level = nullptr;
		P_ClearTouchingSideTables();
		ActorFixture::TearDown();
	}

	PClassActor* Boss(const char* name, uint32_t flags8 = 0)
	{
		PClassActor* cls = Derive(name);
		Defaults(cls)->health = 100;
		Defaults(cls)->flags3 |= MF3_ISMONSTER;
		Defaults(cls)->flags8 |= flags8;
		return cls;
	}

	AActor* SpawnDead(PClassActor* cls, double x = 0)
	{
		AActor* actor = AActor::StaticSpawn(level, cls, TVector3<double>(x, 0, Z_ON_FLOOR), NO_REPLACE);
		actor->health = 0;
		return actor;
	}

	// The movers running on the tagged platforms, then the exits asked for.
	std::vector<MoverCall> Movers() const
	{
		std::vector<MoverCall> movers;
		for (int tag : { 666, 667 })
		{
			sector_t& sector = level->sectors[unsigned(tag - 665)];
			if (auto* floor = dynamic_cast<DFloor*>(sector.floordata)) movers.push_back({ "floor", floor->m_Type, tag });
			if (auto* door = dynamic_cast<DDoor*>(sector.ceilingdata)) movers.push_back({ "door", door->m_Type, tag });
		}
		const testsupport::LevelChange exit = levelChanges.Current(level);
		if (!exit.kind.empty()) movers.push_back({ exit.kind, exit.position, 0 });
		return movers;
	}

	void ClearMovers()
	{
		for (sector_t& sector : level->sectors)
		{
			for (DThinker** slot : { &sector.floordata, &sector.ceilingdata })
			{
				if (*slot != nullptr) (*slot)->Destroy();
				*slot = nullptr;
			}
		}
		levelChanges.Take(level);
	}

	std::unique_ptr<testsupport::LevelBuilder> map;
	FLevelLocals* level = nullptr;
	testsupport::LevelChangeWatch levelChanges;
	int savedDeathmatch = 0;
	int savedDmflags = 0;
};

TEST_F(BossDeathTest, LastBossOfTheClassTriggersTheLevelAction)
{
	PClassActor* baron = Boss("BaronOfHell");
	level->flags = 0x20 | 0x100;   // baronspecial, lower the floor
	AActor* first = SpawnDead(baron);
	AActor* frozen = SpawnDead(baron, 100);
	frozen->flags |= MF_ICECORPSE;
	EXPECT_FALSE(CheckBossDeath(first)) << "a frozen boss is not dead until it shatters";
	A_BossDeath(first);
	EXPECT_TRUE(Movers().empty());

	frozen->flags &= ~MF_ICECORPSE;
	players[0].health = 0;
	EXPECT_FALSE(CheckBossDeath(first)) << "no victory with everybody dead";
	A_BossDeath(first);
	EXPECT_TRUE(Movers().empty());

	players[0].health = 100;
	EXPECT_TRUE(CheckBossDeath(first));
	A_BossDeath(first);
	EXPECT_EQ(Movers(), (std::vector<MoverCall> { { "floor", 0, 666 } }));

	// Another monster class does not qualify.
	ClearMovers();
	A_BossDeath(SpawnDead(Boss("Imp")));
	EXPECT_TRUE(Movers().empty());
}

TEST_F(BossDeathTest, SpecialActionsOfTheMapRunOnceTheLastOfTheirTypeDies)
{
	level_info_t info;
	info.SpecialActions.Push({ FName("ActionBoss"), RecordedSpecial, { 7, 2, 3, 4, 5 } });
	info.SpecialActions.Push({ FName("OtherBoss"), OtherRecordedSpecial, {} });
	info.SpecialActions.Push({ FName("ActionBoss"), OtherRecordedSpecial, { 9 } });
	level->info = &info;
	SpecialRuns.Clear();
	PClassActor* boss = Boss("ActionBoss");
	AActor* first = SpawnDead(boss);
	AActor* second = SpawnDead(boss, 100);
	second->health = 10;
	A_BossDeath(first);
	EXPECT_EQ(SpecialRuns.Size(), 0u) << "another of its type still lives";

	second->health = 0;
	A_BossDeath(second);
	level->info = nullptr;
	ASSERT_EQ(SpecialRuns.Size(), 2u);
	EXPECT_EQ(SpecialRuns[0].special, RecordedSpecial);
	EXPECT_EQ(SpecialRuns[0].activator, second);
	EXPECT_EQ(SpecialRuns[0].line, nullptr);
	EXPECT_FALSE(SpecialRuns[0].backSide);
	const int expected[5] = { 7, 2, 3, 4, 5 };
	for (int i = 0; i < 5; i++) EXPECT_EQ(SpecialRuns[0].args[i], expected[i]) << i;
	EXPECT_EQ(SpecialRuns[1].special, OtherRecordedSpecial);
	EXPECT_EQ(SpecialRuns[1].args[0], 9);
	EXPECT_TRUE(Movers().empty()) << "the level itself has no boss action";
	SpecialRuns.Clear();
}

TEST_F(BossDeathTest, ReplacementCountsAsTheClassItReplaces)
{
	PClassActor* cyberdemon = Boss("Cyberdemon");
	PClassActor* replacement = Boss("BetterCyberdemon");
	ASSERT_TRUE(SetReplacement(replacement, FName("Cyberdemon")));
	level->flags = 0x40 | 0x200;   // cyberdemonspecial, open the door
	AActor* dying = SpawnDead(replacement);
	AActor* original = SpawnDead(cyberdemon, 200);
	original->health = 50;
	EXPECT_FALSE(CheckBossDeath(dying)) << "a living boss of the replaced class counts";
	original->health = 0;
	A_BossDeath(dying);
	EXPECT_EQ(Movers(), (std::vector<MoverCall> { { "door", 1, 666 } }));
}

TEST_F(BossDeathTest, Map07BossesRaiseAndLowerTheirOwnFloors)
{
	Boss("Fatso", MF8_MAP07BOSS1);
	Boss("Arachnotron", MF8_MAP07BOSS2);
	PClassActor* second = Boss("OnlySecondBoss", MF8_MAP07BOSS2);
	level->flags = 0x10;
	A_BossDeath(SpawnDead(second));
	EXPECT_EQ(Movers(), (std::vector<MoverCall> { { "floor", 14, 667 } }));
}

TEST_F(BossDeathTest, ExitUnlessDeathmatchForbidsIt)
{
	PClassActor* spider = Boss("SpiderMastermind");
	level->flags = 0x80;
	A_BossDeath(SpawnDead(spider));
	EXPECT_EQ(Movers(), (std::vector<MoverCall> { { "exit", 0, 0 } }));

	ClearMovers();
	deathmatch = 1;
	dmflags = 0x400;
	A_BossDeath(SpawnDead(spider, 50));
	EXPECT_TRUE(Movers().empty());
}

TEST_F(BossDeathTest, MassacreKillsTheMonstersOfTheClass)
{
	PClassActor* imp = Boss("Imp");
	PClassActor* other = Boss("Demon");
	auto spawn = [&](PClassActor* cls, double x) {
		return AActor::StaticSpawn(level, cls, TVector3<double>(x, 0, Z_ON_FLOOR), NO_REPLACE);
	};
	AActor* hostile = spawn(imp, 0);
	AActor* friendly = spawn(imp, 50);
	friendly->flags |= MF_FRIENDLY;
	AActor* dormant = spawn(imp, 100);
	dormant->flags2 |= MF2_DORMANT;
	AActor* demon = spawn(other, 150);
	EXPECT_EQ(level->Massacre(true, FName("Imp")), 1);
	EXPECT_LE(hostile->health, 0);
	EXPECT_TRUE(hostile->flags & MF_CORPSE) << "killed through the damage path";
	EXPECT_GT(friendly->health, 0);
	EXPECT_GT(demon->health, 0);
	EXPECT_EQ(level->Massacre(false, NAME_None), 2);
	EXPECT_GT(dormant->health, 0);
	EXPECT_EQ(level->Massacre(false, FName("NoSuchClass")), 0);
}

// The "remove" command's walk: every actor of exactly the class or its
// replacement goes, off the level's counts; a live player stays.
TEST_F(BossDeathTest, RemovingTakesTheClassAndItsReplacementButNoLivePlayer)
{
	PClassActor* imp = Boss("Imp");
	PClassActor* betterImp = Boss("BetterImp");
	PClassActor* derived = Derive("DerivedImp", imp);
	ASSERT_TRUE(SetReplacement(betterImp, FName("Imp")));
	auto spawn = [&](PClassActor* cls, double x) {
		return AActor::StaticSpawn(level, cls, TVector3<double>(x, 0, Z_ON_FLOOR), NO_REPLACE);
	};
	Defaults(imp)->flags |= MF_COUNTKILL;
	AActor* counted = spawn(imp, 0);
	AActor* replaced = spawn(betterImp, 50);
	AActor* child = spawn(derived, 100);
	AActor* pawn = spawn(imp, 150);
	player_t player;
	pawn->player = &player;
	player.mo = pawn;
	const int counting = level->total_monsters;

	PrintCapture capture;
	EXPECT_EQ(level->RemoveActors(FName("Imp")), 2);
	EXPECT_EQ(capture.Take(), "Cannot remove live players!\n");
	EXPECT_TRUE(counted->Flags & FlagDestroyed);
	EXPECT_TRUE(replaced->Flags & FlagDestroyed);
	EXPECT_FALSE(child->Flags & FlagDestroyed) << "a derived class is not the class";
	EXPECT_FALSE(pawn->Flags & FlagDestroyed);
	EXPECT_EQ(level->total_monsters, counting - 1) << "a removed monster is off the count";
	EXPECT_EQ(level->RemoveActors(FName("NoSuchClass")), 0);
	pawn->player = nullptr;
}

TEST_F(BossDeathTest, PainSoundsByHealthAndDamageType)
{
	PClassActor* pawn = Boss("PainPawn");
	AActor* body = AActor::StaticSpawn(level, pawn, TVector3<double>(0, 0, Z_ON_FLOOR), NO_REPLACE);
	body->player = &players[0];
	body->health = 60;
	players[0].LastDamageType = FName("Fire");
	// The first the sound table knows of "*pain75-Fire", "*pain-Fire" and
	// "*pain75" plays.
	testsupport::ResetSoundTable();
	const int base = testsupport::DefineSound("*pain75");
	A_Pain(body);
	EXPECT_EQ(SoundsPlayed, std::vector<int> { base });
	SoundsPlayed.clear();
	const int anyHealth = testsupport::DefineSound("*pain-Fire");
	A_Pain(body);
	EXPECT_EQ(SoundsPlayed, std::vector<int> { anyHealth });
	SoundsPlayed.clear();
	const int exact = testsupport::DefineSound("*pain75-Fire");
	A_Pain(body);
	EXPECT_EQ(SoundsPlayed, std::vector<int> { exact });
	testsupport::ResetSoundTable();
	body->player = nullptr;
	players[0].LastDamageType = NAME_None;

	SoundsPlayed.clear();
	body->PainSound = FSoundID(9);
	A_Pain(body);
	EXPECT_EQ(SoundsPlayed, std::vector<int> { 9 });
}

}
