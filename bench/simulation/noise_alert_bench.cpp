// The noise of one shot flooding freedoom2's MAP12 from player 1's start
// through every open two-sided line, as each weapon shot and each alerting
// sound of a player does. The time is that of one alert; "sectors" is the
// number of sectors the noise reached.

#include <benchmark/benchmark.h>

#include "freedoom_level.h"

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
#include "simulation/actors/ai/target_acquisition.h"
#include "utility/arguments.h"
#include "utility/render_style.h"

namespace
{

AActor* Shooter(FLevelLocals* level, double x, double y)
{
	auto* mobj = static_cast<AActor*>(RUNTIME_CLASS(AActor)->CreateNew());
	mobj->Level = level;
	mobj->pos = TVector3<double>(x, y, 0);
	mobj->radius = 16;
	mobj->Height = 56;
	mobj->renderradius = -1;
	mobj->RenderStyle = LegacyRenderStyles[STYLE_Normal];
	mobj->Alpha = 1;
	mobj->flags &= ~(MF_NOSECTOR | MF_NOBLOCKMAP);
	mobj->LinkToWorld(nullptr);
	return mobj;
}

void BM_NoiseAlertFreedoomMap12(benchmark::State& state)
{
	// Without the engine archive's line translator no line would be
	// two-sided and the noise would stay in its room.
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
	AActor* shooter = Shooter(&level, startX, startY);

	// Argument 0 shoots from the start; 1 from the sector whose noise
	// reaches the most sectors, the worst case of the map.
	if (state.range(0) == 1)
	{
		unsigned widest = 0;
		DVector2 loudest { startX, startY };
		for (sector_t& sector : level.sectors)
		{
			const subsector_t* inside = level.PointInSubsector(sector.centerspot.X, sector.centerspot.Y);
			if (inside == nullptr || inside->sector != &sector) continue;
			shooter->SetOrigin(sector.centerspot.X, sector.centerspot.Y, 0, false);
			P_NoiseAlert(shooter, shooter);
			if (NoiseList.Size() > widest)
			{
				widest = NoiseList.Size();
				loudest = sector.centerspot;
			}
		}
		shooter->SetOrigin(loudest.X, loudest.Y, 0, false);
	}

	for (auto _ : state)
	{
		P_NoiseAlert(shooter, shooter);
		benchmark::ClobberMemory();
	}
	state.counters["sectors"] = double(NoiseList.Size());
	state.counters["level_sectors"] = double(level.sectors.Size());
}
BENCHMARK(BM_NoiseAlertFreedoomMap12)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
