// The engine archive's projectiles and explosions on a built room, as the
// game ticks them: the marine's rocket flies and blows up on a zombie, hurting
// the one beside it too; plasma stops at a wall; an imp's fireball finds the
// marine; a shot barrel explodes and hurts what stands next to it; an
// arch-vile raises a dead zombie.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "level/mapinfo/skills.h"
#include "objects/thinker_iterator.h"
#include "scripting/vm/symbols.h"
#include "scripting/vm/vm.h"
#include "simulation/actors/ai/monster_move.h"
#include "simulation/actors/interactions.h"
#include "simulation/actors/weapon_layers.h"
#include "support/print_capture.h"
#include "support/script_room.h"
#include "support/script_set_fixture.h"
#include "utility/engine_errors.h"
#include "world/actor.h"
#include "world/actor_flag_bits.h"
#include "world/player.h"
#include "world/state_labels.h"
#include "world/world_state.h"

namespace
{

const char* const MissileScript = R"(version "4.14"
class MissileUser play
{
	static Actor Put(Name type, double x, double y)
	{
		return Actor.Spawn(type, (x, y, 0));
	}

	static void Arm(Actor pawn, Name weapon, Name ammo, int amount)
	{
		pawn.GiveInventory(weapon, 1);
		pawn.GiveInventory(ammo, amount);
	}
}
)";

class MissileAttacksTest : public testsupport::EngineScriptSetTest
{
protected:
	void SetUp() override
	{
		EngineScriptSetTest::SetUp();
		CompileEngineSet({{"fennic.txt", MissileScript}});
		if (HasFatalFailure())
		{
			return;
		}
		room.emplace(0, 1024);
		// Health and damage are scaled by the skill.
		savedSkills = SkillList.Size();
		SkillList.Push(FSkillInfo());
		savedSkill = skill;
		skill = int(SkillList.Size() - 1);
		inGame.emplace();
		pawn = Put("DoomPlayer", 100, 500);
		ASSERT_NE(pawn, nullptr);
		player().mo = pawn;
		pawn->player = &player();
		player().health = pawn->health;
		player().playerstate = PST_LIVE;
		CallOn("DoomPlayer", "GiveDefaultInventory", pawn);
	}

	void TearDown() override
	{
		if (room.has_value())
		{
			inGame.reset();
			room.reset();
			SkillList.Resize(savedSkills);
			skill = savedSkill;
		}
		EngineScriptSetTest::TearDown();
	}

	static player_t& player() { return players[0]; }

	static PFunction* Function(const char* cls, const char* name)
	{
		return dynamic_cast<PFunction*>(PClass::FindClass(cls)->FindSymbol(FName(name), true));
	}

	static void CallOn(const char* cls, const char* name, AActor* self)
	{
		PFunction* function = Function(cls, name);
		ASSERT_NE(function, nullptr) << name;
		VMValue arg(static_cast<DObject*>(self));
		VMCall(function->Variants[0].Implementation, &arg, 1, nullptr, 0);
	}

	static AActor* Put(const char* type, double x, double y)
	{
		AActor* actor = nullptr;
		VMReturn ret(reinterpret_cast<void**>(&actor));
		VMValue args[] = { VMValue(int(FName(type).GetIndex())), VMValue(x), VMValue(y) };
		VMCall(Function("MissileUser", "Put")->Variants[0].Implementation, args, 3, &ret, 1);
		return actor;
	}

	void Arm(const char* weapon, const char* ammo)
	{
		VMValue args[] = { VMValue(static_cast<DObject*>(pawn)), VMValue(int(FName(weapon).GetIndex())),
			VMValue(int(FName(ammo).GetIndex())), VMValue(50) };
		VMCall(Function("MissileUser", "Arm")->Variants[0].Implementation, args, 4, nullptr, 0);
		player().PendingWeapon = pawn->FindInventory(FName(weapon));
		ASSERT_NE(player().PendingWeapon, nullptr) << weapon;
		P_BringUpWeapon(&player());
		WeaponTics(40);
		ASSERT_EQ(player().ReadyWeapon, pawn->FindInventory(FName(weapon)));
	}

	// The player's weapon only, as the ticker runs it.
	void WeaponTics(int count)
	{
		for (int i = 0; i < count; i++)
		{
			DPSprite::NewTick();
			CallOn("PlayerPawn", "CheckWeaponChange", pawn);
			CallOn("PlayerPawn", "CheckWeaponFire", pawn);
			CallOn("PlayerPawn", "TickPSprites", pawn);
		}
	}

	// Every thinker of the room, the missiles among them.
	void WorldTics(int count)
	{
		FLevelLocals& level = room->level();
		for (int i = 0; i < count; i++)
		{
			level.Thinkers.RunThinkers(&level);
			level.maptime++;
			level.time++;
		}
	}

	// One press of the fire button, and the weapon's tics up to its shot.
	void Fire(int tics)
	{
		player().refire = 0;
		player().cmd.ucmd.buttons = 1;
		WeaponTics(1);
		player().cmd.ucmd.buttons = 0;
		WeaponTics(tics);
	}

	int CountOf(const char* type)
	{
		int count = 0;
		TThinkerIterator<AActor> it(&room->level());
		while (AActor* actor = it.Next())
		{
			count += actor->GetClass()->TypeName() == std::string(type);
		}
		return count;
	}

	AActor* FirstOf(const char* type)
	{
		TThinkerIterator<AActor> it(&room->level());
		while (AActor* actor = it.Next())
		{
			if (actor->GetClass()->TypeName() == std::string(type))
			{
				return actor;
			}
		}
		return nullptr;
	}

	std::optional<testsupport::ScriptRoom> room;
	std::optional<testsupport::PlayerInGame> inGame;
	AActor* pawn = nullptr;
	unsigned savedSkills = 0;
	int savedSkill = 0;
};

} // namespace

TEST_F(MissileAttacksTest, RocketFliesExplodesOnAZombieAndSplashesItsNeighbour)
{
	if (pawn == nullptr)
	{
		return;
	}
	PrintCapture capture;
	try
	{
		Arm("RocketLauncher", "RocketAmmo");
		// Both zombies are built to survive, so that their health shows the
		// hit and the splash.
		AActor* struck = Put("ZombieMan", 500, 500);
		AActor* beside = Put("ZombieMan", 500, 560);
		ASSERT_NE(struck, nullptr);
		ASSERT_NE(beside, nullptr);
		struck->health = beside->health = 1000;
		// The launcher shows its flash for 8 tics before the rocket leaves.
		Fire(8);
		AActor* rocket = FirstOf("Rocket");
		ASSERT_NE(rocket, nullptr) << "the launcher fired";
		EXPECT_EQ(rocket->target.Get(), pawn);
		EXPECT_GT(rocket->Vel.X, 19.0);

		// Twenty units a tic: the rocket reaches the zombie within 25 tics,
		// and its explosion outlives it by 18 more.
		WorldTics(25);
		EXPECT_LT(struck->health, 1000 - 20) << "the impact and the blast";
		EXPECT_LT(beside->health, 1000) << "the blast reaches 60 units aside";
		EXPECT_GT(beside->health, 1000 - 128);
		EXPECT_GT(pawn->health, 0);
		WorldTics(20);
		EXPECT_EQ(CountOf("Rocket"), 0) << "the explosion ended";
	}
	catch (const CEngineError& error)
	{
		ADD_FAILURE() << error.GetMessage();
	}
	capture.Take();
}

TEST_F(MissileAttacksTest, PlasmaStopsAtTheWallAndImpFireballsFindTheMarine)
{
	if (pawn == nullptr)
	{
		return;
	}
	PrintCapture capture;
	try
	{
		Arm("PlasmaRifle", "Cell");
		Fire(0);
		ASSERT_EQ(CountOf("PlasmaBall"), 1) << "the rifle fired once";
		AActor* ball = FirstOf("PlasmaBall");
		// 25 units a tic toward the east wall, about 900 units off.
		WorldTics(40);
		ASSERT_EQ(CountOf("PlasmaBall"), 1) << "still showing its explosion";
		EXPECT_FALSE(ball->flags & MF_MISSILE) << "it exploded";
		EXPECT_GT(ball->pos.X, 1024 - ball->radius - 25) << "at the wall, within its last step";
		EXPECT_LE(ball->pos.X, 1024 - ball->radius);
		EXPECT_EQ(ball->Vel.X, 0);
		WorldTics(30);
		EXPECT_EQ(CountOf("PlasmaBall"), 0);

		// An imp far enough off throws its fireball instead of clawing.
		AActor* imp = Put("DoomImp", 600, 500);
		ASSERT_NE(imp, nullptr);
		imp->target = pawn;
		const int health = pawn->health;
		CallOn("DoomImp", "A_TroopAttack", imp);
		AActor* fireball = FirstOf("DoomImpBall");
		ASSERT_NE(fireball, nullptr);
		EXPECT_EQ(fireball->target.Get(), imp);
		EXPECT_LT(fireball->Vel.X, 0) << "thrown toward the marine";
		imp->Destroy();
		WorldTics(60);
		EXPECT_LT(pawn->health, health) << "the fireball burned the marine";
	}
	catch (const CEngineError& error)
	{
		ADD_FAILURE() << error.GetMessage();
	}
	capture.Take();
}

TEST_F(MissileAttacksTest, AShotBarrelExplodesAndHurtsWhatStandsBesideIt)
{
	if (pawn == nullptr)
	{
		return;
	}
	PrintCapture capture;
	try
	{
		AActor* barrel = Put("ExplosiveBarrel", 300, 800);
		AActor* near = Put("ZombieMan", 300, 850);
		AActor* far = Put("ZombieMan", 300, 990);
		ASSERT_NE(barrel, nullptr);
		ASSERT_NE(near, nullptr);
		ASSERT_NE(far, nullptr);
		near->health = far->health = 1000;
		P_DamageMobj(barrel, pawn, pawn, 100, NAME_None);
		EXPECT_LE(barrel->health, 0);
		EXPECT_EQ(barrel->target.Get(), pawn) << "the barrel remembers who shot it";
		WorldTics(20);
		EXPECT_LT(near->health, 1000) << "the blast";
		EXPECT_GT(near->health, 1000 - 128);
		EXPECT_EQ(far->health, 1000) << "beyond 128 units nothing is hurt";
		EXPECT_EQ(pawn->health, 100) << "the marine stands far off";
		WorldTics(30);
		EXPECT_EQ(CountOf("ExplosiveBarrel"), 0);
	}
	catch (const CEngineError& error)
	{
		ADD_FAILURE() << error.GetMessage();
	}
	capture.Take();
}

TEST_F(MissileAttacksTest, AnArchvileRaisesADeadZombieWithItsHealFrames)
{
	if (pawn == nullptr)
	{
		return;
	}
	PrintCapture capture;
	try
	{
		AActor* zombie = Put("ZombieMan", 550, 500);
		ASSERT_NE(zombie, nullptr);
		// Enough to kill it without gibbing it.
		P_DamageMobj(zombie, pawn, pawn, zombie->health, NAME_None);
		ASSERT_LE(zombie->health, 0);
		WorldTics(60);
		ASSERT_TRUE(zombie->flags & MF_CORPSE) << "the zombie lies dead";

		// The arch-vile walks east towards the body: its next step (15
		// units) brings it within reach of it, so it raises it instead of
		// chasing.
		AActor* vile = Put("Archvile", 500, 500);
		ASSERT_NE(vile, nullptr);
		vile->movedir = DIR_EAST;
		vile->target = pawn;
		CallOn("Archvile", "A_VileChase", vile);
		EXPECT_EQ(zombie->health, GetDefaultByType(zombie->GetClass())->health);
		EXPECT_TRUE(zombie->flags & MF_SHOOTABLE);
		EXPECT_FALSE(zombie->flags & MF_CORPSE);
		EXPECT_EQ(zombie->curstate, FindState(zombie->GetClass(), NAME_Raise));
		EXPECT_EQ(vile->curstate, FindState(vile->GetClass(), NAME_Heal)) << "the arch-vile shows its heal frames";
		EXPECT_EQ(vile->target.Get(), pawn) << "and goes on hunting the marine";

		// With nothing left to raise it chases as any monster does.
		vile->SetState(vile->SeeState);
		vile->movedir = DIR_EAST;
		CallOn("Archvile", "A_VileChase", vile);
		EXPECT_NE(vile->curstate, FindState(vile->GetClass(), NAME_Heal));
	}
	catch (const CEngineError& error)
	{
		ADD_FAILURE() << error.GetMessage();
	}
	capture.Take();
}
