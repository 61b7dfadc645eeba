// Seven bots among 300 monsters on freedoom2's MAP12: per tic, every monster
// goes through the bots' support pass (each bot notices the monsters it can
// see) and every bot thinks (enemy, mate, move, aim, the next tic command).
// "think_ms" and "support_ms" are the means over 350 tics, "think_worst_ms"
// the slowest tic of thinking; "enemies" is the share of bots that ended
// with an enemy, so a run where nobody sees anything is seen at once.
// Target: 0.5 ms or less for each mean.

#include <benchmark/benchmark.h>

#include "freedoom_level.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "level/level_locals.h"
#include "objects/class_registry.h"
#include "simulation/movement/bots/bots.h"
#include "simulation/movement/position_check.h"
#include "utility/random.h"
#include "utility/render_style.h"
#include "world/actor.h"
#include "world/player.h"
#include "world/world_state.h"

namespace
{

constexpr int Bots = 7;
constexpr int Monsters = 300;
constexpr int Tics = 350;

AActor* Body(FLevelLocals* level, double x, double y)
{
	auto* mobj = static_cast<AActor*>(RUNTIME_CLASS(AActor)->CreateNew());
	mobj->Level = level;
	mobj->pos = TVector3<double>(x, y, 0);
	mobj->radius = 16;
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
	if (!P_TestMobjLocation(mobj))
	{
		mobj->UnlinkFromWorld(nullptr);
		mobj->Destroy();
		return nullptr;
	}
	return mobj;
}

void BM_BotsAmongMonstersMap12(benchmark::State& state)
{
	FLevelLocals* loaded = LoadFreedoomMap(state, "MAP12", EBenchMapData::EngineFolder);
	if (loaded == nullptr)
	{
		return;
	}
	FLevelLocals& level = *loaded;
	rngseed = 0;
	FRandom::StaticClearRandom();
	const std::vector<DVector2> spots = RoomySpots(level);
	std::vector<AActor*> monsters;
	std::vector<DBot*> bots;
	// The bodies spread over the whole map: passes over every stride-th spot,
	// each pass one spot further on, until all stand (a spot may be taken by
	// a body of an earlier pass or be out of reach of a wall). The bots take
	// spots evenly apart among the monsters.
	const size_t stride = std::max<size_t>(1, spots.size() / size_t(Monsters + Bots));
	const size_t botEvery = size_t(Monsters + Bots) / size_t(Bots);
	size_t placed = 0;
	for (size_t pass = 0; pass < stride && (bots.size() < size_t(Bots) || monsters.size() < size_t(Monsters)); pass++)
	{
		for (size_t i = pass; i < spots.size() && (bots.size() < size_t(Bots) || monsters.size() < size_t(Monsters));
			 i += stride)
		{
			AActor* mo = Body(&level, spots[i].X, spots[i].Y);
			if (mo == nullptr) continue;
			const bool wantBot = bots.size() < size_t(Bots) && (placed % botEvery == 0 || monsters.size() >= size_t(Monsters));
			placed++;
			if (wantBot)
			{
				const int slot = int(bots.size());
				players[slot].mo = mo;
				players[slot].health = 100;
				mo->player = &players[slot];
				mo->flags |= MF_PICKUP | MF_DROPOFF;
				playeringame[slot] = true;
				DBot* bot = Create<DBot>();
				bot->Clear();
				bot->Level = &level;
				bot->player = &players[slot];
				bot->skill = { 80, 50, 80, 40 };
				players[slot].Bot = bot;
				bots.push_back(bot);
			}
			else
			{
				mo->flags3 |= MF3_ISMONSTER;
				mo->Speed = 8;
				monsters.push_back(mo);
			}
		}
	}
	if (bots.size() < size_t(Bots) || monsters.size() < size_t(Monsters))
	{
		state.SkipWithError(("MAP12 has room for only " + std::to_string(bots.size()) + " bots and " +
			std::to_string(monsters.size()) + " monsters").c_str());
		return;
	}
	ticdup = 1;

	std::vector<double> think, support;
	for (auto _ : state)
	{
		think.clear();
		support.clear();
		for (int tic = 0; tic < Tics; tic++)
		{
			gametic = tic;
			auto start = std::chrono::steady_clock::now();
			for (AActor* mo : monsters) bglobal.BotTick(mo);
			auto end = std::chrono::steady_clock::now();
			support.push_back(std::chrono::duration<double, std::milli>(end - start).count());
			start = std::chrono::steady_clock::now();
			for (DBot* bot : bots)
			{
				bglobal.Thinking = true;
				bot->Think();
				bglobal.Thinking = false;
			}
			end = std::chrono::steady_clock::now();
			think.push_back(std::chrono::duration<double, std::milli>(end - start).count());
		}
		benchmark::ClobberMemory();
	}
	auto mean = [](const std::vector<double>& values) {
		double sum = 0;
		for (double v : values) sum += v;
		return values.empty() ? 0 : sum / double(values.size());
	};
	int withEnemy = 0;
	for (DBot* bot : bots) withEnemy += bot->enemy.Get() != nullptr;
	state.counters["think_ms"] = mean(think);
	state.counters["think_worst_ms"] = think.empty() ? 0 : *std::max_element(think.begin(), think.end());
	state.counters["support_ms"] = mean(support);
	state.counters["enemies"] = double(withEnemy) / double(bots.size());
	for (int i = 0; i < Bots; i++)
	{
		players[i].Bot = nullptr;
		players[i].mo = nullptr;
		playeringame[i] = false;
	}
}
BENCHMARK(BM_BotsAmongMonstersMap12)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
