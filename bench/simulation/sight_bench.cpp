// Sight checks of 200 monsters against one player, as the monster code asks
// them each tic. The room is split at x = 1024 into sector 0 (west) and
// sector 1 (east, with a lower ceiling), and crossed by window lines that
// every look collects and passes. "median_us" is the median of one check
// measured alone; "rejected" counts the pairs the reject table answered.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "objects/class_registry.h"
#include "world/actor.h"
#include "simulation/movement/sight.h"
#include "simulation/movement/world_links.h"
#include "utility/render_style.h"
// The test support's in-memory level builder (header only).
#include "../../tests/support/level_builder.h"

namespace
{

constexpr int MonsterCount = 200;

struct SightRoom
{
	testsupport::LevelBuilder map;
	AActor* player = nullptr;
	std::vector<AActor*> monsters;

	SightRoom()
	{
		map.AddSector(0, 256);
		map.AddSector(0, 160);
		map.AddLine(1024, 0, 1024, 2048, 1, 0);
		map.AddLine(0, 2048, 1024, 2048, 0);
		map.AddLine(1024, 0, 0, 0, 0);
		map.AddLine(0, 0, 0, 2048, 0);
		map.AddLine(1024, 2048, 2048, 2048, 1);
		map.AddLine(2048, 2048, 2048, 0, 1);
		map.AddLine(2048, 0, 1024, 0, 1);
		// Windows: two-sided lines with the same sector on both sides.
		for (int i = 1; i < 8; i++)
		{
			const double y = i * 256;
			map.AddLine(0, y, 1024, y, 0, 0);
			map.AddLine(1024, y, 2048, y, 1, 1);
		}
		map.SplitAtX(1024, 0, 1);
		map.Finish();

		player = Spawn(96, 96);
		// A fixed spread over both halves of the room.
		uint32_t seed = 12345;
		const auto next = [&] {
			seed = seed * 1664525 + 1013904223;
			return double((seed >> 8) % 1900) + 64;
		};
		for (int i = 0; i < MonsterCount; i++)
		{
			const double x = next();
			monsters.push_back(Spawn(x, next()));
		}
	}

	AActor* Spawn(double x, double y)
	{
		auto* mobj = static_cast<AActor*>(RUNTIME_CLASS(AActor)->CreateNew());
		mobj->Level = &map.level;
		mobj->pos = TVector3<double>(x, y, 0);
		mobj->radius = 20;
		mobj->Height = 56;
		mobj->renderradius = -1;
		mobj->RenderStyle = LegacyRenderStyles[STYLE_Normal];
		mobj->Alpha = 1;
		mobj->flags &= ~(MF_NOSECTOR | MF_NOBLOCKMAP);
		mobj->LinkToWorld(nullptr);
		return mobj;
	}

	// Sector 1 cannot see sector 0 and the other way round.
	void SetReject(bool on)
	{
		map.level.rejectmatrix.Resize(1);
		map.level.rejectmatrix[0] = on ? 0x6 : 0;
		if (!on) map.level.rejectmatrix.Clear();
	}
};

SightRoom& Room()
{
	if (PClass::AllClasses.Size() == 0)
	{
		PClass::StaticInit();
	}
	static SightRoom room;
	return room;
}

double MedianMicroseconds(SightRoom& room)
{
	std::vector<double> each;
	for (AActor* monster : room.monsters)
	{
		const auto start = std::chrono::steady_clock::now();
		for (int i = 0; i < 20; i++) benchmark::DoNotOptimize(P_CheckSight(monster, room.player, 0));
		const auto end = std::chrono::steady_clock::now();
		each.push_back(std::chrono::duration<double, std::micro>(end - start).count() / 20);
	}
	std::nth_element(each.begin(), each.begin() + long(each.size() / 2), each.end());
	return each[each.size() / 2];
}

void RunTic(benchmark::State& state, bool reject)
{
	SightRoom& room = Room();
	room.SetReject(reject);
	int seen = 0;
	P_ResetSightCounters(true);
	for (auto _ : state)
	{
		seen = 0;
		for (AActor* monster : room.monsters) seen += P_CheckSight(monster, room.player, 0) ? 1 : 0;
		benchmark::ClobberMemory();
	}
	state.counters["seen"] = seen;
	state.counters["rejected"] = double(SightCounts[0]) / double(state.iterations());
	state.counters["median_us"] = MedianMicroseconds(room);
	room.SetReject(false);
}

// All 200 looks of one tic; the target is at most 1 ms per tic.
void BM_SightTicWithoutReject(benchmark::State& state)
{
	RunTic(state, false);
}
BENCHMARK(BM_SightTicWithoutReject)->Unit(benchmark::kMicrosecond);

void BM_SightTicWithReject(benchmark::State& state)
{
	RunTic(state, true);
}
BENCHMARK(BM_SightTicWithReject)->Unit(benchmark::kMicrosecond);

// One pair the reject table answers; the target is at most 0.1 us.
void BM_SightRejectedPair(benchmark::State& state)
{
	SightRoom& room = Room();
	room.SetReject(true);
	AActor* east = nullptr;
	for (AActor* monster : room.monsters)
	{
		if (monster->Sector != room.player->Sector) east = monster;
	}
	for (auto _ : state) benchmark::DoNotOptimize(P_CheckSight(east, room.player, 0));
	room.SetReject(false);
}
BENCHMARK(BM_SightRejectedPair)->Unit(benchmark::kNanosecond);

} // namespace
