// Hitscan attacks, autoaim, puffs and blood on a small built map.

#include "support/actor_fixtures.h"

#include <cmath>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "common/audio/sound/sound_engine.h"
#include "console/cvars.h"
#include "level/gamedefs/game_info.h"
#include "level/level_locals.h"
#include "level/terrain.h"
#include "scripting/vm/natives.h"
#include "simulation/actors/aiming.h"
#include "simulation/actors/interactions.h"
#include "simulation/actors/line_attack.h"
#include "simulation/actors/puffs.h"
#include "simulation/actors/rail_attack.h"
#include "simulation/actors/shadow_blockers.h"
#include "simulation/actors/states/state_definitions.h"
#include "objects/thinker_iterator.h"
#include "simulation/movement/decal_library.h"
#include "simulation/movement/effects.h"
#include "simulation/movement/line_trace.h"
#include "simulation/movement/touching_lists.h"
#include "world/label_lists.h"
#include "support/level_builder.h"
#include "support/player_settings.h"
#include "support/print_capture.h"
#include "support/sound_table.h"
#include "world/player.h"
#include "world/rail_params.h"
#include "world/world_state.h"

namespace
{

using Hit = testsupport::DamageHookCall;
std::vector<Hit> Hits;
// The actors' "DamageMobj": the hit is recorded and dealt in full, health
// untouched.
int RecordHit(VMValue* params, int, VMReturn* ret, int numret)
{
	const testsupport::DamageHookCall hit = testsupport::DamageHookArguments(params);
	Hits.push_back(hit);
	return testsupport::AnswerHook(ret, numret, hit.damage);
}

PClassActor* BloodClass = nullptr;
int AnswerBloodClass(VMValue*, int, VMReturn* ret, int returnCount)
{
	return NativeReturnPointer(ret, returnCount, BloodClass);
}

struct BloodCall
{
	AActor* victim;
	AActor* attacker;
	int damage;
	int actual;
	TVector3<double> pos;
};
std::vector<BloodCall> BloodCalls;
int RecordLineAttackBlood(VMValue* param, int, VMReturn*, int)
{
	BloodCalls.push_back({ static_cast<AActor*>(param[0].a), static_cast<AActor*>(param[1].a), param[6].i, param[7].i,
		TVector3<double>(param[2].f, param[3].f, param[4].f) });
	return 0;
}

std::vector<FEffectRequest> SplashRequests;
std::vector<std::pair<AActor*, FSoundID>> Sounds;

class HitscanTest : public testsupport::ActorFixture
{
protected:
	void SetUp() override
	{
		ActorFixture::SetUp();
		hooks->Install(actor, "DamageMobj", RecordHit);
		BuildRoom();
		level = &room.level;
		::Level = level;
		Hits.clear();
		BloodCalls.clear();
		SplashRequests.clear();
		Sounds.clear();
		EffectRequestObserver = [](const FEffectRequest& request) {
			if (request.kind == FEffectRequest::Splash) SplashRequests.push_back(request);
		};
		SoundStarted = [](AActor* actor, const TVector3<double>*, int, FSoundID sound, float, float) {
			Sounds.push_back({ actor, sound });
		};
		savedGameType = gameinfo.gametype;
		gameinfo.gametype = GAME_Doom;

		monster = Derive("HitscanMonster");
		Defaults(monster)->health = 100;
		Defaults(monster)->Height = 56;
		Defaults(monster)->radius = 20;
		Defaults(monster)->flags |= MF_SHOOTABLE | MF_SOLID;
		Defaults(monster)->flags3 |= MF3_ISMONSTER;
		barrel = Derive("HitscanBarrel");
		Defaults(barrel)->health = 20;
		Defaults(barrel)->Height = 32;
		Defaults(barrel)->radius = 10;
		Defaults(barrel)->flags |= MF_SHOOTABLE | MF_SOLID;

		puff = WithStates(PuffName(), { { "Spawn", "AB" }, { "Crash", "C" }, { "Melee", "D" }, { "Death.Sky", "E" } });
		Defaults(puff)->flags |= MF_NOBLOCKMAP | MF_NOGRAVITY;
		BloodClass = WithStates("HitscanBlood", { { "Spawn", "ABC" } });
		Defaults(BloodClass)->flags |= MF_NOBLOCKMAP;
		hooks->Install(monster, "GetBloodType", AnswerBloodClass);
		hooks->Install(monster, "SpawnLineAttackBlood", RecordLineAttackBlood);
	}

	void TearDown() override
	{
		EffectRequestObserver = nullptr;
		SoundStarted = nullptr;
		gameinfo.gametype = savedGameType;
		cl_bloodtype = 0;
		cl_pufftype = 0;
		sv_smartaim = 0;
		dmflags2 = 0;
		players[0] = player_t();
		BloodClass = nullptr;
		Terrains.Clear();
		::Splashes.Clear();
		level->Thinkers.DestroyAllThinkers(false);
		::Level = nullptr;
		P_ClearTouchingSideTables();
		ActorFixture::TearDown();
	}

	virtual const char* PuffName() const { return "BulletPuff"; }

	// One room, x and y 0..2048, floor 0, ceiling 512.
	virtual void BuildRoom()
	{
		room.AddSector(0, 512);
		room.Box(0, 0, 2048, 2048, 0);
		room.Finish();
	}

	// A class whose labels lead to one-frame states of the frames given.
	PClassActor* WithStates(const char* name, std::initializer_list<std::pair<const char*, const char*>> labels)
	{
		PClassActor* cls = Derive(name);
		FStateDefinitions defs;
		defs.MakeStateDefines(nullptr);
		for (const auto& [path, frames] : labels)
		{
			defs.AddStateLabel(path);
			FState model{};
			model.UseFlags = SUF_ACTOR;
			model.Tics = 4;
			EXPECT_GT(defs.AddStates(&model, frames, FScriptPosition()), 0);
			defs.SetStop();
		}
		defs.FinishStates(cls);
		defs.InstallStates(cls, Defaults(cls));
		return cls;
	}

	AActor* Make(PClassActor* cls, double x, double y, double z = 0)
	{
		return AActor::StaticSpawn(level, cls, TVector3<double>(x, y, z), NO_REPLACE);
	}

	FState* StateOf(PClassActor* cls, const char* path)
	{
		return FindStateByString(cls, path, true);
	}

	testsupport::LevelBuilder room;
	FLevelLocals* level = nullptr;
	PClassActor* monster = nullptr;
	PClassActor* barrel = nullptr;
	PClassActor* puff = nullptr;
	int savedGameType = 0;
};

TEST_F(HitscanTest, AShotHurtsWhatItHitsAndPuffsOnWalls)
{
	AActor* shooter = Make(monster, 100, 100);
	AActor* target = Make(monster, 500, 100);
	int actual = -1;
	FTranslatedLineTarget victim;
	// On an actor the puff carries the damage and goes.
	EXPECT_EQ(P_LineAttack(shooter, DAngle::fromDeg(0.), 2000, DAngle::fromDeg(0.), 10, NAME_Hitscan, puff, 0, &victim,
				  &actual),
		nullptr);
	ASSERT_EQ(Hits.size(), 1u);
	EXPECT_EQ(Hits[0].target, target);
	EXPECT_EQ(Hits[0].source, shooter);
	EXPECT_EQ(Hits[0].damage, 10);
	EXPECT_EQ(Hits[0].type, FName(NAME_Hitscan));
	EXPECT_EQ(Hits[0].flags, DMG_INFLICTOR_IS_PUFF | 0x200);
	ASSERT_NE(Hits[0].inflictor, nullptr);
	EXPECT_TRUE(Hits[0].inflictor->IsKindOf(puff));
	EXPECT_EQ(actual, 10);
	EXPECT_EQ(victim.linetarget, target);
	ASSERT_EQ(BloodCalls.size(), 1u);
	EXPECT_EQ(BloodCalls[0].victim, target);
	EXPECT_EQ(BloodCalls[0].attacker, shooter);

	// Damage 0 hurts nothing, yet the blood hook runs.
	Hits.clear();
	P_LineAttack(shooter, DAngle::fromDeg(0.), 2000, DAngle::fromDeg(0.), 0, NAME_Hitscan, puff);
	EXPECT_TRUE(Hits.empty());
	EXPECT_EQ(BloodCalls.size(), 2u);

	// Up the map to the north wall: the puff stands 4 units off it in its
	// crash state, with no size.
	AActor* wallPuff = P_LineAttack(shooter, DAngle::fromDeg(90.), 4000, DAngle::fromDeg(0.), 10, NAME_Hitscan, puff,
		LAF_NORANDOMPUFFZ);
	ASSERT_NE(wallPuff, nullptr);
	EXPECT_NEAR(wallPuff->pos.Y, 2048 - 4, 1e-9);
	EXPECT_EQ(wallPuff->curstate, StateOf(puff, "Crash"));
	EXPECT_EQ(wallPuff->radius, 1. / 65536);
	EXPECT_TRUE(wallPuff->flags9 & MF9_ISPUFF);
	EXPECT_EQ(wallPuff->damagesource.Get(), shooter);

	// An unknown puff name is reported.
	PrintCapture capture;
	EXPECT_EQ(P_LineAttack(shooter, DAngle::fromDeg(0.), 2000, DAngle::fromDeg(0.), 10, NAME_Hitscan,
				  FName("NoSuchPuff"), 0, &victim),
		nullptr);
	EXPECT_EQ(capture.Take(), "Attempt to spawn unknown actor type 'NoSuchPuff'\n");
	EXPECT_EQ(victim.linetarget, nullptr);
}

// compat_hitscan (and no other bit of the level's compatibility word) makes
// the old walk meet an actor on its diagonal, here through its centre, and
// draws the blood 10 units back from there toward the shooter.
TEST_F(HitscanTest, TheHitscanCompatibilityBitMovesTheBloodBackAlongTheShot)
{
	AActor* shooter = Make(monster, 100, 100);
	Make(monster, 500, 100);
	const auto bloodX = [&](uint32_t compatibility) {
		level->i_compatflags = compatibility;
		BloodCalls.clear();
		P_LineAttack(shooter, DAngle::fromDeg(0.), 2000, DAngle::fromDeg(0.), 1, NAME_Hitscan, puff);
		level->i_compatflags = 0;
		return BloodCalls.size() == 1 ? BloodCalls[0].pos.X : -1.;
	};
	EXPECT_NEAR(bloodX(0), 480, 1e-6) << "at the target's front";
	EXPECT_NEAR(bloodX(COMPATF_HITSCAN), 500 - 10, 1e-6);
	// compat_crossdropoff (0x100000) leaves the shot alone.
	EXPECT_NEAR(bloodX(0x100000), 480, 1e-6);
}

TEST_F(HitscanTest, MissesAndHorizonWalls)
{
	AActor* shooter = Make(monster, 100, 100);
	// Short of everything: no puff without ALWAYSPUFF.
	EXPECT_EQ(P_LineAttack(shooter, DAngle::fromDeg(90.), 100, DAngle::fromDeg(0.), 10, NAME_Hitscan, puff), nullptr);
	AActor* forced = P_LineAttack(shooter, DAngle::fromDeg(90.), 100, DAngle::fromDeg(0.), 10, NAME_Hitscan, puff,
		LAF_NOINTERACT | LAF_NORANDOMPUFFZ);
	ASSERT_NE(forced, nullptr);
	EXPECT_NEAR(forced->pos.Y, 200, 1e-9);
	Defaults(puff)->flags3 |= MF3_ALWAYSPUFF;
	EXPECT_NE(P_LineAttack(shooter, DAngle::fromDeg(90.), 100, DAngle::fromDeg(0.), 10, NAME_Hitscan, puff), nullptr);
	Defaults(puff)->flags3 &= ~MF3_ALWAYSPUFF;

	// The north wall shows the sky: no puff, unless the puff explodes there.
	room.Line(0)->special = 9;
	EXPECT_EQ(P_LineAttack(shooter, DAngle::fromDeg(90.), 4000, DAngle::fromDeg(0.), 10, NAME_Hitscan, puff), nullptr);
	Defaults(puff)->flags3 |= MF3_SKYEXPLODE;
	AActor* sky = P_LineAttack(shooter, DAngle::fromDeg(90.), 4000, DAngle::fromDeg(0.), 10, NAME_Hitscan, puff);
	ASSERT_NE(sky, nullptr);
	EXPECT_EQ(sky->curstate, StateOf(puff, "Death.Sky"));
}

TEST_F(HitscanTest, AShotIntoTheSkyThroughWaterSplashesForTheShooterWhenThePuffEndsThere)
{
	// A puff that ends at once on sky: the shot leaves no puff there, and the
	// one made for the splash ends as well, so the water splashes for the
	// shooter.
	Defaults(puff)->flags3 |= MF3_SKYEXPLODE;
	FState* skyDeath = StateOf(puff, "Death.Sky");
	ASSERT_NE(skyDeath, nullptr);
	skyDeath->Tics = 0;
	skyDeath->NextState = nullptr;
	PClassActor* splashClass = WithStates("HitscanSplash", { { "Spawn", "A" } });
	Defaults(splashClass)->flags |= MF_NOBLOCKMAP | MF_NOGRAVITY;
	FSplashKind splash;
	splash.SplashBase = splashClass;
	::Splashes.Push(splash);
	FTerrainDef liquid;
	liquid.Splash = 0;
	liquid.IsLiquid = true;
	Terrains.Push(liquid);
	// The room's water surface at 20 comes from a height sector.
	sector_t water;
	water.floorplane.SetAtHeight(20, 0);
	water.terrainnum[sector_t::floor] = 0;
	room.Sector(0)->heightsec = &water;
	room.Line(0)->special = 9;

	// Not a monster, and high above the water, so its own splash is made.
	AActor* shooter = Make(barrel, 100, 100, 100);
	// Down through the surface onto the horizon wall at height 10.
	const double drop = P_AttackHeight(shooter) - 10;
	const DAngle pitch = DAngle::fromRad(std::atan2(drop, 2048 - 100));
	EXPECT_EQ(P_LineAttack(shooter, DAngle::fromDeg(90.), 4000, pitch, 10, NAME_Hitscan, puff), nullptr);
	room.Sector(0)->heightsec = nullptr;
	std::vector<AActor*> splashes;
	TThinkerIterator<AActor> it(level);
	while (AActor* mo = it.Next())
	{
		if (mo->GetClass() == splashClass) splashes.push_back(mo);
	}
	ASSERT_EQ(splashes.size(), 1u);
	EXPECT_EQ(splashes[0]->target.Get(), shooter);
	EXPECT_NEAR(splashes[0]->pos.Z, 20, 1e-6);
}

TEST_F(HitscanTest, PuffStatesAndSounds)
{
	AActor* source = Make(monster, 100, 100);
	Defaults(puff)->AttackSound = FSoundID(testsupport::DefineSound("puff/ric"));
	AActor* wall = P_SpawnPuff(source, puff, TVector3<double>(200, 200, 32), DAngle::fromDeg(0.), DAngle::fromDeg(0.), 3);
	ASSERT_NE(wall, nullptr);
	EXPECT_EQ(wall->curstate, StateOf(puff, "Crash"));
	EXPECT_EQ(wall->Angles.Yaw.Degrees(), 180);
	ASSERT_EQ(Sounds.size(), 1u);
	EXPECT_EQ(Sounds[0].first, wall);
	AActor* melee = P_SpawnPuff(source, puff, TVector3<double>(200, 200, 32), DAngle::fromDeg(0.), DAngle::fromDeg(0.),
		3, PF_HITTHING | PF_MELEERANGE);
	EXPECT_EQ(melee->curstate, StateOf(puff, "Melee"));
	// A temporary puff makes no sound.
	Sounds.clear();
	P_SpawnPuff(source, puff, TVector3<double>(200, 200, 32), DAngle::fromDeg(0.), DAngle::fromDeg(0.), 3,
		PF_HITTHING | PF_TEMPORARY);
	EXPECT_TRUE(Sounds.empty());
	EXPECT_EQ(P_SpawnPuff(source, nullptr, TVector3<double>(200, 200, 32), DAngle::fromDeg(0.), DAngle::fromDeg(0.), 3),
		nullptr);
}

TEST_F(HitscanTest, BloodStartsLaterForLighterHits)
{
	AActor* bleeder = Make(monster, 100, 100);
	FState* spawn = GetDefaultByType(BloodClass)->SpawnState;
	ASSERT_NE(spawn, nullptr);
	const std::pair<int, int> cases[] = { { 10, 1 }, { 5, 2 }, { 20, 0 } };
	for (const auto& [damage, advance] : cases)
	{
		AActor* blood = P_SpawnBlood(TVector3<double>(100, 100, 32), DAngle::fromDeg(0.), damage, bleeder);
		ASSERT_NE(blood, nullptr);
		EXPECT_EQ(blood->curstate, spawn + advance) << damage;
		EXPECT_EQ(blood->Vel.Z, 2);
	}
	EXPECT_TRUE(SplashRequests.empty()) << "sprites only by default";

	// Strife: damage 14 sprays; 12 counts as 14 and stays at the start.
	PClassActor* spraying = WithStates("SprayingBlood", { { "Spawn", "ABC" }, { "Spray", "S" } });
	BloodClass = spraying;
	gameinfo.gametype = GAME_Strife;
	EXPECT_EQ(P_SpawnBlood(TVector3<double>(100, 100, 32), DAngle::fromDeg(0.), 14, bleeder)->curstate,
		StateOf(spraying, "Spray"));
	EXPECT_EQ(P_SpawnBlood(TVector3<double>(100, 100, 32), DAngle::fromDeg(0.), 12, bleeder)->curstate,
		GetDefaultByType(spraying)->SpawnState);

	// Particles only: the blood is still there, unseen.
	Defaults(spraying)->flags4 |= MF4_ALLOWPARTICLES;
	cl_bloodtype = 2;
	AActor* unseen = P_SpawnBlood(TVector3<double>(100, 100, 32), DAngle::fromDeg(0.), 20, bleeder);
	ASSERT_NE(unseen, nullptr);
	EXPECT_TRUE(unseen->renderflags & RF_INVISIBLE);
	ASSERT_EQ(SplashRequests.size(), 1u);
	EXPECT_EQ(SplashRequests[0].count, 40);
	// A blood class that cannot show particles keeps the sprite.
	Defaults(spraying)->flags4 &= ~MF4_ALLOWPARTICLES;
	AActor* shown = P_SpawnBlood(TVector3<double>(100, 100, 32), DAngle::fromDeg(0.), 20, bleeder);
	EXPECT_FALSE(shown->renderflags & RF_INVISIBLE);
	EXPECT_EQ(SplashRequests.size(), 1u);
}

TEST_F(HitscanTest, SmartAimPrefersMonstersBehindBarrels)
{
	AActor* shooter = Make(monster, 100, 100);
	AActor* keg = Make(barrel, 300, 100);
	AActor* enemy = Make(monster, 600, 100);
	FTranslatedLineTarget found;
	P_AimLineAttack(shooter, DAngle::fromDeg(0.), 2000, &found);
	EXPECT_EQ(found.linetarget, keg) << "without smart aim the first actor";
	sv_smartaim = 1;
	P_AimLineAttack(shooter, DAngle::fromDeg(0.), 2000, &found);
	EXPECT_EQ(found.linetarget, enemy);
	sv_smartaim = 3;
	P_AimLineAttack(shooter, DAngle::fromDeg(0.), 2000, &found);
	EXPECT_EQ(found.linetarget, enemy);

	// Only the barrel: remembered with 1, ignored with 3.
	enemy->Destroy();
	sv_smartaim = 1;
	P_AimLineAttack(shooter, DAngle::fromDeg(0.), 2000, &found);
	EXPECT_EQ(found.linetarget, keg);
	sv_smartaim = 3;
	P_AimLineAttack(shooter, DAngle::fromDeg(0.), 2000, &found);
	EXPECT_EQ(found.linetarget, nullptr);
}

TEST_F(HitscanTest, APlayersAutoaimSettingWidensTheFan)
{
	AActor* shooter = Make(monster, 100, 100);
	player_t& player = players[0];
	player.mo = shooter;
	shooter->player = &player;
	// Shots leave at 36; a target 200 away, 30 to 33 degrees up.
	const double low = 36 + 200 * std::tan(30 * 3.14159265358979323846 / 180);
	const double high = 36 + 200 * std::tan(33 * 3.14159265358979323846 / 180);
	AActor* target = Make(monster, 300, 100, low);
	target->Height = high - low;
	target->flags |= MF_NOGRAVITY;
	const auto aims = [&](double autoaim) {
		UCVarValue value;
		value.Float = float(autoaim);
		testsupport::PlayerSetting(player, "autoaim")->ForceSet(value, ECVarType::Float, true);
		FTranslatedLineTarget found;
		P_AimLineAttack(shooter, DAngle::fromDeg(0.), 2000, &found);
		return found.linetarget == target;
	};
	EXPECT_TRUE(aims(35));
	EXPECT_FALSE(aims(20));
	EXPECT_TRUE(aims(40)) << "40 counts as 35";
	dmflags2 = 0x800000;
	EXPECT_FALSE(aims(35)) << "no autoaim: half a degree";
	dmflags2 = 0;

	// Raised by 4 more degrees the target is out of a 35-degree fan, 40 or
	// not.
	target->pos.Z = 36 + 200 * std::tan(36 * 3.14159265358979323846 / 180);
	EXPECT_FALSE(aims(40));
}

TEST_F(HitscanTest, ScriptsCannotAimAtUnaimableActors)
{
	AActor* shooter = Make(monster, 100, 100);
	AActor* hidden = Make(monster, 400, 100);
	hidden->flags6 |= MF6_NOTAUTOAIMED;
	FTranslatedLineTarget found;
	P_AimLineAttack(shooter, DAngle::fromDeg(0.), 2000, &found, DAngle::fromDeg(0.), ALF_IGNORENOAUTOAIM);
	EXPECT_EQ(found.linetarget, hidden);
	const NativeFunctionRecord* aim = actortest::FindNativeRecord("AActor", "AimLineAttack");
	ASSERT_NE(aim, nullptr);
	VMValue args[] = { VMValue(shooter), VMValue(0.0), VMValue(2000.0), VMValue(0.0), VMValue(ALF_IGNORENOAUTOAIM) };
	double pitch = 0;
	void* target = hidden;
	VMReturn results[2] = { VMReturn(&pitch), VMReturn(&target) };
	aim->Entry(args, 5, results, 2);
	EXPECT_EQ(target, nullptr);
}

} // namespace

namespace
{

class RailTest : public HitscanTest
{
protected:
	void SetUp() override
	{
		HitscanTest::SetUp();
		Trails.clear();
		Decals = 0;
		EffectRequestObserver = [](const FEffectRequest& request) {
			if (request.kind == FEffectRequest::RailTrail) Trails.push_back(request);
			if (request.kind == FEffectRequest::ImpactDecal) Decals++;
		};
		shooter = Make(monster, 100, 100);
	}

	// Five monsters in line east of the shooter.
	std::vector<AActor*> Row()
	{
		std::vector<AActor*> row;
		for (int i = 0; i < 5; i++) row.push_back(Make(monster, 300 + 100 * i, 100));
		return row;
	}

	std::vector<AActor*> Struck()
	{
		std::vector<AActor*> struck;
		for (const Hit& hit : Hits) struck.push_back(hit.target);
		return struck;
	}

	void Fire(int flags = 0, int limit = 0)
	{
		FRailParams rail;
		rail.source = shooter;
		rail.damage = 30;
		rail.puff = puff;
		rail.flags = flags;
		rail.limit = limit;
		P_RailAttack(&rail);
	}

	static inline std::vector<FEffectRequest> Trails;
	static inline int Decals = 0;
	AActor* shooter = nullptr;
};

TEST_F(RailTest, TheBeamStrikesUpToItsLimitAndStopsWhereAsked)
{
	const std::vector<AActor*> row = Row();
	Fire(0, 3);
	EXPECT_EQ(Struck(), std::vector<AActor*>(row.begin(), row.begin() + 3));
	ASSERT_EQ(Trails.size(), 1u);
	EXPECT_EQ(Trails[0].count, 2) << "start and end";
	for (const Hit& hit : Hits)
	{
		EXPECT_EQ(hit.damage, 30);
		EXPECT_EQ(hit.source, shooter);
		EXPECT_EQ(hit.flags, DMG_INFLICTOR_IS_PUFF | 0x200);
	}

	Hits.clear();
	Fire(0, 0);
	EXPECT_EQ(Struck(), row) << "no limit: all five";
	Hits.clear();
	Fire(RAF_NOPIERCE);
	EXPECT_EQ(Struck(), std::vector<AActor*>{ row[0] });

	// A rail stopper is struck and ends the beam.
	Hits.clear();
	row[1]->flags8 |= MF8_STOPRAILS;
	Fire();
	EXPECT_EQ(Struck(), std::vector<AActor*>(row.begin(), row.begin() + 2));
	row[1]->flags8 &= ~MF8_STOPRAILS;

	// An invulnerable actor ends it unhurt, unless the puff foils that.
	Hits.clear();
	row[2]->flags2 |= MF2_INVULNERABLE;
	Fire();
	EXPECT_EQ(Struck(), std::vector<AActor*>(row.begin(), row.begin() + 2));
	Hits.clear();
	Defaults(puff)->flags3 |= MF3_FOILINVUL;
	Fire();
	EXPECT_EQ(Struck(), row);
	EXPECT_TRUE(Hits[2].flags & DAMF_FOILINVUL);
}

TEST_F(RailTest, TheHitscanCompatibilityBitMovesTheHitsBackAlongTheBeam)
{
	Defaults(puff)->flags3 |= MF3_ALWAYSPUFF;
	Make(monster, 300, 100);
	const auto puffX = [&](uint32_t compatibility) {
		level->i_compatflags = compatibility;
		Fire(0, 1);
		level->i_compatflags = 0;
		double x = -1;
		TThinkerIterator<AActor> it(level);
		while (AActor* actor = it.Next())
		{
			if (actor->IsKindOf(puff) && actor->pos.X < 1000)
			{
				x = actor->pos.X;
				actor->Destroy();
			}
		}
		return x;
	};
	EXPECT_NEAR(puffX(0), 280, 1e-6) << "at the monster's front";
	EXPECT_NEAR(puffX(COMPATF_HITSCAN), 300 - 10, 1e-6) << "back from its centre";
	EXPECT_NEAR(puffX(0x100000), 280, 1e-6);
}

TEST_F(RailTest, OnlyAFreeBeamMarksTheWall)
{
	Defaults(puff)->flags3 |= MF3_ALWAYSPUFF;
	const std::vector<AActor*> row = Row();
	row[0]->flags8 |= MF8_STOPRAILS;
	const auto puffsNearTheWall = [&] {
		int count = 0;
		TThinkerIterator<AActor> it(level);
		while (AActor* actor = it.Next())
		{
			count += actor->IsKindOf(puff) && actor->pos.X > 2000;
		}
		return count;
	};
	Fire();
	EXPECT_EQ(Decals, 0);
	EXPECT_EQ(puffsNearTheWall(), 0);
	row[0]->flags8 &= ~MF8_STOPRAILS;
	for (AActor* actor : row) actor->Destroy();
	// A generator for the shooter so that the wall can take a decal.
	FDecalTemplate mark;
	mark.Name = FName("RailScorch");
	shooter->DecalGeneratorDef = &mark;
	Fire();
	EXPECT_EQ(Decals, 1);
	EXPECT_EQ(puffsNearTheWall(), 1);
	shooter->DecalGeneratorDef = nullptr;
}

} // namespace

namespace
{

TEST_F(HitscanTest, PuffParticlesFollowThePuffSetting)
{
	AActor* source = Make(monster, 100, 100);
	Defaults(puff)->flags4 |= MF4_ALLOWPARTICLES;
	struct Case
	{
		int setting;
		int updown;
		bool particles;
		bool invisible;
	};
	const Case cases[] = {
		{ 0, 0, false, false },
		{ 1, 0, true, true },
		{ 2, 0, true, false },
		{ 1, 3, false, false },
	};
	for (const Case& c : cases)
	{
		SplashRequests.clear();
		cl_pufftype = c.setting;
		AActor* made = P_SpawnPuff(source, puff, TVector3<double>(200, 200, 32), DAngle::fromDeg(0.),
			DAngle::fromDeg(90.), c.updown);
		ASSERT_NE(made, nullptr);
		EXPECT_EQ(SplashRequests.size(), c.particles ? 1u : 0u) << c.setting << " " << c.updown;
		if (!SplashRequests.empty())
		{
			EXPECT_EQ(SplashRequests[0].count, 32);
		}
		EXPECT_EQ((made->renderflags & RF_INVISIBLE) != 0, c.invisible) << c.setting << " " << c.updown;
	}
	// A puff class that shows no particles keeps its sprite.
	Defaults(puff)->flags4 &= ~MF4_ALLOWPARTICLES;
	SplashRequests.clear();
	cl_pufftype = 1;
	AActor* plain = P_SpawnPuff(source, puff, TVector3<double>(200, 200, 32), DAngle::fromDeg(0.), DAngle::fromDeg(0.), 0);
	EXPECT_TRUE(SplashRequests.empty());
	EXPECT_FALSE(plain->renderflags & RF_INVISIBLE);
}

TEST_F(HitscanTest, ShadowBlockersStandBetweenShooterAndTarget)
{
	AActor* shooter = Make(monster, 100, 100);
	AActor* target = Make(monster, 900, 100);
	AActor* screen = Make(barrel, 500, 100);
	const TVector3<double> start(100, 100, 32);
	double penalty = 1;
	EXPECT_EQ(TraceForShadowBlocker(shooter, target, penalty, start), nullptr) << "a barrel blocks no view";
	EXPECT_EQ(penalty, 1);

	screen->flags9 |= MF9_SHADOWBLOCK;
	screen->ShadowPenaltyFactor = 3;
	EXPECT_EQ(TraceForShadowBlocker(shooter, target, penalty, start), screen);
	EXPECT_EQ(penalty, 3);

	// Beyond the target it does not count; without a target the shooter's
	// facing decides.
	screen->SetOrigin(1200, 100, 0, false);
	penalty = 1;
	EXPECT_EQ(TraceForShadowBlocker(shooter, target, penalty, start), nullptr);
	shooter->Angles.Yaw = DAngle::fromDeg(0.);
	EXPECT_EQ(TraceForShadowBlocker(shooter, nullptr, penalty, start), screen);
	shooter->Angles.Yaw = DAngle::fromDeg(90.);
	EXPECT_EQ(TraceForShadowBlocker(shooter, nullptr, penalty, start), nullptr);

}

// A game without a "BulletPuff" class.
class NoBulletPuffTest : public HitscanTest
{
protected:
	const char* PuffName() const override { return "SomeOtherPuff"; }
};

TEST_F(NoBulletPuffTest, ARailWithoutAnyPuffClassStillHurtsAndDrawsItsTrail)
{
	AActor* shooter = Make(monster, 100, 100);
	AActor* target = Make(monster, 500, 100);
	static std::vector<FEffectRequest> trails;
	trails.clear();
	EffectRequestObserver = [](const FEffectRequest& request) {
		if (request.kind == FEffectRequest::RailTrail) trails.push_back(request);
	};
	FRailParams rail;
	rail.source = shooter;
	rail.damage = 25;
	rail.distance = 8192;
	P_RailAttack(&rail);
	ASSERT_EQ(Hits.size(), 1u);
	EXPECT_EQ(Hits[0].target, target);
	EXPECT_EQ(Hits[0].inflictor, shooter) << "no temporary puff to carry the damage";
	EXPECT_EQ(Hits[0].source, shooter);
	EXPECT_EQ(Hits[0].type, FName(NAME_Railgun));
	EXPECT_EQ(Hits[0].flags, DMG_INFLICTOR_IS_PUFF | 0x200);
	ASSERT_EQ(trails.size(), 1u);
	EXPECT_EQ(trails[0].count, 2);
	int puffs = 0;
	TThinkerIterator<AActor> it(level);
	while (AActor* actor = it.Next()) puffs += (actor->flags9 & MF9_ISPUFF) != 0;
	EXPECT_EQ(puffs, 0);
}

} // namespace

namespace
{

// A lower room (sector 0, x and y 0..1024, floor 0, ceiling 128) under an
// upper one (sector 1, x 2000..3024, floor 128, ceiling 640), joined through
// a linked portal at height 128: the upper room lies 2000 units east.
class PortalHitscanTest : public HitscanTest
{
protected:
	void BuildRoom() override
	{
		room.AddSector(0, 128);
		room.AddSector(128, 640);
		room.Box(0, 0, 1024, 1024, 0);
		room.Box(2000, 0, 3024, 1024, 1);
		room.SplitAtX(1500, 0, 1);
		room.Finish();
		room.StackThroughLinkedPortals(0, 1, 128, 2000, 0);
	}
};

TEST_F(PortalHitscanTest, AimFindsTargetsBelowALinkedFloorPortalWhenCloser)
{
	AActor* shooter = Make(monster, 2100, 500, 128);
	AActor* below = Make(monster, 600, 500, 0);
	AActor* ahead = Make(monster, 2900, 500, 128);
	ASSERT_EQ(below->Sector, room.Sector(0));
	FTranslatedLineTarget found;
	const DAngle pitch = P_AimLineAttack(shooter, DAngle::fromDeg(0.), 2000, &found);
	EXPECT_EQ(found.linetarget, below) << "500 units off through the floor, before the one 800 ahead";
	EXPECT_GT(pitch.Degrees(), 10) << "aimed down";

	below->SetOrigin(1000, 500, 0, false);
	P_AimLineAttack(shooter, DAngle::fromDeg(0.), 2000, &found);
	EXPECT_EQ(found.linetarget, ahead) << "the one below is now farther";
}

TEST_F(PortalHitscanTest, ARailTrailGetsAPointPerPortalCrossed)
{
	AActor* shooter = Make(monster, 2100, 500, 128);
	shooter->Angles.Pitch = DAngle::fromDeg(30.);
	static std::vector<FEffectRequest> trails;
	trails.clear();
	EffectRequestObserver = [](const FEffectRequest& request) {
		if (request.kind == FEffectRequest::RailTrail) trails.push_back(request);
	};
	FRailParams rail;
	rail.source = shooter;
	rail.damage = 10;
	rail.puff = puff;
	rail.distance = 8192;
	P_RailAttack(&rail);
	ASSERT_EQ(trails.size(), 1u);
	EXPECT_EQ(trails[0].count, 3) << "start, the floor portal and the end on the lower floor";

	trails.clear();
	shooter->Angles.Pitch = DAngle::fromDeg(0.);
	P_RailAttack(&rail);
	ASSERT_EQ(trails.size(), 1u);
	EXPECT_EQ(trails[0].count, 2) << "level across the upper room";
}

} // namespace
