// Actor properties by number, classification, masters, console variables,
// spawning and the thing p-codes that change or ask about actors.
#include <gtest/gtest.h>

#include <string>

#include "acs_world.h"
#include "console/cvars.h"
#include "level/script_starts.h"
#include "simulation/mapscripts/acs/pcodes.h"
#include "utility/render_style.h"
#include "world/actor_flag_bits.h"
#include "world/player.h"
#include "world/world_state.h"

CVAR(Int, acstest_not_scripts, 4, 0)

using namespace acstest;

namespace
{

constexpr int GlobalPut = 181;

class ActorProperties : public AcsWorld
{
protected:
	void SetUp() override
	{
		AcsWorld::SetUp();
		Level();
		monster = Derive("PropMonster");
		Defaults(monster)->flags3 |= MF3_ISMONSTER;
		Defaults(monster)->flags |= MF_COUNTKILL;
		Defaults(monster)->health = 20;
	}

	void TearDown() override
	{
		for (int i = 0; i < MAXPLAYERS; i++)
		{
			playeringame[i] = false;
			players[i].mo = nullptr;
		}
		AcsWorld::TearDown();
	}

	AActor* Spawn(PClassActor* cls, int tid = 0)
	{
		AActor* thing = AActor::StaticSpawn(level, cls, TVector3<double>(64, 64, 0), NO_REPLACE);
		thing->health = GetDefaultByType(cls)->health;
		if (tid != 0) thing->SetTID(tid);
		return thing;
	}

	PClassActor* monster = nullptr;
};

TEST_F(ActorProperties, ReadAndSetByNumber)
{
	AActor* thing = Spawn(monster, 5);
	thing->Speed = 8.5;
	RunBody([](AcsAssembler& a) {
		a.Push(5).Push(1).Op(PCD_GETACTORPROPERTY).Op(GlobalPut).Word(0);
		a.Push(5).Push(4).Push(64).Op(PCD_SETACTORPROPERTY);
		a.Push(5).Push(4).Op(PCD_GETACTORPROPERTY).Op(GlobalPut).Word(1);
		a.Push(5).Push(4).Push(99).Op(PCD_SETACTORPROPERTY);
		a.Push(5).Push(10).Push(1).Op(PCD_SETACTORPROPERTY);
		a.Push(5).Push(10).Op(PCD_GETACTORPROPERTY).Op(GlobalPut).Word(2);
		a.Push(5).Push(21).Push(a.String("Imp boss")).Op(PCD_SETACTORPROPERTY);
		a.Push(5).Push(21).Op(PCD_GETACTORPROPERTY).Op(GlobalPut).Word(3);
		a.Push(5).Push(50).Op(PCD_GETACTORPROPERTY).Op(GlobalPut).Word(4);
		a.Push(77).Push(1).Op(PCD_GETACTORPROPERTY).Op(GlobalPut).Word(5);
		a.Push(5).Push(29).Push(0x8000).Op(PCD_SETACTORPROPERTY);
	});
	EXPECT_EQ(GlobalVariables[0], 557056);
	EXPECT_EQ(thing->RenderStyle, LegacyRenderStyles[6]) << "64 is the seventh style";
	EXPECT_EQ(GlobalVariables[1], 64) << "an unlisted number changed nothing";
	EXPECT_TRUE(thing->flags & MF_AMBUSH);
	EXPECT_EQ(GlobalVariables[2], 1);
	EXPECT_STREQ(GlobalStringPool.GetString(GlobalVariables[3]), "Imp boss");
	EXPECT_EQ(GlobalVariables[4], 0) << "no property 50";
	EXPECT_EQ(GlobalVariables[5], 0) << "no actor";
	EXPECT_DOUBLE_EQ(thing->Scale.X, 0.5);
}

TEST_F(ActorProperties, HealthKillsOnlyTheLivingAndFriendsLeaveTheCount)
{
	AActor* living = Spawn(monster, 6);
	AActor* corpse = Spawn(monster, 7);
	corpse->health = -5;
	AActor* killer = Spawn(Derive("PropKiller"));
	level->total_monsters = 2;
	RunBody(
		[](AcsAssembler& a) {
			a.Push(6).Push(0).Push(0).Op(PCD_SETACTORPROPERTY);
			a.Push(7).Push(0).Push(50).Op(PCD_SETACTORPROPERTY);
			a.Push(7).Push(16).Push(1).Op(PCD_SETACTORPROPERTY);
		},
		killer);
	EXPECT_LE(living->health, 0);
	EXPECT_EQ(living->target.Get(), killer) << "the activator is credited";
	EXPECT_EQ(corpse->health, -5) << "a corpse is left alone";
	EXPECT_TRUE(corpse->flags & MF_FRIENDLY);
	EXPECT_EQ(level->total_monsters, 1) << "a friend is not counted";
}

TEST_F(ActorProperties, ClassificationAndMasters)
{
	PClassActor* pawn = Derive("PropPawn");
	AActor* body = Spawn(pawn, 1);
	AActor* doll = Spawn(pawn, 2);
	playeringame[0] = true;
	players[0].mo = body;
	body->player = doll->player = &players[0];
	players[0].playerstate = PST_LIVE;
	AActor* thing = Spawn(monster, 3);
	AActor* leader = Spawn(monster, 4);
	leader->flags |= MF_FRIENDLY;
	RunBody([](AcsAssembler& a) {
		a.Push(1).Op(PCD_CLASSIFYACTOR).Op(GlobalPut).Word(0);
		a.Push(2).Op(PCD_CLASSIFYACTOR).Op(GlobalPut).Word(1);
		a.Push(3).Op(PCD_CLASSIFYACTOR).Op(GlobalPut).Word(2);
		a.Push(0).Op(PCD_CLASSIFYACTOR).Op(GlobalPut).Word(3);
		a.Push(99).Op(PCD_CLASSIFYACTOR).Op(GlobalPut).Word(4);
		a.Push(3).Push(25).Push(4).Op(PCD_SETACTORPROPERTY);
		a.Push(3).Push(25).Op(PCD_GETACTORPROPERTY).Op(GlobalPut).Word(5);
	});
	body->player = doll->player = nullptr;
	EXPECT_EQ(GlobalVariables[0], 2 | 32);
	EXPECT_EQ(GlobalVariables[1], 2 | 8 | 32) << "a voodoo doll";
	EXPECT_EQ(GlobalVariables[2], 16 | 32);
	EXPECT_EQ(GlobalVariables[3], 1) << "no activator";
	EXPECT_EQ(GlobalVariables[4], 0);
	EXPECT_EQ(thing->master.Get(), leader);
	EXPECT_TRUE(thing->flags & MF_FRIENDLY) << "friendliness follows the master";
	EXPECT_EQ(GlobalVariables[5], 4);
}

TEST_F(ActorProperties, EngineVariablesAreNotTheScripts)
{
	RunBody([](AcsAssembler& a) {});
	level->Behaviors.UnloadModules();
	AcsAssembler a(AcsAssembler::Header::Enhanced);
	a.String("acstest_not_scripts");
	LoadMap(a.Build());
	DLevelScript* script = Create<DLevelScript>();
	script->Level = level;
	EXPECT_FALSE(script->SetCVar(nullptr, "acstest_not_scripts", 9, false));
	EXPECT_FALSE(script->SetCVar(nullptr, "acstest_no_such_variable", 9, false));
	EXPECT_EQ(*acstest_not_scripts, 4);
	script->Destroy();
}

TEST_F(ActorProperties, SpawningAndLightLevels)
{
	kit->SubsectorPerSector();
	PClassActor* spot = Derive("PropSpot");
	Spawn(spot, 40);
	Spawn(spot, 40);
	level->sectors[0].lightlevel = 176;
	PrintCapture capture;
	RunBody([](AcsAssembler& a) {
		const int name = a.String("PropMonster");
		a.Push(name).Push(96 << 16).Push(96 << 16).Push(0).Push(50).Push(64).Op(PCD_SPAWN).Op(GlobalPut).Word(0);
		a.Push(a.String("NoSuchClass")).Push(0).Push(0).Push(0).Push(51).Push(0).Op(PCD_SPAWN).Op(GlobalPut).Word(1);
		a.Push(name).Push(40).Push(52).Push(0).Op(PCD_SPAWNSPOT).Op(GlobalPut).Word(2);
		a.Push(50).Op(PCD_GETACTORLIGHTLEVEL).Op(GlobalPut).Word(3);
		a.Push(50).Push(a.String("NOTATEXTURE")).Push(90).Op(PCD_SETCAMERATOTEXTURE);
	});
	EXPECT_EQ(GlobalVariables[0], 1);
	AActor* made = nullptr;
	for (AActor* actor = level->TIDHash[50 & 127]; actor != nullptr; actor = actor->tidNext)
	{
		if (actor->tid == 50) made = actor;
	}
	ASSERT_NE(made, nullptr);
	EXPECT_EQ(made->GetClass(), monster);
	EXPECT_DOUBLE_EQ(made->Angles.Yaw.Degrees(), 90) << "a quarter turn in bytes";
	EXPECT_EQ(GlobalVariables[1], 0);
	EXPECT_EQ(GlobalVariables[2], 2) << "one at each spot";
	EXPECT_EQ(GlobalVariables[3], 176);
	EXPECT_NE(capture.text.find("SetCameraToTexture: NOTATEXTURE is not a texture\n"), std::string::npos);
}

}
