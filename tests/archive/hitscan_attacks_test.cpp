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
#include "simulation/movement/line_tracer.h"
#include "simulation/actors/line_attack.h"
#include "simulation/actors/rail_attack.h"
#include "level/events.h"
#include "world/rail_params.h"
#include "support/print_capture.h"
#include "support/script_room.h"
#include "support/script_set_fixture.h"
#include "utility/engine_errors.h"
#include "world/actor.h"
#include "world/actor_flag_bits.h"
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

// The zombie's rifle: a bullet into an imp bleeds it and leaves no puff; with
// nothing it can hit in its aim, the bullet ends on the wall in one puff.
TEST_F(HitscanAttacksTest, ZombieRiflePuffsOnWallsAndBloodiesImps)
{
	CompileEngineSet({{"fennic.txt", ShooterScript}});
	if (HasFatalFailure())
	{
		return;
	}
	testsupport::ScriptRoom room(0, 1024);
	const unsigned savedSkills = SkillList.Size();
	SkillList.Push(FSkillInfo());
	const int savedSkill = skill;
	skill = int(SkillList.Size() - 1);
	PrintCapture capture;
	try
	{
		AActor* zombie = Put("ZombieMan", 500, 500);
		AActor* imp = Put("DoomImp", 600, 500);
		ASSERT_NE(zombie, nullptr);
		ASSERT_NE(imp, nullptr);
		imp->health = 1000;
		zombie->target = imp;
		CallOn("ZombieMan", "A_PosAttack", zombie);
		EXPECT_LT(imp->health, 1000) << "the bullet found the imp";
		EXPECT_GE(CountOf(&room.level(), "Blood"), 1);
		EXPECT_EQ(CountOf(&room.level(), "BulletPuff"), 0) << "a bleeding hit leaves no puff";

		// The imp cannot be shot now: the zombie fires along its facing.
		imp->flags &= ~MF_SHOOTABLE;
		const int blood = CountOf(&room.level(), "Blood");
		CallOn("ZombieMan", "A_PosAttack", zombie);
		EXPECT_EQ(CountOf(&room.level(), "BulletPuff"), 1) << "one puff on the east wall";
		EXPECT_EQ(CountOf(&room.level(), "Blood"), blood);
	}
	catch (const CEngineError& error)
	{
		ADD_FAILURE() << error.GetMessage();
	}
	capture.Take();
	SkillList.Resize(savedSkills);
	skill = savedSkill;
}

namespace
{

// A tracer that sees through actors, and a plain one that stops at the
// first thing it meets; added to the shooter's script.
const char* const TracerClasses = R"(
class ThroughActors : LineTracer
{
	override int TraceCallback()
	{
		return Results.HitType == TRACE_HitActor ? TRACE_Skip : TRACE_Stop;
	}
}
class ShotWatcher : EventHandler
{
	int preFired;
	int fired;
	int railsFired;
	Vector3 hitAt;
	Actor inflictor;
	override void WorldHitscanPreFired(WorldEvent e) { preFired++; }
	override void WorldHitscanFired(WorldEvent e) { fired++; hitAt = e.DamagePosition; inflictor = e.Inflictor; }
	override void WorldRailgunFired(WorldEvent e) { railsFired++; hitAt = e.DamagePosition; }
}
class TracerUser play
{
	static LineTracer Run(Sector sec, bool throughActors, bool ignoreAllActors)
	{
		LineTracer tracer = throughActors ? LineTracer(new("ThroughActors")) : new("LineTracer");
		tracer.Trace((100, 500, 32), sec, (1, 0, 0), 4000, 0, 0xFFFFFFFF, ignoreAllActors, null);
		return tracer;
	}
}
)";

using HitscanAttacksTestScripts = HitscanAttacksTest;

TEST_F(HitscanAttacksTestScripts, ScriptTracersJudgeEachHitThemselves)
{
	CompileEngineSet({{"fennic.txt", std::string(ShooterScript) + TracerClasses}});
	if (HasFatalFailure())
	{
		return;
	}
	testsupport::ScriptRoom room(0, 1024);
	// The built room's lines have no sides: the east wall gets its front.
	line_t* eastWall = room.builder.Line(1);
	side_t eastSide;
	eastSide.sector = eastWall->frontsector;
	eastSide.linedef = eastWall;
	eastSide.SetTexture(side_t::mid, FTextureID(55));
	eastWall->sidedef[0] = &eastSide;
	PrintCapture capture;
	try
	{
		AActor* zombie = Put("ZombieMan", 300, 500);
		ASSERT_NE(zombie, nullptr);
		const auto run = [&](bool throughActors, bool ignoreAllActors) {
			DObject* tracer = nullptr;
			VMReturn ret(reinterpret_cast<void**>(&tracer));
			VMValue args[] = { VMValue(static_cast<void*>(room.builder.Sector(0))), VMValue(int(throughActors)),
				VMValue(int(ignoreAllActors)) };
			VMCall(Function("TracerUser", "Run")->Variants[0].Implementation, args, 3, &ret, 1);
			EXPECT_NE(tracer, nullptr);
			return tracer != nullptr ? static_cast<DLineTracer*>(tracer)->Results : FTraceResults();
		};
		const FTraceResults plain = run(false, false);
		EXPECT_EQ(plain.HitType, TRACE_HitActor) << "the base class stops at the zombie";
		EXPECT_EQ(plain.HitActor, zombie);

		const FTraceResults judged = run(true, false);
		EXPECT_EQ(judged.HitType, TRACE_HitWall) << "the override skipped the zombie";
		EXPECT_EQ(judged.HitLine, eastWall);
		EXPECT_EQ(judged.HitTexture, FTextureID(55)) << "a wall hit names the texture it met";
		EXPECT_NEAR(judged.HitPos.X, 1024, 1e-9);

		EXPECT_EQ(run(false, true).HitType, TRACE_HitWall) << "ignoring all actors";
	}
	catch (const CEngineError& error)
	{
		ADD_FAILURE() << error.GetMessage();
	}
	capture.Take();
}

// The level's event handlers hear every shot before it leaves, and of each
// one that ended somewhere, where.
TEST_F(HitscanAttacksTestScripts, ShotsAreAnnouncedToEventHandlers)
{
	CompileEngineSet({{"fennic.txt", std::string(ShooterScript) + TracerClasses}});
	if (HasFatalFailure())
	{
		return;
	}
	testsupport::ScriptRoom room(0, 1024);
	PrintCapture capture;
	try
	{
		PClass* watcherClass = PClass::FindClass("ShotWatcher");
		ASSERT_NE(watcherClass, nullptr);
		auto* watcher = static_cast<DStaticEventHandler*>(watcherClass->CreateNew());
		ASSERT_TRUE(room.level().localEventManager.RegisterHandler(watcher));
		const auto field = [&](const char* name) -> uint8_t* {
			auto* symbol = dynamic_cast<PField*>(watcherClass->FindSymbol(FName(name), true));
			EXPECT_NE(symbol, nullptr) << name;
			return reinterpret_cast<uint8_t*>(watcher) + (symbol != nullptr ? symbol->Offset : 0);
		};
		const auto count = [&](const char* name) { return *reinterpret_cast<int*>(field(name)); };

		AActor* shooter = Put("ZombieMan", 100, 500);
		AActor* target = Put("ZombieMan", 300, 500);
		ASSERT_NE(shooter, nullptr);
		ASSERT_NE(target, nullptr);
		PClass* puffClass = PClass::FindClass("BulletPuff");
		ASSERT_NE(puffClass, nullptr);
		auto* puff = static_cast<PClassActor*>(puffClass);

		// A hit on the zombie: one announcement before, one after with the
		// place it struck.
		P_LineAttack(shooter, DAngle::fromDeg(0.), 2000, DAngle::fromDeg(0.), 1, NAME_Hitscan, puff);
		EXPECT_EQ(count("preFired"), 1);
		EXPECT_EQ(count("fired"), 1);
		const auto* hitAt = reinterpret_cast<const TVector3<double>*>(field("hitAt"));
		EXPECT_NEAR(hitAt->X, 300 - target->radius, 1e-6);

		// A miss that leaves no puff is announced before but not after.
		P_LineAttack(shooter, DAngle::fromDeg(90.), 100, DAngle::fromDeg(0.), 1, NAME_Hitscan, puff);
		EXPECT_EQ(count("preFired"), 2);
		EXPECT_EQ(count("fired"), 1);
		// Unless the shot asks for its puff: then it is announced.
		P_LineAttack(shooter, DAngle::fromDeg(90.), 100, DAngle::fromDeg(0.), 1, NAME_Hitscan, puff, LAF_NOINTERACT);
		EXPECT_EQ(count("fired"), 1) << "a puff handed back at once is not announced";

		// A rail is announced whatever it met.
		FRailParams rail;
		rail.source = shooter;
		rail.damage = 1;
		rail.puff = puff;
		rail.distance = 8192;
		shooter->Angles.Yaw = DAngle::fromDeg(90.);
		P_RailAttack(&rail);
		EXPECT_EQ(count("railsFired"), 1);
		EXPECT_NEAR(hitAt->Y, 1024, 1e-6) << "the rail ends on the north wall";
	}
	catch (const CEngineError& error)
	{
		ADD_FAILURE() << error.GetMessage();
	}
	capture.Take();
}

} // namespace
