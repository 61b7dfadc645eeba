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
#include "render/scene/scene_frame_buffer.h"
#include "render/scene/sprite.h"
#include "textures/textures.h"
#include "world/actor.h"
#include "world/viewpoint.h"

EXTERN_CVAR(Int, gl_billboard_mode)
EXTERN_CVAR(Bool, gl_multithread)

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

DVector2 SubsectorCentre(const subsector_t& sub)
{
	double x = 0, y = 0;
	for (uint32_t k = 0; k < sub.numlines; k++)
	{
		x += sub.firstline[k].v1->fX();
		y += sub.firstline[k].v1->fY();
	}
	return DVector2(x / sub.numlines, y / sub.numlines);
}

FTextureID ThingPicture()
{
	auto* base = new FTexture(32, 56);
	base->Translucency = 0;
	auto texture = std::make_unique<FGameTexture>(base, "BENCHSPR", TexUse_Sprite);
	texture->SetOffsets(16, 52);
	return TexMan.AddGameTexture(std::move(texture));
}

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
	const FTextureID picture = ThingPicture();
	const unsigned subsectors = level.subsectors.Size();
	for (int i = 0; i < ThingCount; i++)
	{
		subsector_t& sub = level.subsectors[unsigned(i) * subsectors / ThingCount];
		const DVector2 at = SubsectorCentre(sub);
		auto* thing = static_cast<AActor*>(RUNTIME_CLASS(AActor)->CreateNew());
		thing->Level = &level;
		thing->pos = TVector3<double>(at.X, at.Y, sub.sector->floorplane.ZatPoint(at.X, at.Y));
		thing->Prev = thing->pos;
		thing->Scale = TVector2<double>(1, 1);
		thing->Alpha = 1;
		thing->RenderStyle = LegacyRenderStyles[STYLE_Normal];
		thing->picnum = picture;
		thing->radius = 16;
		thing->Height = 56;
		thing->LightLevel = -1;
		thing->subsector = &sub;
		thing->Sector = sub.sector;
		thing->floorz = thing->pos.Z;
		thing->ceilingz = sub.sector->ceilingplane.ZatPoint(at.X, at.Y);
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

	MainViewWindow.FocalTangent = 1;
	MainViewWindow.AspectRatio = 1.6f;
	const DVector2 eye = SubsectorCentre(level.subsectors[0]);
	scene.view.Level = &level;
	scene.view.Pos = TVector3<double>(eye.X, eye.Y, level.subsectors[0].sector->floorplane.ZatPoint(eye.X, eye.Y) + 41);
	scene.view.Angles = DRotator(DAngle::fromDeg(0), DAngle::fromDeg(30), DAngle::fromDeg(0));
	scene.view.FieldOfView = 90;
	scene.view.ViewSector = level.subsectors[0].sector;
	scene.view.SetViewAngle(MainViewWindow);
	return &scene;
}

// One view's draw info; the vertices of the previous view are given back.
HWDrawInfo* StartView(SpriteScene& scene)
{
	activeFrameBuffer->flatVertices->ResetStream();
	HWDrawInfo* drawInfo = HWDrawInfo::StartDrawInfo(&scene.map->level, nullptr, scene.view, nullptr);
	drawInfo->SetViewArea();
	drawInfo->UpdateCurrentMapSection();
	return drawInfo;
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
