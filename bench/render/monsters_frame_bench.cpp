// One frame of the hardware scene with 500 monsters in view: freedoom2's
// MAP03 (walls and planes given pictures), seen from player 1's start, with
// 500 things of the monsters' flags showing a 32 x 56 picture, spread over
// the subsectors that view reaches and linked into their sectors' render
// lists as the game links them. Timed on the scene tests' recording device:
//   - the frame: the main view's whole scene (BSP walk with its clipping,
//     wall, plane and sprite processing, draw lists, the sky, the sorted
//     translucent pass and every draw handed to the render state), on the
//     main thread alone and with the traversal worker;
//   - the walk alone (CreateScene: what the frame does before drawing).
// "sprites" is the number of sprite items the view makes of the monsters
// and "draws" the draws handed to the render state per frame. The recording
// state writes each call it gets down as text; that is part of the time.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "console/cvars.h"
#include "freedoom_map.h"
#include "render/scene/draw_info.h"
#include "render/scene/flat.h"
#include "render/scene/scene_frame_buffer.h"
#include "render/scene/view_queries.h"
#include "simulation/movement/touching_lists.h"
#include "simulation/movement/world_links.h"
#include "textures/textures.h"
#include "world/actor.h"
#include "world/viewpoint.h"

namespace
{

constexpr int MonsterCount = 500;

struct MonsterScene
{
	LoadedMap* map = nullptr;
	FRenderViewpoint view;
	std::vector<AActor*> monsters;
	unsigned sprites = 0;
	size_t draws = 0;
};

scenetest::SceneFrameBuffer& Device()
{
	static scenetest::SceneFrameBuffer device(1280, 720);
	return device;
}

// The eye at player height over player 1's start, looking its way.
void PlayerStartView(FLevelLocals& level, FRenderViewpoint& view)
{
	MainViewWindow.FocalTangent = 1;
	MainViewWindow.AspectRatio = 16.f / 9.f;
	const FPlayerStart& start = level.playerstarts[0];
	subsector_t* sub = level.PointInSubsector(start.pos.X, start.pos.Y);
	view.Level = &level;
	view.Pos = TVector3<double>(start.pos.X, start.pos.Y, sub->sector->floorplane.ZatPoint(start.pos.X, start.pos.Y) + 41);
	view.Angles = DRotator(DAngle::fromDeg(0), DAngle::fromDeg(start.angle), DAngle::fromDeg(0));
	view.FieldOfView = 90;
	view.ViewSector = sub->sector;
	view.SetViewAngle(MainViewWindow);
}

// The subsectors the view's walk reaches.
std::vector<subsector_t*> ReachedSubsectors(FLevelLocals& level, FRenderViewpoint& view)
{
	HWDrawInfo* drawInfo = StartBenchView(level, view);
	drawInfo->CreateScene(false);
	std::vector<subsector_t*> reached;
	for (unsigned i = 0; i < level.subsectors.Size() && i < drawInfo->subsectorRenderFlags.Size(); i++)
	{
		if (drawInfo->subsectorRenderFlags[i] & SSRF_PROCESSED) reached.push_back(&level.subsectors[i]);
	}
	drawInfo->EndDrawInfo();
	return reached;
}

// The monsters, round the centres of the reached subsectors in turn, each
// in the render subsector its spot lies in, as linking a thing puts it.
void SpawnMonsters(MonsterScene& scene, const std::vector<subsector_t*>& reached)
{
	FLevelLocals& level = scene.map->level;
	const FTextureID picture = BenchPicture("BENCHMON", 32, 56, TexUse_Sprite);
	for (int i = 0; i < MonsterCount; i++)
	{
		const subsector_t& around = *reached[size_t(i) % reached.size()];
		const double ring = 12.0 * double(size_t(i) / reached.size());
		const double angle = 2.399963 * i;
		const DVector2 centre = SubsectorCentre(around);
		const DVector2 at(centre.X + ring * std::cos(angle), centre.Y + ring * std::sin(angle));
		subsector_t* sub = PointInRenderSubsector(&level, DoubleToFixed(at.X), DoubleToFixed(at.Y));
		AActor* monster = SpawnBenchThing(level, *sub, at, picture, STYLE_Normal, 1);
		monster->flags |= MF_SOLID | MF_SHOOTABLE | MF_COUNTKILL;
		monster->flags3 |= MF3_ISMONSTER;
		monster->RenderSectorNodes = P_AddSecnode<FRenderList>(sub->sector, monster, monster->RenderSectorNodes);
		scene.monsters.push_back(monster);
	}
}

void ForgetCalls()
{
	Device().state.calls.clear();
	Device().state.draws.clear();
}

MonsterScene* Scene(benchmark::State& state)
{
	activeFrameBuffer = &Device();
	static MonsterScene scene;
	if (scene.map != nullptr)
	{
		Level = &scene.map->level;
		return scene.map->loaded ? &scene : nullptr;
	}
	scene.map = LoadRenderBenchMap("MAP03");
	if (scene.map == nullptr || !scene.map->loaded)
	{
		state.SkipWithError("freedoom2.wad is not installed or MAP03 has no nodes");
		return nullptr;
	}
	FLevelLocals& level = scene.map->level;
	Level = &level;
	PaintBenchMap(level);
	PlayerStartView(level, scene.view);
	const std::vector<subsector_t*> reached = ReachedSubsectors(level, scene.view);
	if (reached.empty())
	{
		scene.map->loaded = false;
		state.SkipWithError("the view from player 1's start reaches no subsector");
		return nullptr;
	}
	SpawnMonsters(scene, reached);

	// What one frame makes of them.
	HWDrawInfo* drawInfo = StartBenchView(level, scene.view);
	drawInfo->CreateScene(false);
	for (HWDrawList& list : drawInfo->drawLists)
	{
		scene.sprites += list.sprites.Size();
	}
	drawInfo->EndDrawInfo();
	ForgetCalls();
	drawInfo = StartBenchView(level, scene.view);
	drawInfo->DrawScene(0);
	drawInfo->EndDrawInfo();
	scene.draws = Device().state.draws.size();
	ForgetCalls();
	return &scene;
}

void Counters(benchmark::State& state, const MonsterScene& scene)
{
	state.counters["monsters"] = double(scene.monsters.size());
	state.counters["sprites"] = double(scene.sprites);
	state.counters["draws"] = double(scene.draws);
}

// Argument: 0 the main thread alone, 1 with the traversal worker.
void BM_MonstersFrameMap03(benchmark::State& state)
{
	MonsterScene* scene = Scene(state);
	if (scene == nullptr) return;
	gl_multithread = state.range(0) != 0;
	for (auto _ : state)
	{
		HWDrawInfo* drawInfo = StartBenchView(scene->map->level, scene->view);
		drawInfo->DrawScene(0);
		drawInfo->EndDrawInfo();
		state.PauseTiming();
		ForgetCalls();
		state.ResumeTiming();
	}
	Counters(state, *scene);
	gl_multithread = true;
}
BENCHMARK(BM_MonstersFrameMap03)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_MonstersWalkMap03(benchmark::State& state)
{
	MonsterScene* scene = Scene(state);
	if (scene == nullptr) return;
	gl_multithread = false;
	for (auto _ : state)
	{
		HWDrawInfo* drawInfo = StartBenchView(scene->map->level, scene->view);
		drawInfo->CreateScene(false);
		drawInfo->EndDrawInfo();
	}
	Counters(state, *scene);
	gl_multithread = true;
}
BENCHMARK(BM_MonstersWalkMap03)->Unit(benchmark::kMillisecond);

}
