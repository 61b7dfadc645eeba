// Missile impact: the explosion's state, sound, decal and render style,
// bounces off planes, seekers, sinking, fake-floor triggers and the
// nightmare respawn.

#include "missile_world.h"

#include <gtest/gtest.h>

#include <cmath>

#include "level/setup/line_action_numbers.h"
#include "simulation/actors/missile_impact.h"
#include "simulation/movement/decal_library.h"
#include "simulation/movement/fake_floor_triggers.h"
#include "simulation/movement/line_sides.h"
#include "simulation/specials/sector_actions.h"
#include "utility/render_style.h"
#include "world/deh_info.h"

namespace
{

using missiletest::Heard;
using missiletest::Decals;

class MissileImpactTest : public missiletest::MissileWorld
{
protected:
	line_t* EastWall()
	{
		for (line_t& line : level->lines)
		{
			if (line.v1->fX() == 2048 && line.v2->fX() == 2048) return &line;
		}
		return nullptr;
	}
};

std::vector<int> Triggered;

bool RecordTrigger(sector_t*, AActor*, int activation)
{
	Triggered.push_back(activation);
	return true;
}

} // namespace

TEST_F(MissileImpactTest, ExplosionsChooseTheirStateAndEndFlight)
{
	PClassActor* cls = Missile("Impactor");
	PClassActor* bleeding = Monster("Bleeder");
	PClassActor* bloodless = Monster("Bloodless");
	Defaults(bloodless)->flags |= MF_NOBLOOD;
	PClassActor* scenery = WithStates("Scenery", { "Spawn" });

	struct Case
	{
		const char* what;
		PClassActor* hit;
		const char* state;
	};
	const Case cases[] = {
		{ "nothing hit", nullptr, "Death" },
		{ "a bleeding monster", bleeding, "Death.Extreme" },
		{ "a bloodless monster", bloodless, "Crash" },
		{ "a thing that cannot be shot", scenery, "Death" },
	};
	for (const Case& c : cases)
	{
		AActor* missile = Fly(cls, 0, 0, 32, { 10, 0, 0 });
		AActor* victim = c.hit != nullptr ? SpawnAt(c.hit, 300) : nullptr;
		P_ExplodeMissile(missile, nullptr, victim);
		EXPECT_TRUE(In(missile, cls, c.state)) << c.what;
		EXPECT_FALSE(missile->flags & MF_MISSILE) << c.what;
		EXPECT_EQ(missile->Vel, TVector3<double>(0, 0, 0)) << c.what;
	}
	EXPECT_EQ(Heard.size(), 4u) << "a death sound each";
	EXPECT_EQ(Heard[0].channel, 2);
	EXPECT_EQ(Heard[0].attenuation, 1.f);

	// Counting explosions: the third impact is the one that ends it.
	AActor* counter = Fly(cls, 0, 100, 32, { 10, 0, 0 });
	counter->flags3 |= MF3_EXPLOCOUNT;
	counter->DefThreshold = 3;
	for (int impact = 1; impact <= 2; impact++)
	{
		P_ExplodeMissile(counter, nullptr, nullptr);
		EXPECT_TRUE(counter->flags & MF_MISSILE) << impact;
		EXPECT_EQ(counter->Vel.X, 10) << impact;
	}
	P_ExplodeMissile(counter, nullptr, nullptr);
	EXPECT_TRUE(In(counter, cls, "Death"));

	// A full-volume death sound carries everywhere.
	Heard.clear();
	AActor* loud = Fly(cls, 0, 200, 32, { 10, 0, 0 });
	loud->flags3 |= MF3_FULLVOLDEATH;
	P_ExplodeMissile(loud, nullptr, nullptr);
	ASSERT_EQ(Heard.size(), 1u);
	EXPECT_EQ(Heard[0].attenuation, 0.f);

	// A class without any death state is gone, without reading past its
	// states.
	AActor* plain = Fly(WithStates("PlainShot", { "Spawn" }), 0, 300, 32, { 10, 0, 0 });
	Defaults(plain->GetClass())->flags |= MF_MISSILE;
	P_ExplodeMissile(plain, nullptr, nullptr);
	EXPECT_TRUE(plain->Flags & FlagDestroyed);
}

TEST_F(MissileImpactTest, SkyAndHorizonSwallowMissilesUnlessTheyExplodeThere)
{
	PClassActor* cls = Missile("SkyShot");
	line_t* wall = EastWall();
	ASSERT_NE(wall, nullptr);
	FDecalTemplate mark;
	for (int horizon = 0; horizon <= 1; horizon++)
	{
		Heard.clear();
		Decals.clear();
		wall->special = horizon ? Line_Horizon : 0;
		AActor* missile = Fly(cls, 2040, 0, 32, { 10, 0, 0 });
		missile->DecalGeneratorDef = &mark;
		P_ExplodeMissile(missile, wall, nullptr, !horizon);
		EXPECT_TRUE(missile->Flags & FlagDestroyed) << horizon;
		EXPECT_TRUE(Heard.empty()) << "no death sound";
		EXPECT_TRUE(Decals.empty()) << "no decal";

		AActor* exploder = Fly(cls, 2040, 100, 32, { 10, 0, 0 });
		exploder->flags3 |= MF3_SKYEXPLODE;
		P_ExplodeMissile(exploder, wall, nullptr, !horizon);
		EXPECT_TRUE(In(exploder, cls, "Death.Sky")) << horizon;
	}
	wall->special = 0;
}

TEST_F(MissileImpactTest, ImpactDecalsGoOnTheSideThatExists)
{
	PClassActor* cls = Missile("Marker");
	line_t* wall = EastWall();
	ASSERT_NE(wall, nullptr);
	side_t face {};
	wall->sidedef[0] = &face;
	FDecalTemplate mark;
	AActor* missile = Fly(cls, 2040, 100, 40, { 10, 0, 0 });
	missile->DecalGeneratorDef = &mark;
	P_ExplodeMissile(missile, wall, nullptr);
	ASSERT_EQ(Decals.size(), 1u);
	EXPECT_EQ(Decals[0].wall, wall->sidedef[0]);
	EXPECT_EQ(Decals[0].pos, TVector3<double>(2048, 100, 40)) << "the missile's spot on the line";

	// Only the far side has a sidedef: the decal goes there.
	Decals.clear();
	ASSERT_EQ(P_PointOnLineSidePrecise(2040, 100, wall), 0);
	wall->sidedef[1] = &face;
	wall->sidedef[0] = nullptr;
	AActor* second = Fly(cls, 2040, -100, 40, { 10, 0, 0 });
	second->DecalGeneratorDef = &mark;
	P_ExplodeMissile(second, wall, nullptr);
	wall->sidedef[0] = &face;
	wall->sidedef[1] = nullptr;
	ASSERT_EQ(Decals.size(), 1u);
	EXPECT_EQ(Decals[0].wall, &face);

	// Without missile decals nothing is asked for.
	Decals.clear();
	cl_missiledecals = false;
	AActor* third = Fly(cls, 2040, 0, 40, { 10, 0, 0 });
	third->DecalGeneratorDef = &mark;
	P_ExplodeMissile(third, wall, nullptr);
	cl_missiledecals = true;
	wall->sidedef[0] = nullptr;
	EXPECT_TRUE(Decals.empty());
}

TEST_F(MissileImpactTest, PatchedExplosionsTakeThePatchStyle)
{
	PClassActor* cls = Missile("PatchedRocket");
	Defaults(cls)->flags5 |= MF5_DEHEXPLOSION;
	const DehInfo savedDeh = deh;
	struct Case
	{
		int style;
		bool additive;
		ERenderStyle expected;
		double alpha;
	};
	const Case cases[] = {
		{ 255, true, STYLE_Add, 1.0 },
		{ 255, false, STYLE_Translucent, 0.6666 },
		{ 3, false, ERenderStyle(3), 0.25 },
		{ 40, false, ERenderStyle(0), 0.25 },
	};
	for (const Case& c : cases)
	{
		deh.ExplosionStyle = uint8_t(c.style);
		deh.ExplosionAlpha = 0.25;
		addrocketexplosion = c.additive;
		AActor* missile = Fly(cls, 0, 0, 32, { 10, 0, 0 });
		P_ExplodeMissile(missile, nullptr, nullptr);
		EXPECT_TRUE(missile->RenderStyle == LegacyRenderStyles[c.expected]) << c.style << " " << c.additive;
		EXPECT_DOUBLE_EQ(missile->Alpha, c.alpha) << c.style;
	}
	addrocketexplosion = false;
	deh = savedDeh;
}

TEST_F(MissileImpactTest, PlaneBounces)
{
	PClassActor* cls = Missile("Bouncer");
	secplane_t& floor = level->sectors[0].floorplane;

	// Heretic style: the first floor bounce is its death.
	AActor* heretic = Fly(cls, 0, 0, 0, { 5, 0, -10 });
	heretic->bounceflags = BOUNCE_Heretic;
	EXPECT_FALSE(heretic->FloorBounceMissile(floor, false));
	EXPECT_TRUE(In(heretic, cls, "Death"));
	EXPECT_FALSE(heretic->flags & MF_INFLOAT);
	AActor* stateless = Fly(WithStates("StatelessBouncer", { "Spawn" }), 100, 0, 0, { 5, 0, -10 });
	stateless->flags |= MF_MISSILE;
	stateless->bounceflags = BOUNCE_Heretic;
	stateless->FloorBounceMissile(floor, false);
	EXPECT_TRUE(stateless->Flags & FlagDestroyed) << "no Death state: gone";

	// A last bounce ends the missile.
	AActor* last = Fly(cls, 200, 0, 0, { 5, 0, -10 });
	last->bounceflags = BOUNCE_Hexen;
	last->bouncecount = 1;
	EXPECT_TRUE(last->FloorBounceMissile(floor, false));
	EXPECT_TRUE(In(last, cls, "Death"));

	// A plain bounce reflects and scales every component and sounds.
	AActor* plain = Fly(cls, 300, 0, 0, { 5, 0, -10 });
	plain->bounceflags = BOUNCE_Hexen;
	plain->bouncefactor = 0.5;
	plain->BounceSound = bounce;
	plain->SeeSound = see;
	Heard.clear();
	EXPECT_FALSE(plain->FloorBounceMissile(floor, false));
	EXPECT_EQ(plain->Vel, TVector3<double>(2.5, 0, 5));
	ASSERT_EQ(Heard.size(), 1u);
	EXPECT_EQ(Heard[0].sound, bounce);
	EXPECT_EQ(Heard[0].channel, 2);
	EXPECT_FLOAT_EQ(Heard[0].attenuation, 1.001f);
	plain->bounceflags |= BOUNCE_UseSeeSound;
	plain->Vel.Z = -5;
	plain->FloorBounceMissile(floor, false);
	EXPECT_EQ(Heard.back().sound, see);
	// Off a wall, silenced.
	Heard.clear();
	plain->bounceflags |= BOUNCE_NOWALLBOUNCESND;
	plain->PlayBounceSound(false, 1.0);
	EXPECT_TRUE(Heard.empty());

	// The vertical factor of a classic bouncer comes from how it moves.
	struct Case
	{
		uint32_t flags;
		double factor;
	};
	const Case cases[] = {
		{ MF_NOGRAVITY, 1.0 },
		{ MF_FLOAT | MF_DROPOFF, 0.85 },
		{ MF_FLOAT, 0.7 },
		{ 0, 0.45 },
	};
	for (const Case& c : cases)
	{
		AActor* grenade = Fly(cls, 400, 0, 0, { 0, 0, -10 });
		grenade->flags = (grenade->flags & ~(MF_NOGRAVITY | MF_FLOAT | MF_DROPOFF)) | c.flags;
		grenade->bounceflags = BOUNCE_MBF | BOUNCE_MBFBOUNCER | BOUNCE_BOUNCEONFLOORS;
		grenade->Mass = 0;
		EXPECT_FALSE(grenade->FloorBounceMissile(floor, false));
		EXPECT_DOUBLE_EQ(grenade->Vel.Z, 10 * c.factor) << c.flags;
	}
}

TEST_F(MissileImpactTest, SeekersTurnTowardShootableTracers)
{
	PClassActor* cls = Missile("Seeker");
	PClassActor* prey = Monster("Prey");
	AActor* target = SpawnAt(prey, 500);
	target->Height = 56;
	target->Alpha = 1;
	target->RenderStyle = LegacyRenderStyles[STYLE_Normal];

	// A target that cannot be shot is dropped.
	AActor* seeker = Fly(cls, 0, 0, 0, { 10, 0, 0 });
	seeker->tracer = target;
	target->flags &= ~MF_SHOOTABLE;
	EXPECT_FALSE(P_SeekerMissile(seeker, 10, 20));
	EXPECT_EQ(seeker->tracer.Get(), nullptr);
	target->flags |= MF_SHOOTABLE;

	// Without speed nothing changes.
	seeker->tracer = target;
	seeker->Speed = 0;
	seeker->Angles.Yaw = DAngle::fromDeg(30.);
	EXPECT_TRUE(P_SeekerMissile(seeker, 10, 20));
	EXPECT_EQ(seeker->Angles.Yaw.Degrees(), 30);
	EXPECT_EQ(seeker->Vel, TVector3<double>(10, 0, 0));

	// Straight behind: the turn is negative, at most turnMax.
	seeker->Speed = 10;
	seeker->Angles.Yaw = DAngle::fromDeg(180.);
	EXPECT_TRUE(P_SeekerMissile(seeker, 10, 20));
	EXPECT_NEAR(seeker->Angles.Yaw.Degrees(), 160, 1e-9);

	// The vertical speed changes only when the seeker is wholly above or
	// below its target (56 high, on the floor).
	struct Case
	{
		double z;
		bool climbs;
	};
	const Case cases[] = { { 20, false }, { 52, false }, { 57, true }, { -9, true } };
	for (const Case& c : cases)
	{
		AActor* flyer = Fly(cls, 0, 0, c.z, { 10, 0, 0 });
		flyer->tracer = target;
		EXPECT_TRUE(P_SeekerMissile(flyer, 90, 90));
		EXPECT_EQ(flyer->Vel.Z != 0, c.climbs) << c.z;
	}

	// What may be sought.
	AActor* picky = Fly(cls, 0, 0, 0, { 10, 0, 0 });
	EXPECT_TRUE(picky->CanSeek(target));
	target->flags |= MF_SHADOW;
	EXPECT_TRUE(picky->CanSeek(target)) << "shadows are seen unless the seeker minds";
	picky->flags2 |= MF2_DONTSEEKINVISIBLE;
	EXPECT_FALSE(picky->CanSeek(target));
	target->flags &= ~MF_SHADOW;
	EXPECT_TRUE(picky->CanSeek(target));
	target->flags5 |= MF5_CANTSEEK;
	EXPECT_FALSE(picky->CanSeek(target));
}

TEST_F(MissileImpactTest, ThingsSinkInWaterByKindAndMass)
{
	PClassActor* cls = WithStates("Sinker", { "Spawn" });
	struct Case
	{
		const char* what;
		uint32_t flags;
		int mass;
		double rest;
	};
	const Case cases[] = {
		{ "a dropped item", MF_SPECIAL | MF_DROPPED, 100, -0.0625 },
		{ "a placed item", MF_SPECIAL, 100, 0 },
		{ "mass 0 as 1", 0, 0, -0.005 },
		{ "mass 1", 0, 1, -0.005 },
		{ "mass 100000 as 4000", 0, 100000, -20 },
	};
	for (const Case& c : cases)
	{
		AActor* thing = SpawnAt(cls, 0, 100);
		thing->flags = (thing->flags & ~MF_NOGRAVITY) | c.flags;
		thing->Mass = c.mass;
		thing->waterlevel = 1;
		for (int tic = 0; tic < 10; tic++)
		{
			thing->CallFallAndSink(1, thing->floorz);
		}
		EXPECT_DOUBLE_EQ(thing->Vel.Z, c.rest) << c.what;
	}
}

TEST_F(MissileImpactTest, FakeFloorTriggersFollowFeetAndEyes)
{
	PClassActor* cls = WithStates("Wader", { "Spawn" });
	sector_t heights;
	heights.floorplane.SetAtHeight(64, 0);
	heights.ceilingplane.SetAtHeight(200, 1);
	heights.MoreFlags = SECMF_FAKEFLOORONLY;
	sector_t& room = level->sectors[0];
	AActor* action = SpawnAt(cls, 1000);
	room.heightsec = &heights;
	room.SecActTarget = action;
	const SectorActionRunner savedRunner = RunSectorActions;
	RunSectorActions = RecordTrigger;

	AActor* wader = SpawnAt(cls, 0);
	wader->Height = 40;
	struct Case
	{
		double oldz, z;
		std::vector<int> triggers;
	};
	const Case cases[] = {
		{ 70, 60, { 1024 } },  // feet through the fake floor; eyes stay above
		{ 10, 30, { 128 } },   // eyes from 50 to 70: up through 64
		{ 30, 10, { 64 } },    // eyes from 70 to 50: down through 64
		{ 100, 90, {} },
	};
	for (const Case& c : cases)
	{
		Triggered.clear();
		wader->pos.Z = c.z;
		P_CheckFakeFloorTriggers(wader, c.oldz, false);
		EXPECT_EQ(Triggered, c.triggers) << c.oldz << " to " << c.z;
	}
	RunSectorActions = savedRunner;
	room.heightsec = nullptr;
	room.SecActTarget = nullptr;
}

TEST_F(MissileImpactTest, NightmareRespawnNeedsAFreeSpot)
{
	PClassActor* fog = WithStates("RespawnFog", { "Spawn" });
	PClassActor* cls = Monster("Respawner");
	Defaults(cls)->Height = 56;
	Defaults(cls)->radius = 20;
	Defaults(cls)->TeleFogSourceType = fog;
	Defaults(cls)->TeleFogDestType = fog;
	AActor* corpse = SpawnAt(cls, 100);
	corpse->SpawnPoint = TVector3<double>(600, 0, 0);
	corpse->SpawnFlags = 0x10 | 0x4;
	corpse->health = 0;
	const int monsters = level->total_monsters;
	P_NightmareRespawn(corpse);
	EXPECT_TRUE(corpse->Flags & FlagDestroyed);
	AActor* reborn = nullptr;
	int fogs = 0;
	TThinkerIterator<AActor> it(level);
	while (AActor* mo = it.Next())
	{
		if (mo->GetClass() == cls && mo != corpse) reborn = mo;
		fogs += mo->GetClass() == fog;
	}
	ASSERT_NE(reborn, nullptr);
	EXPECT_EQ(reborn->pos.X, 600);
	EXPECT_EQ(reborn->reactiontime, 18);
	EXPECT_EQ(reborn->SpawnFlags, 0x4u) << "no longer dormant";
	EXPECT_EQ(reborn->skillrespawncount, 1);
	EXPECT_EQ(fogs, 2) << "fog where it lay and where it rose";

	// A spot taken by a solid thing: the new monster is withdrawn, the
	// corpse stays and counts the attempt.
	AActor* second = SpawnAt(cls, -500);
	second->SpawnPoint = TVector3<double>(600, 0, 0);
	second->health = 0;
	const int before = level->total_monsters;
	P_NightmareRespawn(second);
	EXPECT_FALSE(second->Flags & FlagDestroyed);
	EXPECT_EQ(second->skillrespawncount, 1);
	EXPECT_EQ(level->total_monsters, before);
	EXPECT_GE(before, monsters);
}
