// Splash damage to destructible geometry and the view's earthquake query.
// An explosion whose box holds 300 destructible lines, each traced from the
// spot, must take at most 0.5 ms ("us_per_attack" the mean); the shake of a
// viewer inside 16 active earthquakes at most 10 µs ("us_per_query").

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>

#include "level/level_locals.h"
#include "objects/class_registry.h"
#include "scripting/vm/types.h"
#include "simulation/specials/effects/destructible_geometry.h"
#include "simulation/specials/effects/earthquakes.h"
#include "utility/render_style.h"
#include "world/actor.h"
#include "world/actor_flag_bits.h"
#include "../../tests/support/level_builder.h"

namespace
{

constexpr int TracedLines = 300;
constexpr int Quakes = 16;
constexpr double RoomSize = 2048;
constexpr double Center = RoomSize / 2;

void StartRegistry()
{
	static bool started = false;
	if (started) return;
	started = true;
	PClass::StaticInit();
	PType::StaticInit();
}

// One large room; inside it the free-standing lines of a spiral around the
// middle, each with more health than the run can take.
std::unique_ptr<testsupport::LevelBuilder> Arena(int lines)
{
	auto builder = std::make_unique<testsupport::LevelBuilder>();
	builder->AddSector(0, 256);
	builder->Box(0, 0, RoomSize, RoomSize, 0);
	for (int i = 0; i < lines; i++)
	{
		const double angle = i * 2.399963;
		const double radius = 64 + i * 1.5;
		const double x = Center + std::cos(angle) * radius, y = Center + std::sin(angle) * radius;
		const double dx = -std::sin(angle) * 12, dy = std::cos(angle) * 12;
		builder->AddLine(x - dx, y - dy, x + dx, y + dy, 0, 0);
	}
	builder->Finish();
	FLevelLocals& level = builder->level;
	// The builder makes no sides; destructible lines need both of theirs.
	level.sides.Resize(unsigned(lines) * 2);
	unsigned side = 0;
	for (line_t& line : level.lines)
	{
		if (line.backsector == nullptr) continue;
		line.health = 1 << 30;
		for (int i = 0; i < 2; i++, side++)
		{
			level.sides[side].sector = i == 0 ? line.frontsector : line.backsector;
			level.sides[side].linedef = &line;
			level.sides[side].sidenum = int(side);
			line.sidedef[i] = &level.sides[side];
		}
	}
	::Level = &level;
	return builder;
}

AActor* Spot(FLevelLocals* level, double x, double y, double z)
{
	auto* mobj = static_cast<AActor*>(RUNTIME_CLASS(AActor)->CreateNew());
	mobj->Level = level;
	mobj->radius = 16;
	mobj->Height = 56;
	mobj->renderradius = -1;
	mobj->RenderStyle = LegacyRenderStyles[STYLE_Normal];
	mobj->Alpha = 1;
	mobj->flags &= ~(MF_NOSECTOR | MF_NOBLOCKMAP);
	mobj->pos = TVector3<double>(x, y, z);
	mobj->LinkToWorld(nullptr);
	return mobj;
}

void BM_GeometryRadiusAttack(benchmark::State& state)
{
	StartRegistry();
	auto builder = Arena(TracedLines);
	FLevelLocals* level = &builder->level;
	AActor* spot = Spot(level, Center, Center, 32);
	double total = 0;
	int64_t runs = 0;
	for (auto _ : state)
	{
		const auto start = std::chrono::steady_clock::now();
		P_GeometryRadiusAttack(spot, spot, 128, 600, NAME_None, 0);
		total += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
		runs++;
	}
	state.counters["us_per_attack"] = total / double(runs);
	// Every line of the spiral must have been reached, or the figure says nothing.
	int damaged = 0;
	for (line_t& line : level->lines) damaged += line.backsector != nullptr && line.health < (1 << 30);
	state.counters["lines_damaged"] = damaged;
	spot->Destroy();
	::Level = nullptr;
}

void BM_QuakeIntensity(benchmark::State& state)
{
	StartRegistry();
	auto builder = Arena(0);
	FLevelLocals* level = &builder->level;
	AActor* viewer = Spot(level, Center, Center, 0);
	for (int i = 0; i < Quakes; i++)
	{
		AActor* center = Spot(level, Center + i * 8, Center - i * 8, 0);
		const int flags = i % 2 == 0 ? QF_WAVE | QF_SCALEDOWN : QF_RELATIVE;
		P_StartQuakeXYZ(level, center, 0, 4, 4, 2, 1000, 0, 1024, FSoundID(), flags, 1, 1, 1, 64, 0, 0.5, 1, 1.0, 0.5,
			0);
	}
	double total = 0;
	int64_t runs = 0;
	for (auto _ : state)
	{
		FQuakeJiggers jiggers;
		const auto start = std::chrono::steady_clock::now();
		benchmark::DoNotOptimize(DEarthquake::StaticGetQuakeIntensities(0.5, viewer, jiggers));
		total += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
		runs++;
		benchmark::DoNotOptimize(jiggers);
	}
	state.counters["us_per_query"] = total / double(runs);
	level->Thinkers.DestroyAllThinkers(false);
	::Level = nullptr;
}

}

BENCHMARK(BM_GeometryRadiusAttack)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QuakeIntensity)->Unit(benchmark::kMicrosecond);
