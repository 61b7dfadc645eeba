// The shared hardware code on a backend whose buffers live in CPU memory:
// a full 2D pass of 40,000 vertices in 2,000 commands (colour swap and
// upload included), and reservations in the flat vertex and light buffers
// from two threads at once.

#include <benchmark/benchmark.h>

#include <cstring>
#include <thread>
#include <vector>

#include "draw2d/buffers.h"
#include "draw2d/drawer2d.h"
#include "draw2d/frame_buffer.h"
#include "render/scene/draw_2d.h"
#include "render/scene/flat_vertex_buffer.h"
#include "render/scene/light_buffer.h"
#include "render/scene/render_state.h"
#include "render/scene/viewpoint_buffer.h"

namespace
{

class MemoryBuffer : public IVertexBuffer, public IIndexBuffer, public IDataBuffer
{
public:
	void SetData(size_t size, const void* data, BufferUsageType) override
	{
		bytes.resize(size);
		if (data != nullptr) memcpy(bytes.data(), data, size);
		buffersize = size;
		map = bytes.data();
	}
	void Resize(size_t size) override
	{
		bytes.resize(size);
		buffersize = size;
		map = bytes.data();
	}
	void SetFormat(int, int, size_t, const FVertexBufferAttribute*) override {}
	void BindRange(FRenderState*, size_t, size_t) override {}

	std::vector<uint8_t> bytes;
};

class MemoryFrameBuffer : public DFrameBuffer
{
public:
	MemoryFrameBuffer() : DFrameBuffer(1280, 800) {}
	void InitializeState() override {}
	bool IsFullscreen() override { return false; }
	int GetClientWidth() override { return 1280; }
	int GetClientHeight() override { return 800; }
	IVertexBuffer* CreateVertexBuffer() override { return new MemoryBuffer; }
	IIndexBuffer* CreateIndexBuffer() override { return new MemoryBuffer; }
	IDataBuffer* CreateDataBuffer(int, bool, bool) override { return new MemoryBuffer; }
};

// Counts what a backend would draw; every operation is as cheap as it gets,
// so the time is the shared code's own.
class CountingRenderState : public FRenderState
{
public:
	void ClearScreen() override {}
	void Draw(int, int, int count, bool) override { drawn += count; }
	void DrawIndexed(int, int, int count, bool) override { drawn += count; }
	bool SetDepthClamp(bool) override { return true; }
	void SetDepthMask(bool) override {}
	void SetDepthFunc(int) override {}
	void SetDepthRange(float, float) override {}
	void SetColorMask(bool, bool, bool, bool) override {}
	void SetStencil(int, int, int) override {}
	void SetCulling(int) override {}
	void EnableClipDistance(int, bool) override {}
	void Clear(int) override {}
	void EnableStencil(bool) override {}
	void SetScissor(int, int, int, int) override {}
	void SetViewport(int, int, int, int) override {}
	void EnableDepthTest(bool) override {}
	void EnableMultisampling(bool) override {}
	void EnableLineSmooth(bool) override {}
	void EnableDrawBuffers(int, bool) override {}

	int64_t drawn = 0;
};

void BM_Draw2DFullPass(benchmark::State& state)
{
	MemoryFrameBuffer device;
	activeFrameBuffer = &device;
	device.screenViewport = {0, 0, 1280, 800};
	device.gameScreenWidth = 1280;
	device.gameScreenHeight = 800;
	HWViewpointBuffer viewpoints(1);
	FFlatVertexBuffer flats(1280, 800, 1);
	device.viewpoints = &viewpoints;
	device.flatVertices = &flats;

	F2DDrawer drawer(1280, 800);
	// 2,000 untextured commands of 20 vertices (10 quads) each.
	for (int command = 0; command < 2000; command++)
	{
		RenderCommand record;
		record.firstIndex = int(drawer.indices.Size());
		record.renderStyle = LegacyRenderStyles[STYLE_Translucent];
		for (int quad = 0; quad < 5; quad++)
		{
			const int first = int(drawer.vertices.Size());
			for (int corner = 0; corner < 4; corner++)
			{
				F2DVertex vertex;
				vertex.Set(float(corner & 1), float(corner >> 1), 0, 0, 0, PalEntry(255, 10, 20, 30));
				drawer.vertices.Push(vertex);
			}
			drawer.AddIndices(first, 6, 0, 1, 2, 1, 3, 2);
		}
		record.indexCount = int(drawer.indices.Size()) - record.firstIndex;
		record.flags = command % 3 == 0 ? RenderCommand::Flag_Scissor : 0;
		drawer.commands.Push(record);
	}
	CountingRenderState renderState;
	for (auto _ : state)
	{
		drawer.firstPass = true;
		viewpoints.Clear();
		Draw2D(&drawer, renderState);
		drawer.OnFrameDone();
	}
	benchmark::DoNotOptimize(renderState.drawn);
	state.counters["vertices"] = double(drawer.vertices.Size());
	state.counters["commands"] = double(drawer.commands.Size());
	device.viewpoints = nullptr;
	device.flatVertices = nullptr;
	activeFrameBuffer = nullptr;
}
BENCHMARK(BM_Draw2DFullPass)->Unit(benchmark::kMillisecond);

// Reservations per second of both threads together: each thread makes
// single-vertex reservations and one-light uploads in turn.
void BM_TwoThreadReservations(benchmark::State& state)
{
	MemoryFrameBuffer device;
	activeFrameBuffer = &device;
	FFlatVertexBuffer flats(1280, 800, 1);
	FLightBuffer lights(1);
	FDynLightData oneLight;
	for (int i = 0; i < 4; i++) oneLight.arrays[0].Push(1.f);

	constexpr int PerThread = 60000;
	int64_t reservations = 0;
	for (auto _ : state)
	{
		flats.ResetStream();
		lights.Clear();
		auto work = [&] {
			for (int i = 0; i < PerThread; i++)
			{
				benchmark::DoNotOptimize(flats.AllocVertices(1));
				benchmark::DoNotOptimize(lights.UploadLights(oneLight));
			}
		};
		std::thread worker(work);
		work();
		worker.join();
		reservations += 4 * PerThread;
	}
	state.counters["reservations/s"] = benchmark::Counter(double(reservations), benchmark::Counter::kIsRate);
	activeFrameBuffer = nullptr;
}
BENCHMARK(BM_TwoThreadReservations)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
