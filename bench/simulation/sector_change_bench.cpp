// Sector changes and radius attacks over crowds. A lift carrying 50 actors
// and a crusher over a stack of 20 must each take at most 0.5 ms per mover
// step; a radius attack reaching 500 actors at most 1 ms (the time per
// iteration; "reached" counts the actors one attack hurt). The crowds take
// the damage with more health than any run takes, so that they stay the same
// over the run.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "level/level_locals.h"
#include "objects/class_registry.h"
#include "scripting/vm/types.h"
#include "simulation/actors/radius_attack.h"
#include "simulation/movement/sector_changes.h"
#include "simulation/movement/world_links.h"
#include "utility/render_style.h"
#include "world/actor.h"
#include "world/actor_flag_bits.h"
#include "../../tests/support/level_builder.h"

namespace
{

constexpr int CrowdHealth = 1 << 30;
std::vector<AActor*> CrowdMembers;

// The crowd's actors that took damage.
int HurtCount()
{
	int hurt = 0;
	for (const AActor* member : CrowdMembers)
	{
		hurt += member->health < CrowdHealth;
	}
	return hurt;
}

void StartWorld()
{
	static bool started = false;
	if (!started)
	{
		started = true;
		PClass::StaticInit();
		PType::StaticInit();
	}
	CrowdMembers.clear();
}

// One square room of side 2048 centred on the origin.
std::unique_ptr<testsupport::LevelBuilder> Room(double floor, double ceiling)
{
	auto room = std::make_unique<testsupport::LevelBuilder>();
	room->AddSector(floor, ceiling);
	room->Box(-1024, -1024, 1024, 1024, 0);
	room->Finish();
	::Level = &room->level;
	return room;
}

AActor* Crowd(FLevelLocals& level, double x, double y, double z)
{
	auto* mobj = static_cast<AActor*>(RUNTIME_CLASS(AActor)->CreateNew());
	mobj->Level = &level;
	mobj->pos = TVector3<double>(x, y, z);
	mobj->radius = 16;
	mobj->Height = 56;
	mobj->Mass = 100;
	mobj->health = CrowdHealth;
	mobj->RadiusDamageFactor = 1;
	mobj->DamageFactor = 1;
	mobj->DamageMultiply = 1;
	mobj->renderradius = -1;
	mobj->RenderStyle = LegacyRenderStyles[STYLE_Normal];
	mobj->Alpha = 1;
	mobj->flags |= MF_SOLID | MF_SHOOTABLE | MF_NOBLOOD;
	mobj->flags &= ~(MF_NOSECTOR | MF_NOBLOCKMAP | MF_NOGRAVITY);
	mobj->flags2 |= MF2_CANPASS;
	mobj->LinkToWorld(nullptr);
	mobj->floorz = level.sectors[0].floorplane.ZatPoint(x, y);
	mobj->ceilingz = level.sectors[0].ceilingplane.ZatPoint(x, y);
	CrowdMembers.push_back(mobj);
	return mobj;
}

void Finish(testsupport::LevelBuilder& room)
{
	room.level.Thinkers.DestroyAllThinkers(false);
	::Level = nullptr;
	CrowdMembers.clear();
}

// A lift going down and back up by 8 each step, 50 riders on it.
void BM_ChangeSectorLift50(benchmark::State& state)
{
	StartWorld();
	auto room = Room(64, 512);
	sector_t* sector = room->Sector(0);
	for (int i = 0; i < 50; i++)
	{
		Crowd(room->level, -900 + (i % 10) * 180, -900 + (i / 10) * 360, 64);
	}
	double direction = -8;
	for (auto _ : state)
	{
		sector->floorplane.D -= direction;
		benchmark::DoNotOptimize(P_ChangeSector(sector, -1, direction, 0, false));
		direction = -direction;
	}
	Finish(*room);
}
BENCHMARK(BM_ChangeSectorLift50)->Unit(benchmark::kMicrosecond);

// A crusher pressing on a stack of 20: each step lowers the ceiling by one
// unit onto the stack (every fourth tic crunches) and lifts it back.
void BM_ChangeSectorCrusher20Stacked(benchmark::State& state)
{
	StartWorld();
	auto room = Room(0, 20 * 56);
	sector_t* sector = room->Sector(0);
	for (int i = 0; i < 20; i++)
	{
		Crowd(room->level, 0, 0, i * 56);
	}
	double direction = -1;
	int step = 0;
	for (auto _ : state)
	{
		room->level.maptime = step++;
		sector->ceilingplane.D += direction;
		benchmark::DoNotOptimize(P_ChangeSector(sector, 10, direction, 1, false));
		direction = -direction;
	}
	state.counters["crushed"] = HurtCount();
	Finish(*room);
}
BENCHMARK(BM_ChangeSectorCrusher20Stacked)->Unit(benchmark::kMicrosecond);

// A blast at the origin with 500 actors within its 512-unit reach.
void BM_RadiusAttack500(benchmark::State& state)
{
	StartWorld();
	auto room = Room(0, 256);
	for (int i = 0; i < 500; i++)
	{
		const double x = -240 + (i % 25) * 20;
		const double y = -190 + (i / 25) * 20;
		Crowd(room->level, x, y, 0);
	}
	AActor* spot = Crowd(room->level, 0, 0, 0);
	spot->flags &= ~(MF_SOLID | MF_SHOOTABLE);
	for (auto _ : state)
	{
		benchmark::DoNotOptimize(P_RadiusAttack(spot, spot, 128, 512, NAME_None, 0, 0));
	}
	state.counters["reached"] = HurtCount();
	Finish(*room);
}
BENCHMARK(BM_RadiusAttack500)->Unit(benchmark::kMicrosecond);

}
