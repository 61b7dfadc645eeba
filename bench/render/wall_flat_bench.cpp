// The wall and flat processors over freedoom2 MAP12 (the largest map) as the
// level set-up loads it, with its textures, from 100 fixed viewpoints: each
// view walks the BSP front to back through the angle clipper and hands every
// visible seg to HWWall::Process and every reached subsector's sector to
// HWFlat::ProcessSector, as the traversal does on one thread. The flat
// vertex buffer lives in memory. Reported: milliseconds per view for the
// processing of walls and flats with their vertices (target: the whole
// traversal has 2 ms per main view).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "../../tests/support/print_capture.h"
#include "draw2d/buffers.h"
#include "draw2d/frame_buffer.h"
#include "filesystem/filesystem.h"
#include "game/flow/level_setup.h"
#include "level/level_locals.h"
#include "objects/class_registry.h"
#include "render/scene/clipper.h"
#include "render/scene/draw_info.h"
#include "render/scene/flat.h"
#include "render/scene/flat_vertex_buffer.h"
#include "render/scene/render_data_arena.h"
#include "render/scene/wall.h"
#include "textures/textures.h"
#include "utility/arguments.h"
#include "world/viewpoint.h"

namespace
{

constexpr int ViewCount = 100;

// A GPU buffer in plain memory, always mapped.
class MemoryBuffer : public IVertexBuffer, public IIndexBuffer
{
public:
	void SetData(size_t size, const void* data, BufferUsageType) override
	{
		bytes.assign(size, 0);
		if (data != nullptr) memcpy(bytes.data(), data, size);
		map = bytes.data();
		buffersize = size;
	}
	void SetFormat(int, int, size_t, const FVertexBufferAttribute*) override {}

private:
	std::vector<uint8_t> bytes;
};

class MemoryDevice : public DFrameBuffer
{
public:
	MemoryDevice() : DFrameBuffer(640, 400) {}
	void InitializeState() override {}
	bool IsFullscreen() override { return false; }
	int GetClientWidth() override { return 640; }
	int GetClientHeight() override { return 400; }
	IVertexBuffer* CreateVertexBuffer() override { return new MemoryBuffer; }
	IIndexBuffer* CreateIndexBuffer() override { return new MemoryBuffer; }
};

struct Walk
{
	Clipper* clipper;
	HWDrawInfo* di;
	int walls = 0;

	void Subsector(subsector_t* subsector)
	{
		sector_t* sector = subsector->render_sector != nullptr ? subsector->render_sector : subsector->sector;
		if (sector == nullptr) return;
		di->currentSubsector = subsector;
		seg_t* seg = subsector->firstline;
		bool anySeen = false;
		for (uint32_t i = 0; i < subsector->numlines; i++, seg++)
		{
			if (seg->v1 == nullptr || seg->v2 == nullptr) continue;
			const uint32_t startAngle = clipper->GetClipAngle(seg->v2);
			const uint32_t endAngle = clipper->GetClipAngle(seg->v1);
			if (startAngle - endAngle < 0x80000000u) continue;
			if (!clipper->SafeCheckRange(startAngle, endAngle)) continue;
			anySeen = true;
			if (seg->sidedef != nullptr)
			{
				HWWallDispatcher dispatcher(di);
				HWWall wall;
				wall.sub = subsector;
				wall.Process(&dispatcher, seg, seg->frontsector, seg->backsector);
				walls++;
			}
			if (seg->backsector == nullptr) clipper->SafeAddClipRange(startAngle, endAngle);
		}
		if (anySeen)
		{
			HWFlat flat;
			flat.section = static_cast<FSection*>(subsector->section);
			flat.ProcessSector(di, sector);
		}
	}

	void Node(void* node)
	{
		while (!(uintptr_t(node) & 1))
		{
			const node_t* bsp = static_cast<const node_t*>(node);
			const double dx = di->view.Pos.X - bsp->x / 65536.0;
			const double dy = di->view.Pos.Y - bsp->y / 65536.0;
			const int side = (dy * bsp->dx - dx * bsp->dy) > 0 ? 1 : 0;
			Node(bsp->children[side]);
			node = bsp->children[side ^ 1];
		}
		Subsector(reinterpret_cast<subsector_t*>(uintptr_t(node) & ~uintptr_t(1)));
	}
};

void BM_WallsAndFlatsMap12(benchmark::State& state)
{
	const std::filesystem::path home =
		std::filesystem::temp_directory_path() / ("velmor-wall-bench-" + std::to_string(getpid()));
	std::filesystem::create_directories(home);
	setenv("VELMOR_HOME", home.c_str(), 1);
	if (PClass::AllClasses.Size() == 0) PClass::StaticInit();
	const std::string wad = std::string(VELMOR_FREEDOOM_DIR) + "/freedoom2.wad";
	std::vector<std::string> files{wad, std::string(VELMOR_SOURCE_DIR) + "/data/velmor/compatibility.txt"};
	if (!std::filesystem::exists(wad) || !fileSystem.InitMultipleFiles(files))
	{
		state.SkipWithError("freedoom2.wad not installed");
		return;
	}
	static FArgs args;
	Args = &args;
	MemoryDevice device;
	DFrameBuffer* previousDevice = activeFrameBuffer;
	activeFrameBuffer = &device;
	FFlatVertexBuffer vertices(640, 400);
	device.flatVertices = &vertices;
	FLevelLocals level;
	FLevelLocals* previous = Level;
	Level = &level;
	{
		PrintSilence quiet;
		TexMan.Init();
		TexMan.AddTextures(nullptr, nullptr, nullptr);
		level.MapName = "MAP12";
		P_SetupLevel(&level, 0, true);
	}
	if (level.nodes.Size() == 0 || level.subsectors.Size() == 0)
	{
		state.SkipWithError("MAP12 has no nodes");
		return;
	}

	std::vector<FRenderViewpoint> views(ViewCount);
	FViewWindow window;
	window.FocalTangent = 1;
	for (int i = 0; i < ViewCount; i++)
	{
		const subsector_t& subsector = level.subsectors[unsigned(i) * level.subsectors.Size() / ViewCount];
		double x = 0, y = 0;
		for (uint32_t k = 0; k < subsector.numlines; k++)
		{
			x += subsector.firstline[k].v1->fX();
			y += subsector.firstline[k].v1->fY();
		}
		x /= subsector.numlines;
		y /= subsector.numlines;
		const sector_t* sector = subsector.sector;
		const double z = sector != nullptr ? sector->floorplane.ZatPoint(x, y) + 41 : 41;
		views[size_t(i)].Pos = TVector3<double>(x, y, z);
		views[size_t(i)].Angles = DRotator(DAngle::fromDeg(0), DAngle::fromDeg(i * 3.6), DAngle::fromDeg(0));
		views[size_t(i)].SetViewAngle(window);
	}

	HWDrawInfo di;
	di.level = &level;
	Clipper clipper;
	int walls = 0;
	unsigned items = 0;
	for (auto _ : state)
	{
		for (FRenderViewpoint& view : views)
		{
			di.view = view;
			di.ClearBuffers();
			for (HWDrawList& list : di.drawLists) list.Reset();
			vertices.ResetStream();
			clipper.Clear();
			clipper.SetViewpoint(view);
			Walk walk{&clipper, &di};
			walk.Node(&level.nodes.Last());
			walls = walk.walls;
			items = 0;
			for (HWDrawList& list : di.drawLists) items += list.Size();
			ResetRenderDataAllocator();
		}
	}
	state.counters["views"] = ViewCount;
	state.counters["segs_processed_last_view"] = walls;
	state.counters["draw_items_last_view"] = items;
	for (HWDrawList& list : di.drawLists) list.Reset();
	level.ClearLevelData(true);
	Level = previous;
	device.flatVertices = nullptr;
	activeFrameBuffer = previousDevice;
	std::filesystem::remove_all(home);
}
BENCHMARK(BM_WallsAndFlatsMap12)->Unit(benchmark::kMillisecond);

}
