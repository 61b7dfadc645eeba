// Sprite items of the hardware scene over freedoom2's MAP01, on the scene
// tests' recording device: 2000 things showing a 32 x 56 picture and 4000
// particles, one at each of that many subsector centres, turned into sprite
// items for one view (the full test chain: visibility, frame, quad, light,
// style and the hand-over to the draw lists with the vertices); and the
// quad's corners of those things plain and billboarded, the plain quad
// skipping the matrix work. "per_item" is the time per item in seconds.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "console/cvars.h"
#include "freedoom_map.h"
#include "level/particles.h"
#include "objects/class_registry.h"
#include "render/scene/draw_info.h"
#include "render/scene/flat_vertex_buffer.h"
#include "render/scene/hardware_settings.h"
#include "render/scene/scene_frame_buffer.h"
#include "render/scene/sprite.h"
#include "textures/textures.h"
#include "world/actor.h"
#include "world/viewpoint.h"

namespace
{

constexpr int ThingCount = 2000;
constexpr int ParticleCount = 4000;

struct SpriteScene
{
	LoadedMap* map = nullptr;
	FRenderViewpoint view;
	std::vector<AActor*> things;
	std::vector<particle_t> particles;
};

SpriteScene* Scene(benchmark::State& state)
{
	static scenetest::SceneFrameBuffer device;
	activeFrameBuffer = &device;
	static SpriteScene scene;
	if (scene.map != nullptr) return scene.map->loaded ? &scene : nullptr;
	scene.map = LoadRenderBenchMap("MAP01");
	if (scene.map == nullptr || !scene.map->loaded)
	{
		state.SkipWithError("freedoom2.wad is not installed or MAP01 has no nodes");
		return nullptr;
	}
	FLevelLocals& level = scene.map->level;
	Level = &level;
	const FTextureID picture = BenchPicture("BENCHSPR", 32, 56, TexUse_Sprite);
	const unsigned subsectors = level.subsectors.Size();
	for (int i = 0; i < ThingCount; i++)
	{
		subsector_t& sub = level.subsectors[unsigned(i) * subsectors / ThingCount];
		const DVector2 at = SubsectorCentre(sub);
		AActor* thing = SpawnBenchThing(level, sub, at, picture, STYLE_Normal, 1);
		scene.things.push_back(thing);
	}
	scene.particles.resize(ParticleCount);
	for (int i = 0; i < ParticleCount; i++)
	{
		subsector_t& sub = level.subsectors[unsigned(i) * subsectors / ParticleCount];
		const DVector2 at = SubsectorCentre(sub);
		particle_t& particle = scene.particles[size_t(i)];
		particle.Pos = TVector3<double>(at.X, at.Y, sub.sector->floorplane.ZatPoint(at.X, at.Y) + 32);
		particle.ownerSubsector = &sub;
		particle.Alpha = 1;
		particle.size = 4;
		particle.SColor = 0xFFAA00;
	}

	FirstSubsectorView(level, scene.view);
	return &scene;
}

HWDrawInfo* StartView(SpriteScene& scene)
{
	return StartBenchView(scene.map->level, scene.view);
}

void BM_ProcessThingsMap01(benchmark::State& state)
{
	SpriteScene* scene = Scene(state);
	if (scene == nullptr) return;
	gl_multithread = false;
	for (auto _ : state)
	{
		HWDrawInfo* drawInfo = StartView(*scene);
		for (AActor* thing : scene->things)
		{
			HWSprite sprite;
			sprite.Process(drawInfo, thing, thing->Sector, area_default, 0);
		}
		benchmark::DoNotOptimize(drawInfo->drawLists[0].sprites.Size());
		drawInfo->EndDrawInfo();
	}
	state.counters["per_item"] =
		benchmark::Counter(double(state.iterations()) * ThingCount, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
	gl_multithread = true;
}
BENCHMARK(BM_ProcessThingsMap01)->Unit(benchmark::kMicrosecond);

void BM_ProcessParticlesMap01(benchmark::State& state)
{
	SpriteScene* scene = Scene(state);
	if (scene == nullptr) return;
	for (auto _ : state)
	{
		HWDrawInfo* drawInfo = StartView(*scene);
		for (particle_t& particle : scene->particles)
		{
			HWSprite sprite;
			sprite.ProcessParticle(drawInfo, &particle, particle.ownerSubsector->sector, nullptr);
		}
		drawInfo->EndDrawInfo();
	}
	state.counters["per_item"] = benchmark::Counter(
		double(state.iterations()) * ParticleCount, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ProcessParticlesMap01)->Unit(benchmark::kMicrosecond);

// Argument 0: plain quads; 1: billboarded in X and Y (the matrix path).
void BM_SpriteCornersMap01(benchmark::State& state)
{
	SpriteScene* scene = Scene(state);
	if (scene == nullptr) return;
	HWDrawInfo* drawInfo = StartView(*scene);
	std::vector<HWSprite> sprites;
	for (AActor* thing : scene->things)
	{
		HWSprite sprite;
		sprite.Process(drawInfo, thing, thing->Sector, area_default, 0);
		if (sprite.actor != nullptr) sprites.push_back(sprite);
	}
	gl_billboard_mode = int(state.range(0));
	TVector3<double> eye = scene->view.Pos;
	for (auto _ : state)
	{
		for (HWSprite& sprite : sprites)
		{
			TVector3<float> corners[4];
			benchmark::DoNotOptimize(sprite.CalculateVertices(drawInfo, corners, &eye));
			benchmark::DoNotOptimize(corners);
		}
	}
	gl_billboard_mode = 0;
	drawInfo->EndDrawInfo();
	state.counters["sprites"] = double(sprites.size());
	state.counters["per_item"] = benchmark::Counter(double(state.iterations()) * double(sprites.size()),
		benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SpriteCornersMap01)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
