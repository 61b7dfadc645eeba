// The translucent list of one view over freedoom2's MAP02 (a map of its own: its walls and planes get pictures here), drawn in order:
// 2000 translucent sprites and 200 translucent walls and flats (half each)
// at seeded random places of the map, sorted (planes cut walls and sprites,
// walls cut walls and sprites) and drawn on the scene tests' recording
// device. The time is DrawSorted's, sort included; filling the list is not
// timed. "splits" is the number of items the sort cut off per draw.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "freedoom_map.h"
#include "objects/class_registry.h"
#include "render/scene/draw_info.h"
#include "render/scene/flat.h"
#include "render/scene/flat_vertex_buffer.h"
#include "render/scene/recording_backend.h"
#include "render/scene/scene_frame_buffer.h"
#include "render/scene/sprite.h"
#include "render/scene/wall.h"
#include "textures/textures.h"
#include "utility/render_style.h"
#include "world/actor.h"
#include "world/viewpoint.h"

namespace
{

constexpr int SpriteCount = 2000;
constexpr int WallCount = 100;
constexpr int FlatCount = 100;

struct TranslucentScene
{
	LoadedMap* map = nullptr;
	FRenderViewpoint view;
	std::vector<AActor*> things;
	std::vector<HWWall> walls;
	std::vector<HWFlat> flats;
	std::vector<HWSprite> sprites;
};

HWDrawInfo* StartView(TranslucentScene& scene)
{
	return StartBenchView(scene.map->level, scene.view);
}

// A translucent thing at a random spot of a random subsector.
AActor* Ghost(FLevelLocals& level, subsector_t& sub, std::mt19937& random, FTextureID picture)
{
	const seg_t& seg = sub.firstline[random() % sub.numlines];
	const double t = std::uniform_real_distribution<double>(0.2, 0.8)(random);
	const seg_t& next = sub.firstline[(&seg - sub.firstline + 1) % sub.numlines];
	const DVector2 at(seg.v1->fX() + (next.v1->fX() - seg.v1->fX()) * t * 0.5,
		seg.v1->fY() + (next.v1->fY() - seg.v1->fY()) * t * 0.5);
	return SpawnBenchThing(level, sub, at, picture, STYLE_Translucent, 0.5);
}

TranslucentScene* Scene(benchmark::State& state)
{
	static scenetest::SceneFrameBuffer device;
	activeFrameBuffer = &device;
	static TranslucentScene scene;
	if (scene.map != nullptr) return scene.map->loaded ? &scene : nullptr;
	scene.map = LoadRenderBenchMap("MAP02");
	if (scene.map == nullptr || !scene.map->loaded)
	{
		state.SkipWithError("freedoom2.wad is not installed or MAP02 has no nodes");
		return nullptr;
	}
	FLevelLocals& level = scene.map->level;
	Level = &level;
	PaintBenchMap(level);
	FirstSubsectorView(level, scene.view);

	std::mt19937 random(20261217);
	const unsigned subsectors = level.subsectors.Size();
	const FTextureID picture = BenchPicture("BENCHGHO", 32, 56, TexUse_Sprite);
	HWDrawInfo* drawInfo = StartView(scene);
	while (scene.sprites.size() < SpriteCount)
	{
		subsector_t& sub = level.subsectors[random() % subsectors];
		AActor* thing = Ghost(level, sub, random, picture);
		scene.things.push_back(thing);
		HWSprite sprite;
		sprite.Process(drawInfo, thing, thing->Sector, area_default, 0);
		HWDrawList& list = drawInfo->drawLists[DrawList_Translucent];
		if (list.sprites.Size() > 0) scene.sprites.push_back(*list.sprites.Last());
		list.Reset();
		if (scene.things.size() > 20 * SpriteCount) break;
	}
	// Walls of random segs and planes of random subsectors, turned
	// translucent; the planes at a random height of their sector.
	HWWallDispatcher dispatcher(drawInfo);
	for (int attempt = 0; scene.walls.size() < WallCount && attempt < 100000 && level.segs.Size() > 0; attempt++)
	{
		seg_t& seg = level.segs[random() % level.segs.Size()];
		if (seg.sidedef == nullptr || seg.Subsector == nullptr) continue;
		HWWall wall;
		wall.sub = seg.Subsector;
		wall.Process(&dispatcher, &seg, seg.frontsector, seg.backsector);
		for (HWDrawList& list : drawInfo->drawLists)
		{
			for (HWWall* made : list.walls)
			{
				if (scene.walls.size() >= WallCount) break;
				HWWall copy = *made;
				copy.flags |= HWF_TRANSLUCENT;
				copy.alpha = 0.5f;
				copy.renderStyle = STYLE_Translucent;
				scene.walls.push_back(copy);
			}
			list.Reset();
		}
	}
	for (int attempt = 0; scene.flats.size() < FlatCount && attempt < 100000; attempt++)
	{
		subsector_t& sub = level.subsectors[random() % subsectors];
		if (sub.section == nullptr) continue;
		HWFlat flat;
		flat.section = static_cast<FSection*>(sub.section);
		flat.ProcessSector(drawInfo, sub.sector);
		for (HWDrawList& list : drawInfo->drawLists)
		{
			for (HWFlat* made : list.flats)
			{
				if (scene.flats.size() >= FlatCount) break;
				HWFlat copy = *made;
				const double floor = sub.sector->GetPlaneTexZ(sector_t::floor);
				const double ceiling = std::max(floor + 1, sub.sector->GetPlaneTexZ(sector_t::ceiling));
				copy.z = float(std::uniform_real_distribution<double>(floor, ceiling)(random));
				copy.alpha = 0.5f;
				copy.renderFlags |= SSRF_RENDER3DPLANES;
				scene.flats.push_back(copy);
			}
			list.Reset();
		}
	}
	drawInfo->EndDrawInfo();
	return &scene;
}

void BM_DrawSortedTranslucent(benchmark::State& state)
{
	TranslucentScene* scene = Scene(state);
	if (scene == nullptr) return;
	gl_multithread = false;
	size_t splits = 0;
	for (auto _ : state)
	{
		state.PauseTiming();
		HWDrawInfo* drawInfo = StartView(*scene);
		for (HWWall& wall : scene->walls) drawInfo->AddWall(&wall);
		for (HWFlat& flat : scene->flats) drawInfo->AddFlat(&flat, false);
		for (HWSprite& sprite : scene->sprites) drawInfo->AddSprite(&sprite, true);
		HWDrawList& list = drawInfo->drawLists[DrawList_Translucent];
		const unsigned before = list.drawitems.Size();
		scenetest::RecordingRenderState renderState;
		state.ResumeTiming();

		list.DrawSorted(drawInfo, renderState);

		state.PauseTiming();
		splits = list.drawitems.Size() - before;
		benchmark::DoNotOptimize(renderState.draws.size());
		drawInfo->EndDrawInfo();
		state.ResumeTiming();
	}
	gl_multithread = true;
	state.counters["sprites"] = double(scene->sprites.size());
	state.counters["walls"] = double(scene->walls.size());
	state.counters["flats"] = double(scene->flats.size());
	state.counters["splits"] = double(splits);
}
BENCHMARK(BM_DrawSortedTranslucent)->Unit(benchmark::kMicrosecond);

} // namespace
