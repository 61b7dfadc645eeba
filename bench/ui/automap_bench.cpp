// The automap's cost per frame on a large level: the walls and things of a
// generated 20 000-line map in the full map at 1920x1080, with and without
// textured floors, and the triangulation of a large outline with holes.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "draw2d/drawer2d.h"
#include "draw2d/video.h"
#include "level/level_locals.h"
#include "objects/class_registry.h"
#include "textures/textures.h"
#include "ui/automap/automap.h"
#include "ui/automap/polygon_triangulation.h"
#include "world/actor.h"
#include "world/actor_flag_bits.h"

namespace
{

// A square grid of cells, each its own sector with its own floor height,
// so that every line between them is drawn; one thing in every fifth cell.
struct GridLevel
{
	static constexpr int CELLS = 100;
	static constexpr double CELL = 64;

	GridLevel()
	{
		PClass::StaticInit();
		drawer2D = &drawer;
		CleanXfac = CleanYfac = 1;

		auto flatTexture = std::make_unique<FGameTexture>("AMBFLAT", ETextureType::Flat);
		flatTexture->SetSize(64, 64);
		const FTextureID flat = TexMan.AddGameTexture(std::move(flatTexture));

		const int points = CELLS + 1;
		level.vertexes.Resize(unsigned(points * points));
		for (int y = 0; y < points; y++)
			for (int x = 0; x < points; x++) level.vertexes[unsigned(y * points + x)].set(x * CELL, y * CELL);
		level.sectors.Resize(unsigned(CELLS * CELLS));
		for (int i = 0; i < CELLS * CELLS; i++)
		{
			sector_t& sector = level.sectors[unsigned(i)];
			sector.Level = &level;
			sector.sectornum = i;
			sector.floorplane.SetAtHeight((i % 3) * 8, 0);
			sector.ceilingplane.SetAtHeight(128, 1);
			sector.SetTexture(sector_t::floor, flat);
			sector.lightlevel = 160;
		}
		auto vertex = [&](int x, int y) { return &level.vertexes[unsigned(y * points + x)]; };
		auto cell = [&](int x, int y) -> sector_t* {
			return x < 0 || y < 0 || x >= CELLS || y >= CELLS ? nullptr : &level.sectors[unsigned(y * CELLS + x)];
		};
		level.lines.Resize(unsigned(2 * CELLS * points));
		unsigned next = 0;
		auto addLine = [&](vertex_t* a, vertex_t* b, sector_t* front, sector_t* back) {
			if (front == nullptr) std::swap(front, back), std::swap(a, b);
			line_t& line = level.lines[next++];
			line.v1 = a;
			line.v2 = b;
			line.frontsector = front;
			line.backsector = back;
			line.flags = ML_MAPPED | (back != nullptr ? ML_TWOSIDED : 0);
			line.AdjustLine();
		};
		for (int y = 0; y <= CELLS; y++)
			for (int x = 0; x < CELLS; x++) addLine(vertex(x, y), vertex(x + 1, y), cell(x, y - 1), cell(x, y));
		for (int x = 0; x <= CELLS; x++)
			for (int y = 0; y < CELLS; y++) addLine(vertex(x, y + 1), vertex(x, y), cell(x - 1, y), cell(x, y));

		// One subsector per cell with its four corners as segments.
		level.segs.Resize(unsigned(4 * CELLS * CELLS));
		level.subsectors.Resize(unsigned(CELLS * CELLS));
		for (int y = 0; y < CELLS; y++)
		{
			for (int x = 0; x < CELLS; x++)
			{
				const unsigned index = unsigned(y * CELLS + x);
				vertex_t* corners[4] = { vertex(x, y), vertex(x + 1, y), vertex(x + 1, y + 1), vertex(x, y + 1) };
				for (unsigned k = 0; k < 4; k++)
				{
					seg_t& seg = level.segs[index * 4 + k];
					seg.v1 = corners[k];
					seg.v2 = corners[(k + 1) % 4];
				}
				subsector_t& subsector = level.subsectors[index];
				subsector.sector = &level.sectors[index];
				subsector.firstline = &level.segs[index * 4];
				subsector.numlines = 4;
				subsector.flags = SSECF_SEEN;
				if (index % 5 == 0)
				{
					auto* thing = Create<AActor>();
					thing->pos = thing->Prev = { x * CELL + 32, y * CELL + 32, 0 };
					thing->flags = MF_COUNTKILL;
					thing->flags3 = MF3_ISMONSTER;
					thing->Sector = &level.sectors[index];
					thing->snext = level.sectors[index].thinglist;
					level.sectors[index].thinglist = thing;
				}
			}
		}

		Level = &level;
		automap = AM_Create(&level);
		automap->Level = &level;
		automap->frame_w = 1920;
		automap->frame_h = 1080;
		// The whole level in view, as the whole-map view shows it.
		const double extent = CELLS * CELL;
		automap->scale_mtof = 1080 / extent;
		automap->scale_ftom = 1 / automap->scale_mtof;
		automap->win_w = 1920 * automap->scale_ftom;
		automap->win_h = extent;
		automap->win_x = extent / 2 - automap->win_w / 2;
		automap->win_y = 0;
		automap->win_x2 = automap->win_x + automap->win_w;
		automap->win_y2 = automap->win_y + automap->win_h;
		automapactive = true;
		viewactive = false;
		am_colorset = 0;
		am_cheat = 2;
		AM_SetColors(false);
	}

	~GridLevel()
	{
		am_cheat = 0;
		automapactive = false;
		viewactive = true;
		drawer2D = nullptr;
		Level = nullptr;
	}

	FLevelLocals level;
	F2DDrawer drawer { 1920, 1080 };
	DAutomap* automap = nullptr;
};

GridLevel& Scene()
{
	static GridLevel scene;
	return scene;
}

void BM_AutomapWallsAndThings(benchmark::State& state)
{
	GridLevel& scene = Scene();
	for (auto _ : state)
	{
		scene.drawer.Clear();
		scene.automap->drawWalls(false);
		scene.automap->drawThings();
		benchmark::DoNotOptimize(scene.drawer.vertices.Size());
	}
	state.counters["lines"] = double(scene.level.lines.Size());
}
BENCHMARK(BM_AutomapWallsAndThings)->Unit(benchmark::kMillisecond);

void BM_AutomapTexturedWallsAndThings(benchmark::State& state)
{
	GridLevel& scene = Scene();
	for (auto _ : state)
	{
		scene.drawer.Clear();
		scene.automap->drawSubsectors();
		scene.automap->drawWalls(false);
		scene.automap->drawThings();
		benchmark::DoNotOptimize(scene.drawer.vertices.Size());
	}
}
BENCHMARK(BM_AutomapTexturedWallsAndThings)->Unit(benchmark::kMillisecond);

// A 10 000-point ring with 50 square holes inside it.
void BM_TriangulateRingWithHoles(benchmark::State& state)
{
	std::vector<std::vector<FPolygonPoint>> rings(1);
	const int outline = 10000;
	for (int i = 0; i < outline; i++)
	{
		const double angle = 2 * M_PI * i / outline;
		// A wavy edge, so that ears are not all alike.
		const double radius = 10000 + 150 * std::sin(angle * 40);
		rings[0].push_back({ radius * std::cos(angle), radius * std::sin(angle) });
	}
	for (int h = 0; h < 50; h++)
	{
		const double cx = -6000 + (h % 10) * 1300, cy = -3000 + (h / 10) * 1300;
		rings.push_back({ { cx, cy }, { cx + 400, cy }, { cx + 400, cy + 400 }, { cx, cy + 400 } });
	}
	size_t triangles = 0;
	for (auto _ : state)
	{
		const std::vector<uint32_t> corners = TriangulatePolygon(rings);
		triangles = corners.size() / 3;
		benchmark::DoNotOptimize(corners.data());
	}
	state.counters["triangles"] = double(triangles);
}
BENCHMARK(BM_TriangulateRingWithHoles)->Unit(benchmark::kMillisecond);

} // namespace
