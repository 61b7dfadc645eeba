// The engine archive's hitscans on a built room: the marine's pistol and a
// zombie's rifle hit, hurt and bleed their targets through the engine's line
// attack, with the archive's puff and blood.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "level/mapinfo/skills.h"
#include "objects/thinker_iterator.h"
#include "scripting/vm/symbols.h"
#include "scripting/vm/vm.h"
#include "simulation/actors/weapon_layers.h"
#include "support/print_capture.h"
#include "support/script_room.h"
#include "support/script_set_fixture.h"
#include "utility/engine_errors.h"
#include "world/actor.h"
#include "world/player.h"
#include "world/world_state.h"

namespace
{

const char* const ShooterScript = R"(version "4.14"
class HitscanUser play
{
	static Actor Put(Name type, double x, double y)
	{
		return Actor.Spawn(type, (x, y, 0));
	}
}
)";

class HitscanAttacksTest : public testsupport::EngineScriptSetTest
{
protected:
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
		VMCall(Function("HitscanUser", "Put")->Variants[0].Implementation, args, 3, &ret, 1);
		return actor;
	}

	void Tics(AActor* pawn, int count)
	{
		for (int i = 0; i < count; i++)
		{
			DPSprite::NewTick();
			CallOn("PlayerPawn", "CheckWeaponChange", pawn);
			CallOn("PlayerPawn", "CheckWeaponFire", pawn);
			CallOn("PlayerPawn", "TickPSprites", pawn);
		}
	}

	static int CountOf(FLevelLocals* level, const char* type)
	{
		int count = 0;
		TThinkerIterator<AActor> it(level);
		while (AActor* actor = it.Next())
		{
			count += actor->GetClass()->TypeName() == std::string(type);
		}
		return count;
	}
};

} // namespace

TEST_F(HitscanAttacksTest, PistolAndZombieRifleHitHurtAndBleed)
{
	CompileEngineSet({{"fennic.txt", ShooterScript}});
	if (HasFatalFailure())
	{
		return;
	}
	testsupport::ScriptRoom room(0, 1024);
	// Health and damage are scaled by the skill.
	const unsigned savedSkills = SkillList.Size();
	SkillList.Push(FSkillInfo());
	const int savedSkill = skill;
	skill = int(SkillList.Size() - 1);
	testsupport::PlayerInGame inGame;
	player_t& player = *inGame;
	PrintCapture capture;
	try
	{
		AActor* pawn = Put("DoomPlayer", 100, 500);
		ASSERT_NE(pawn, nullptr);
		pawn->player = &player;
		player.mo = pawn;
		player.health = pawn->health;
		player.playerstate = PST_LIVE;
		CallOn("DoomPlayer", "GiveDefaultInventory", pawn);
		ASSERT_NE(player.ReadyWeapon, nullptr);
		AActor* zombie = Put("ZombieMan", 300, 500);
		ASSERT_NE(zombie, nullptr);
		const int zombieHealth = zombie->health;

		// The pistol's first shot flies true along the marine's facing.
		P_SetupPsprites(&player, false);
		Tics(pawn, 15);
		player.cmd.ucmd.buttons = 1;
		Tics(pawn, 5);
		player.cmd.ucmd.buttons = 0;
		Tics(pawn, 20);
		EXPECT_LT(zombie->health, zombieHealth) << "the bullet hurt the zombie";
		EXPECT_GE(CountOf(&room.level(), "Blood"), 1) << "and it bled";

		// The zombie fires back from close by: one of three bullets at
		// least finds the marine.
		zombie->UnlinkFromWorld(nullptr);
		zombie->pos.X = 140;
		zombie->LinkToWorld(nullptr);
		zombie->health = 1000;
		zombie->target = pawn;
		const int marineHealth = pawn->health;
		for (int i = 0; i < 3; i++)
		{
			CallOn("ZombieMan", "A_PosAttack", zombie);
		}
		EXPECT_LT(pawn->health, marineHealth);

		// Into the wall behind: a puff 4 units off the west wall.
		zombie->UnlinkFromWorld(nullptr);
		zombie->pos.X = 900;
		zombie->LinkToWorld(nullptr);
		pawn->Angles.Yaw = DAngle::fromDeg(180.);
		player.refire = 0;
		player.cmd.ucmd.buttons = 1;
		Tics(pawn, 5);
		player.cmd.ucmd.buttons = 0;
		Tics(pawn, 2);
		int wallPuffs = 0;
		TThinkerIterator<AActor> it(&room.level());
		while (AActor* actor = it.Next())
		{
			wallPuffs += actor->GetClass()->TypeName() == std::string("BulletPuff") && std::fabs(actor->pos.X - 4) < 1e-6;
		}
		EXPECT_EQ(wallPuffs, 1) << "the west wall took the shot";
	}
	catch (const CEngineError& error)
	{
		ADD_FAILURE() << error.GetMessage();
	}
	capture.Take();
	SkillList.Resize(savedSkills);
	skill = savedSkill;
}
