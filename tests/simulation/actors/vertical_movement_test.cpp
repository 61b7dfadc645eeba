// Vertical movement and water: landing, falling damage, crashing, the
// water level, splashes and floor clipping.

#include "tick_world.h"
#include "support/sound_table.h"

#include <gtest/gtest.h>

#include <cmath>

#include "common/audio/sound/sound_engine.h"
#include "native_call.h"
#include "world/state_labels.h"
#include "simulation/movement/extra_floors.h"
#include "simulation/movement/position_check.h"
#include "textures/palette.h"

namespace
{

using ticktest::DamageLog;

class VerticalMovementTest : public ticktest::TickWorld
{
protected:
	// Sector 0 west of x = 0, sector 1 east of it, both floor 0, ceiling 256;
	// sector 2 is a model for slabs, outside the map.
	void TwoRooms(double modelFloor = 0, double modelCeiling = 40)
	{
		auto& m = NewMap();
		m.AddSector(0, 256);
		m.AddSector(0, 256);
		m.AddSector(modelFloor, modelCeiling);
		m.Box(-512, -256, 0, 256, 0);
		m.Box(0, -256, 512, 256, 1);
		m.SplitAtX(0, 0, 1);
		m.Finish();
		Use();
	}

	AActor* Monster(double x, double z)
	{
		AActor* mo = SpawnAt(x, 0);
		mo->flags3 |= MF3_ISMONSTER;
		mo->pos.Z = z;
		return mo;
	}
};

TEST_F(VerticalMovementTest, MonsterFallingDamageFollowsTheLevelOptions)
{
	TwoRooms();
	struct Case
	{
		double speed;
		uint32_t flags2, flags3;
		int damage; // -1: none
	};
	const Case cases[] = {
		{ 30, LEVEL2_MONSTERFALLINGDAMAGE, LEVEL3_PROPERMONSTERFALLINGDAMAGE, 42 },
		{ 36, LEVEL2_MONSTERFALLINGDAMAGE, LEVEL3_PROPERMONSTERFALLINGDAMAGE, 1000000 },
		{ 30, LEVEL2_MONSTERFALLINGDAMAGE, 0, 1000000 },
		{ 30, 0, LEVEL3_PROPERMONSTERFALLINGDAMAGE, -1 },
		{ 23, LEVEL2_MONSTERFALLINGDAMAGE, 0, -1 },
	};
	for (const Case& c : cases)
	{
		level->flags2 = c.flags2;
		level->flags3 = c.flags3;
		DamageLog.clear();
		AActor* mo = Monster(-100, 10);
		mo->Vel.Z = -c.speed;
		P_MoveZ(mo, mo->floorz);
		EXPECT_EQ(mo->pos.Z, 0) << c.speed;
		EXPECT_EQ(mo->Vel.Z, 0) << c.speed;
		if (c.damage < 0)
		{
			EXPECT_TRUE(DamageLog.empty()) << c.speed;
			continue;
		}
		ASSERT_EQ(DamageLog.size(), 1u) << c.speed;
		EXPECT_EQ(DamageLog[0].damage, c.damage) << c.speed;
		EXPECT_EQ(DamageLog[0].type, FName(NAME_Falling));
	}
	// The actor's own flag asks for it without the level option.
	level->flags2 = 0;
	level->flags3 = LEVEL3_PROPERMONSTERFALLINGDAMAGE;
	DamageLog.clear();
	AActor* mo = Monster(-100, 10);
	mo->flags8 |= MF8_FALLDAMAGE;
	mo->Vel.Z = -30;
	P_MoveZ(mo, mo->floorz);
	ASSERT_EQ(DamageLog.size(), 1u);
	EXPECT_EQ(DamageLog[0].damage, 42);
}

TEST_F(VerticalMovementTest, FrozenBodyLandingHardKeepsOneTic)
{
	TwoRooms();
	for (auto [speed, shatters] : { std::pair { -10.0, true }, std::pair { -5.0, false } })
	{
		AActor* mo = SpawnAt(-100, 0);
		mo->pos.Z = 2;
		mo->DamageType = NAME_Ice;
		mo->Vel = { 1, 1, speed };
		P_MoveZ(mo, 0);
		EXPECT_EQ(mo->tics, shatters ? 1 : 10) << speed;
		EXPECT_EQ(mo->Vel.X, shatters ? 0 : 1) << speed;
		EXPECT_EQ(mo->Vel.Z, 0) << speed;
	}
}

TEST_F(VerticalMovementTest, SmashableActorBreaksAndPlayerLandingSetsJumpTics)
{
	TwoRooms();
	AActor* pot = SpawnAt(-100, 0);
	pot->flags7 |= MF7_SMASHABLE;
	pot->pos.Z = 1;
	pot->Vel.Z = -2;
	P_MoveZ(pot, 0);
	ASSERT_EQ(DamageLog.size(), 1u);
	EXPECT_EQ(DamageLog[0].damage, 100);
	EXPECT_EQ(DamageLog[0].type, FName(NAME_Smash));

	AActor* pawn = SpawnAt(100, 0);
	pawn->player = &players[0];
	players[0].mo = pawn;
	for (auto [speed, jumpTics] : { std::pair { -3.0, 0 }, std::pair { -12.0, 7 } })
	{
		players[0].jumpTics = 0;
		pawn->pos.Z = 1;
		pawn->Vel.Z = speed;
		P_MoveZ(pawn, 0);
		EXPECT_EQ(players[0].jumpTics, jumpTics) << speed;
	}
}

TEST_F(VerticalMovementTest, FloatingMonsterClimbsTowardItsTarget)
{
	TwoRooms();
	AActor* target = SpawnAt(200, 0);
	target->pos.Z = 150;
	AActor* flyer = SpawnAt(-100, 0);
	flyer->flags |= MF_FLOAT | MF_NOGRAVITY;
	flyer->FloatSpeed = 4;
	flyer->pos.Z = 20;
	flyer->target = target;
	// dist 300 < 3 × (150 + 28 - 20).
	P_MoveZ(flyer, 0);
	EXPECT_EQ(flyer->pos.Z, 24);
	// Too far away to bother.
	target->pos.Z = 60;
	P_MoveZ(flyer, 0);
	EXPECT_EQ(flyer->pos.Z, 24);
}

// The fake step that tests what a move would stand on floats toward the
// target exactly as the real step does, with the deterministic square root
// that gives the same bits on every machine: at this distance the x86-64 C
// library's hypot (the aarch64 one differs from it elsewhere) gives one unit
// in the last place less, and exactly three times the height difference lies
// between the two.
TEST_F(VerticalMovementTest, FakeStepFloatsAsTheRealStepAtARoundingEdge)
{
	TwoRooms();
	const double dx = 0x1.909p+6, dy = 0x1.91p+5;
	const double distance = 0x1.bff0bb7441818p+6;
	const double delta = 0x1.2aa07cf82babbp+5;
	ASSERT_EQ(delta * 3, distance);
	AActor* flyer = SpawnAt(-100, 0);
	flyer->flags |= MF_FLOAT | MF_NOGRAVITY;
	flyer->FloatSpeed = 4;
	flyer->pos.Z = 0;
	AActor* target = SpawnAt(-100 + dx, dy);
	target->Height = 0;
	target->pos.Z = delta;
	flyer->target = target;
	ASSERT_EQ(TVector2<double>(target->pos.X - flyer->pos.X, target->pos.Y - flyer->pos.Y).Length(), distance);
	// Not nearer than three times the rise: neither step climbs.
	P_FakeZMovement(flyer);
	EXPECT_EQ(flyer->pos.Z, 0);
	P_MoveZ(flyer, 0);
	EXPECT_EQ(flyer->pos.Z, 0);
	// One unit in the last place higher, both do.
	target->pos.Z = std::nextafter(delta, 1e9);
	P_FakeZMovement(flyer);
	EXPECT_EQ(flyer->pos.Z, 4);
}

TEST_F(VerticalMovementTest, MissileIntoASkyCeilingVanishes)
{
	TwoRooms();
	const FTextureID previousSky = skyflatnum;
	skyflatnum = FTextureID(7);
	AActor* missile = SpawnAt(-100, 0);
	missile->flags |= MF_MISSILE | MF_NOGRAVITY;
	missile->ceilingpic = FTextureID(7);
	missile->pos.Z = 190;
	missile->Vel = { 5, 0, 20 };
	P_MoveZ(missile, 0);
	EXPECT_TRUE(missile->Flags & FlagDestroyed);
	// Gone without exploding (an explosion stops the missile first)...
	EXPECT_EQ(missile->Vel.X, 5);
	// ...unless it has SKYEXPLODE.
	AActor* exploder = SpawnAt(100, 0);
	exploder->flags |= MF_MISSILE | MF_NOGRAVITY;
	exploder->flags3 |= MF3_SKYEXPLODE;
	exploder->ceilingpic = FTextureID(7);
	exploder->pos.Z = 190;
	exploder->Vel = { 5, 0, 20 };
	P_MoveZ(exploder, 0);
	// (without a death state its explosion ends it).
	EXPECT_TRUE(exploder->Flags & FlagDestroyed);
	EXPECT_EQ(exploder->Vel.X, 0);
	// A ceiling hugger stays under the ceiling.
	AActor* hugger = SpawnAt(-100, 100);
	hugger->flags |= MF_MISSILE | MF_NOGRAVITY;
	hugger->flags3 |= MF3_CEILINGHUGGER;
	hugger->pos.Z = 190;
	hugger->Vel.Z = 20;
	P_MoveZ(hugger, 0);
	EXPECT_FALSE(hugger->Flags & FlagDestroyed);
	EXPECT_EQ(hugger->pos.Z, 200);
	EXPECT_EQ(hugger->Vel.Z, 0);
	skyflatnum = previousSky;
}

TEST_F(VerticalMovementTest, DeadBodyCrashesOnce)
{
	TwoRooms();
	FState crash;
	crash.UseFlags = 1;
	crash.Tics = 7;
	SetStateLabel(walker, NAME_Crash, &crash);
	AActor* body = SpawnAt(-100, 0);
	body->Crash();
	EXPECT_NE(body->curstate, &crash) << "a living actor does not crash";
	body->flags6 |= MF6_KILLED;
	body->health = -5;
	body->Crash();
	EXPECT_EQ(body->curstate, &crash);
	EXPECT_TRUE(body->flags3 & MF3_CRASHED);
	body->curstate = &loop;
	body->Crash();
	EXPECT_EQ(body->curstate, &loop);
}

// Sector 0 holds a swimmable slab from 0 to 40 made from sector 2.
TEST_F(VerticalMovementTest, HalfSubmergedInASwimmableSlab)
{
	TwoRooms(0, 40);
	P_Add3DFloor(map->Sector(0), map->Sector(2), map->Line(0), FF_EXISTS | FF_SWIMMABLE | FF_RENDERPLANES, 128);
	AActor* mo = SpawnAt(-100, 0);
	EXPECT_EQ(MeasureWaterDepth(mo, false), 40);
	EXPECT_EQ(mo->waterlevel, 2);
	EXPECT_EQ(mo->waterdepth, 40);
	mo->player = &players[0];
	players[0].mo = mo;
	players[0].viewheight = 36;
	mo->UpdateWaterLevel(false);
	EXPECT_EQ(mo->waterlevel, 3);
	players[0].viewheight = 48;
	mo->UpdateWaterLevel(false);
	EXPECT_EQ(mo->waterlevel, 2);
	// Higher up only the feet are wet; above the slab the actor is dry.
	mo->pos.Z = 30;
	MeasureWaterDepth(mo, false);
	EXPECT_EQ(mo->waterlevel, 1);
	mo->pos.Z = 50;
	EXPECT_EQ(MeasureWaterDepth(mo, false), std::numeric_limits<double>::lowest());
	EXPECT_EQ(mo->waterlevel, 0);
}

class SplashTest : public VerticalMovementTest
{
protected:
	void SetUp() override
	{
		VerticalMovementTest::SetUp();
		baseClass = Derive("SplashBase");
		smallClass = Derive("SplashSmall");
		splashState.UseFlags = 1;
		splashState.Tics = 5;
		for (PClassActor* cls : { baseClass, smallClass })
		{
			Defaults(cls)->SpawnState = &splashState;
			Defaults(cls)->flags |= MF_NOBLOCKMAP | MF_NOGRAVITY;
		}
		FSplashKind splash;
		splash.SplashBase = baseClass;
		splash.SmallSplash = smallClass;
		splash.SmallSplashClip = 12;
		Splashes.Push(splash);
		FTerrainDef rock;
		rock.FootClip = 0;
		Terrains.Push(rock);
		FTerrainDef water;
		water.Splash = 0;
		water.IsLiquid = true;
		water.FootClip = 10;
		Terrains.Push(water);
		TwoRooms();
		map->Sector(0)->terrainnum[sector_t::floor] = 1;
		map->Sector(1)->terrainnum[sector_t::floor] = 0;
		Sounds.clear();
		SoundStarted = [](AActor* actor, const TVector3<double>*, int channel, FSoundID sound, float, float attenuation) {
			Sounds.push_back({ actor, channel, sound.index(), attenuation });
		};
	}

	void TearDown() override
	{
		SoundStarted = nullptr;
		VerticalMovementTest::TearDown();
	}

	struct Heard
	{
		AActor* actor;
		int channel;
		int sound;
		float attenuation;
	};
	static inline std::vector<Heard> Sounds;
	PClassActor* baseClass = nullptr;
	PClassActor* smallClass = nullptr;
	FState splashState;
};

TEST_F(SplashTest, SlowMonsterSplashesOnlyWhenForcedByFlag)
{
	Splashes[0].NormalSplashSound = testsupport::DefineSound("world/splash");
	AActor* mo = Monster(-100, 0);
	mo->Vel.Z = -2;
	const TVector3<double> at(-100, 0, 0);
	EXPECT_TRUE(P_HitWater(mo, map->Sector(0), at));
	EXPECT_EQ(Count(baseClass), 0);
	EXPECT_TRUE(P_HitWater(mo, map->Sector(0), at, false, true, false, THW_NOVEL));
	EXPECT_EQ(Count(baseClass), 1);
	ASSERT_EQ(Sounds.size(), 1u);
	EXPECT_EQ(Sounds[0].channel, 3);
	EXPECT_EQ(Sounds[0].sound, Splashes[0].NormalSplashSound);
	EXPECT_FLOAT_EQ(Sounds[0].attenuation, 1.001f);
	EXPECT_NE(Sounds[0].actor, nullptr);
	// Rock has no splash.
	EXPECT_FALSE(P_HitWater(mo, map->Sector(1), TVector3<double>(100, 0, 0), false, true, false, THW_NOVEL));
	// A light thing makes the small splash, clipped into the surface.
	AActor* pebble = SpawnAt(-200, 0);
	pebble->Mass = 5;
	pebble->Vel.Z = -10;
	P_HitWater(pebble, map->Sector(0), TVector3<double>(-200, 0, 0));
	ASSERT_EQ(Count(smallClass), 1);
	TThinkerIterator<AActor> it(level);
	while (AActor* splash = it.Next())
	{
		if (splash->GetClass() != smallClass) continue;
		EXPECT_EQ(splash->Floorclip, 12);
		EXPECT_EQ(splash->target, pebble);
	}
}

TEST_F(SplashTest, EnteringWaterSplashesOnce)
{
	AActor* mo = SpawnAt(-100, 0);
	mo->Vel.Z = -10;
	map->Sector(0)->heightsec = map->Sector(2);
	map->Sector(2)->floorplane.SetAtHeight(30, 0);
	map->Sector(2)->terrainnum[sector_t::floor] = 1;
	// The feet below the surface, the middle above it.
	mo->pos.Z = 10;
	mo->boomwaterlevel = 0;
	mo->UpdateWaterLevel(true);
	EXPECT_EQ(mo->waterlevel, 0) << "outside a forced-underwater sector only splashes measure depth";
	EXPECT_EQ(mo->boomwaterlevel, 1);
	EXPECT_EQ(Count(baseClass), 1);
	mo->UpdateWaterLevel(true);
	EXPECT_EQ(Count(baseClass), 1);
}

// Sector 0 has neither a height sector nor 3D floors.
TEST_F(SplashTest, ADrySectorClearsTheLevelsLeftFromWater)
{
	AActor* mo = SpawnAt(-100, 0);
	mo->waterlevel = 2;
	mo->waterdepth = 30;
	mo->boomwaterlevel = 1;
	mo->UpdateWaterLevel(false);
	EXPECT_EQ(mo->waterlevel, 0);
	EXPECT_EQ(mo->waterdepth, 0);
	EXPECT_EQ(mo->boomwaterlevel, 1) << "only a splash measure sets the splash level";
	mo->waterlevel = 2;
	mo->waterdepth = 30;
	mo->UpdateWaterLevel(true);
	EXPECT_EQ(mo->waterlevel, 0);
	EXPECT_EQ(mo->waterdepth, 0);
	EXPECT_EQ(mo->boomwaterlevel, 0);
	EXPECT_EQ(Count(baseClass), 0);

	// A player's body coming out there still hears it, with the level it had.
	static std::vector<int> heard;
	heard.clear();
	hooks->Install(walker, "PlayDiveOrSurfaceSounds", [](VMValue* params, int numparams, VMReturn*, int) {
		heard.push_back(numparams > 1 ? params[1].i : -1);
		return 0;
	});
	mo->player = &players[0];
	mo->waterlevel = 3;
	mo->UpdateWaterLevel(true);
	mo->player = nullptr;
	mo->waterlevel = 2;
	mo->UpdateWaterLevel(true);
	EXPECT_EQ(heard, std::vector<int> { 3 });
	EXPECT_EQ(mo->waterlevel, 0);
}

TEST_F(SplashTest, FloorClipTakesTheShallowestFloorTouched)
{
	AActor* wading = SpawnAt(-100, 0);
	wading->AdjustFloorClip();
	EXPECT_EQ(wading->Floorclip, 10);
	// Half on the rock ledge: the rock's clip.
	AActor* ledge = SpawnAt(-5, 0);
	ASSERT_NE(ledge->SectorNodes, nullptr);
	ledge->AdjustFloorClip();
	EXPECT_EQ(ledge->Floorclip, 0);
	// The view of a player's own pawn sinks with it.
	AActor* pawn = SpawnAt(-200, 0);
	pawn->player = &players[0];
	players[0].mo = pawn;
	players[0].viewheight = 41;
	pawn->Floorclip = 0;
	pawn->AdjustFloorClip();
	EXPECT_EQ(pawn->Floorclip, 10);
	EXPECT_EQ(players[0].viewheight, 51);
	// A special clipper is left alone.
	ledge->flags3 |= MF3_SPECIALFLOORCLIP;
	ledge->Floorclip = 3;
	ledge->AdjustFloorClip();
	EXPECT_EQ(ledge->Floorclip, 3);
	EXPECT_EQ(P_GetThingFloorType(wading), 1);
}

TEST_F(SplashTest, NativesReachWaterAndFloorClip)
{
	using nativetest::CallActorNative;
	AActor* mo = SpawnAt(-100, 0);
	mo->Vel.Z = -10;
	map->Sector(0)->MoreFlags |= SECMF_UNDERWATER;
	// The result never told whether the actor entered water.
	EXPECT_EQ(CallActorNative("UpdateWaterLevel", { VMValue(static_cast<DObject*>(mo)), VMValue(1) }), 0);
	EXPECT_EQ(mo->waterlevel, 3);
	CallActorNative("AdjustFloorClip", { VMValue(static_cast<DObject*>(mo)) });
	EXPECT_EQ(mo->Floorclip, 10);
	EXPECT_EQ(CallActorNative("HitWater", { VMValue(static_cast<DObject*>(mo)), VMValue(static_cast<void*>(map->Sector(0))),
		VMValue(-100.0), VMValue(0.0), VMValue(0.0), VMValue(0), VMValue(1), VMValue(0), VMValue(0) }), 1);
	CallActorNative("CheckPortalTransition", { VMValue(static_cast<DObject*>(mo)), VMValue(1) });
	EXPECT_EQ(mo->Sector, map->Sector(0));
}

} // namespace
