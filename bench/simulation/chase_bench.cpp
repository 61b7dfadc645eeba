// 500 monsters chasing player 1 over freedoom2's MAP12 with the real moves:
// every monster runs its chase each tic (the worst case; a chase state
// normally lasts three or four tics), picking directions, asking sight and
// stepping through the position checks, blocked by walls, ledges and each
// other. "mean_ms" and "worst_ms" are the mean and the slowest of 350 tics
// (ten seconds of game time); "moved" is the share of monsters that left
// their spawn spot, so a run where nobody walks is seen at once.

#include <benchmark/benchmark.h>

#include "freedoom_level.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "filesystem/filesystem.h"
#include "level/gamedefs/game_info.h"
#include "level/level_locals.h"
#include "game/flow/level_setup.h"
#include "objects/class_registry.h"
#include "world/actor.h"
#include "simulation/actors/ai/chase.h"
#include "simulation/actors/ai/monster_move.h"
#include "simulation/movement/position_check.h"
#include "utility/arguments.h"
#include "utility/random.h"
#include "utility/render_style.h"

namespace
{

constexpr int Chasers = 500;
constexpr int Tics = 350;

AActor* ChaseBody(FLevelLocals* level, double x, double y, double radius)
{
	auto* mobj = static_cast<AActor*>(RUNTIME_CLASS(AActor)->CreateNew());
	mobj->Level = level;
	mobj->pos = TVector3<double>(x, y, 0);
	mobj->radius = radius;
	mobj->Height = 56;
	mobj->health = 100;
	mobj->Gravity = 1;
	mobj->Friction = 1;
	mobj->MaxStepHeight = 24;
	mobj->MaxDropOffHeight = 24;
	mobj->renderradius = -1;
	mobj->RenderStyle = LegacyRenderStyles[STYLE_Normal];
	mobj->Alpha = 1;
	mobj->flags |= MF_SOLID | MF_SHOOTABLE;
	mobj->flags &= ~(MF_NOSECTOR | MF_NOBLOCKMAP | MF_NOGRAVITY);
	mobj->LinkToWorld(nullptr);
	mobj->pos.Z = mobj->Sector->floorplane.ZatPoint(x, y);
	mobj->floorz = mobj->pos.Z;
	return mobj;
}

// Free standing spots every 64 units over the map, where a radius-20
// monster fits among the walls and the monsters already placed.
std::vector<AActor*> PlaceChasers(FLevelLocals& level, AActor* player)
{
	double left = 1e9, right = -1e9, bottom = 1e9, top = -1e9;
	for (const vertex_t& v : level.vertexes)
	{
		left = std::min(left, v.fX());
		right = std::max(right, v.fX());
		bottom = std::min(bottom, v.fY());
		top = std::max(top, v.fY());
	}
	std::vector<DVector2> spots;
	for (double y = bottom + 32; y < top; y += 64)
	{
		for (double x = left + 32; x < right; x += 64)
		{
			const sector_t* sector = level.PointInSubsector(x, y)->sector;
			if (sector->ceilingplane.ZatPoint(x, y) - sector->floorplane.ZatPoint(x, y) >= 56)
			{
				spots.push_back(DVector2(x, y));
			}
		}
	}
	std::vector<AActor*> chasers;
	// Spread over the whole map rather than the first rows of it.
	const size_t stride = std::max<size_t>(1, spots.size() / (Chasers * 2));
	for (size_t pass = 0; pass < stride && chasers.size() < size_t(Chasers); pass++)
	{
		for (size_t i = pass; i < spots.size() && chasers.size() < size_t(Chasers); i += stride)
		{
			AActor* mo = ChaseBody(&level, spots[i].X, spots[i].Y, 20);
			if (!P_TestMobjLocation(mo))
			{
				mo->UnlinkFromWorld(nullptr);
				mo->Destroy();
				continue;
			}
			mo->Speed = 8;
			mo->target = player;
			mo->movedir = DIR_NONE;
			chasers.push_back(mo);
		}
	}
	return chasers;
}

void BM_ChasersFreedoomMap12(benchmark::State& state)
{
	// Without the engine archive's line translator doors and lifts would be
	// plain walls.
	FLevelLocals* loaded = LoadFreedoomMap(state, "MAP12", EBenchMapData::EngineFolder);
	if (loaded == nullptr)
	{
		return;
	}
	FLevelLocals& level = *loaded;
	double startX = 0, startY = 0;
	if (!PlayerOneStart("MAP12", startX, startY))
	{
		state.SkipWithError("MAP12 has no player 1 start");
		return;
	}
	rngseed = 0;
	FRandom::StaticClearRandom();
	AActor* player = ChaseBody(&level, startX, startY, 16);
	const std::vector<AActor*> chasers = PlaceChasers(level, player);
	if (chasers.size() < size_t(Chasers))
	{
		state.SkipWithError("MAP12 has no room for the chasers");
		return;
	}
	std::vector<DVector2> spawned;
	for (AActor* mo : chasers) spawned.push_back(DVector2(mo->pos.X, mo->pos.Y));

	std::vector<double> tics;
	for (auto _ : state)
	{
		tics.clear();
		for (int tic = 0; tic < Tics; tic++)
		{
			const auto start = std::chrono::steady_clock::now();
			for (AActor* mo : chasers)
			{
				A_DoChase(mo, false, nullptr, nullptr, false, false, false, 0);
			}
			const auto end = std::chrono::steady_clock::now();
			tics.push_back(std::chrono::duration<double, std::milli>(end - start).count());
		}
		benchmark::ClobberMemory();
	}
	double sum = 0;
	for (double t : tics) sum += t;
	int moved = 0;
	for (size_t i = 0; i < chasers.size(); i++)
	{
		if (chasers[i]->pos.X != spawned[i].X || chasers[i]->pos.Y != spawned[i].Y) moved++;
	}
	state.counters["chasers"] = double(chasers.size());
	state.counters["mean_ms"] = tics.empty() ? 0 : sum / double(tics.size());
	state.counters["worst_ms"] = tics.empty() ? 0 : *std::max_element(tics.begin(), tics.end());
	state.counters["moved"] = double(moved) / double(chasers.size());
}
BENCHMARK(BM_ChasersFreedoomMap12)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
