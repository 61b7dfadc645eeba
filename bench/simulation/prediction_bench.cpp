// The console player's prediction: one frame's P_PredictPlayer and
// P_UnPredictPlayer with 12 commands ahead, for a sliding pawn among 50
// actors spread over four rooms. "per_frame_ms" is the mean of one pair;
// the target is 2 ms or less.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "simulation/actors/prediction.h"
#include "simulation/movement/touching_lists.h"
#include "utility/random.h"
#include "world/actor.h"
#include "world/player.h"
#include "world/world_state.h"
// The test support's level builder and walker defaults (header only).
#include "../../tests/support/movement_arena.h"
#include "walker_class.h"

namespace
{

PClassActor* PredictionWalkerClass()
{
	static FState loop;
	static PClassActor* walker = [] {
		PClassActor* cls = BenchWalkerClass("PredictionWalker", loop);
		GetDefaultByType(cls)->flags |= MF_SOLID;
		return cls;
	}();
	return walker;
}

void* Leaf(FLevelLocals& level, int sector)
{
	return reinterpret_cast<void*>(uintptr_t(&level.subsectors[unsigned(sector)]) | 1);
}

// Four rooms in a row west to east, 512 units each, joined by two-sided
// lines; three BSP nodes find the room of a point.
std::unique_ptr<testsupport::LevelBuilder> FourRooms()
{
	auto map = std::make_unique<testsupport::LevelBuilder>();
	for (int i = 0; i < 4; i++)
	{
		map->AddSector(0, 256);
	}
	for (int i = 0; i < 4; i++)
	{
		const double left = -1024 + 512 * i, right = left + 512;
		map->AddLine(left, 512, right, 512, i);
		map->AddLine(right, -512, left, -512, i);
		if (i == 0)
		{
			map->AddLine(left, -512, left, 512, i);
		}
		if (i == 3)
		{
			map->AddLine(right, 512, right, -512, i);
		}
		else
		{
			map->AddLine(right, 512, right, -512, i, i + 1);
		}
	}
	map->Finish();
	FLevelLocals& level = map->level;
	level.nodes.Resize(3);
	const double splits[3] = { 0, -512, 512 };
	for (int i = 0; i < 3; i++)
	{
		node_t& node = level.nodes[unsigned(i)];
		node.x = int(splits[i] * 65536);
		node.dy = 64 << 16;
	}
	level.nodes[0].children[0] = &level.nodes[2];
	level.nodes[0].children[1] = &level.nodes[1];
	level.nodes[1].children[0] = Leaf(level, 1);
	level.nodes[1].children[1] = Leaf(level, 0);
	level.nodes[2].children[0] = Leaf(level, 3);
	level.nodes[2].children[1] = Leaf(level, 2);
	level.headgamenode = &level.nodes[0];
	return map;
}

void BM_PredictTwelveTics(benchmark::State& state)
{
	PClassActor* walker = PredictionWalkerClass();
	rngseed = 0;
	FRandom::StaticClearRandom();
	auto map = FourRooms();
	FLevelLocals* level = &map->level;
	::Level = level;

	std::vector<AActor*> crowd;
	for (int i = 0; i < 50; i++)
	{
		const double x = -960 + (i % 25) * 78, y = i < 25 ? -200 : 200;
		crowd.push_back(AActor::StaticSpawn(level, walker, TVector3<double>(x, y, Z_ON_FLOOR), NO_REPLACE));
	}
	AActor* pawn = AActor::StaticSpawn(level, walker, TVector3<double>(-100, 0, Z_ON_FLOOR), NO_REPLACE);
	player_t& player = players[0];
	player.mo = pawn;
	player.camera = pawn;
	player.playerstate = PST_LIVE;
	pawn->player = &player;
	playeringame[0] = true;
	// Sliding east across a room boundary: the predicted tics relink it.
	pawn->Vel = TVector3<double>(12, 1, 0);

	const bool savedNetgame = netgame;
	netgame = true;
	consoleplayer = 0;
	gametic = 100;
	maketic = 112;
	P_PredictionLerpReset();

	std::vector<double> frames;
	for (auto _ : state)
	{
		const auto start = std::chrono::steady_clock::now();
		P_PredictPlayer(&player);
		P_UnPredictPlayer();
		const auto end = std::chrono::steady_clock::now();
		frames.push_back(std::chrono::duration<double, std::milli>(end - start).count());
	}
	double sum = 0;
	for (double t : frames) sum += t;
	state.counters["per_frame_ms"] = frames.empty() ? 0 : sum / double(frames.size());
	state.counters["pawn_x"] = pawn->pos.X;

	netgame = savedNetgame;
	gametic = maketic = 0;
	playeringame[0] = false;
	pawn->player = nullptr;
	player.mo = nullptr;
	player.camera = nullptr;
	pawn->Destroy();
	for (AActor* mo : crowd)
	{
		mo->Destroy();
	}
	::Level = nullptr;
	P_ClearTouchingSideTables();
}
BENCHMARK(BM_PredictTwelveTics)->Unit(benchmark::kMicrosecond);

} // namespace
