#include "render/software/render_scene.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <system_error>
#include <thread>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "console/cvars.h"
#include "draw2d/frame_buffer.h"
#include "draw2d/frame_time_split.h"
#include "draw2d/screen_geometry.h"
#include "draw2d/software_canvas.h"
#include "render/scene/view_settings.h"
#include "render/scene/view_setup.h"
#include "render/software/clip_3d_floors.h"
#include "render/software/clip_segment.h"
#include "render/software/colormaps.h"
#include "render/software/draw_segment.h"
#include "render/software/drawer_tables.h"
#include "render/software/drawer_threads.h"
#include "render/software/light_visibility.h"
#include "render/software/opaque_pass.h"
#include "render/software/player_sprites.h"
#include "render/software/render_portal.h"
#include "render/software/render_thread.h"
#include "render/software/software_texture.h"
#include "render/software/translucent_pass.h"
#include "render/software/viewport.h"
#include "render/software/visible_plane.h"
#include "textures/palette.h"
#include "utility/engine_errors.h"
#include "world/actor.h"
#include "world/actor_flag_bits.h"
#include "world/player.h"
#include "world/viewpoint.h"
#include "world/world_state.h"

// 0: the main thread draws alone; 1: one render thread per processor; more:
// that many.
CVAR(Int, r_scene_multithreaded, 1, 0)

namespace swrenderer
{

cycle_t WallCycles;
cycle_t PlaneCycles;
cycle_t MaskedCycles;

double LineCullDistanceSquared = 1e16;
double SpriteCullDistanceSquared = 1e16;
double ModelCullDistanceSquared = 1e16;

double CullDistanceSquared(float setting)
{
	if (setting > 0)
	{
		const float squared = setting * setting;
		return double(squared);
	}
	return 1e16;
}

}

CUSTOM_CVAR(Float, r_line_distance_cull, 0.0f, Archived | GlobalSection)
{
	swrenderer::LineCullDistanceSquared = swrenderer::CullDistanceSquared(self);
}

CUSTOM_CVAR(Float, r_sprite_distance_cull, 0.0f, Archived | GlobalSection)
{
	swrenderer::SpriteCullDistanceSquared = swrenderer::CullDistanceSquared(self);
}

CUSTOM_CVAR(Float, r_model_distance_cull, 1024.0f, 0)
{
	swrenderer::ModelCullDistanceSquared = swrenderer::CullDistanceSquared(self);
}

namespace swrenderer
{

namespace
{

// How long the main thread waits for the other slices of a frame.
constexpr auto SliceWait = std::chrono::seconds(5);

// The view size the renderer's fixed per-column and per-row arrays hold.
void ClampViewSize(int& width, int& height)
{
	width = std::clamp(width, 0, MaxViewWidth);
	height = std::clamp(height, 0, MaxSceneHeight);
}

}

RenderScene::RenderScene()
{
	threads.push_back(std::make_unique<RenderThread>(this, true));
}

RenderScene::~RenderScene()
{
	StopThreads();
	threads.clear();
}

void RenderScene::Deinit()
{
	MainThread()->clip3D->Cleanup();
}

int RenderScene::WantedThreadCount(int sceneSetting, int drawerSetting, int processorCount)
{
	if (sceneSetting == 0 || drawerSetting == 0)
	{
		return 1;
	}
	if (sceneSetting == 1)
	{
		return std::clamp(processorCount, 1, MaxRenderThreads);
	}
	return std::clamp(sceneSetting, 1, MaxRenderThreads);
}

void RenderScene::RenderView(player_t* player, DCanvas* target, void* videoBuffer, int bufferPitch)
{
	RenderViewport* viewport = MainThread()->viewport.get();
	viewport->renderTarget = target;
	viewport->renderingToCanvas = false;

	// The display laid the view window out for this frame before drawing;
	// wider or taller screens than the renderer's arrays draw the part they
	// hold.
	const int savedWidth = ViewWidth;
	const int savedHeight = ViewHeight;
	ClampViewSize(ViewWidth, ViewHeight);
	ViewWidth = std::min(ViewWidth, target->GetWidth());
	ViewHeight = std::min(ViewHeight, target->GetHeight());

	int width = activeFrameBuffer != nullptr ? activeFrameBuffer->GetWidth() : target->GetWidth();
	int height = activeFrameBuffer != nullptr ? activeFrameBuffer->GetHeight() : target->GetHeight();
	float trueRatio = 0;
	ActiveRatio(width, height, &trueRatio);
	ClampViewSize(width, height);

	struct Restore
	{
		int width, height;
		~Restore()
		{
			ViewWidth = width;
			ViewHeight = height;
		}
	} restore{savedWidth, savedHeight};

	AActor* actor = player != nullptr ? player->mo : nullptr;
	viewport->SetViewport(actor != nullptr ? actor->Level : nullptr, MainThread(), width, height, trueRatio);

	ClearTarget(target);

	RenderActorView(actor, true, false);

	FFramePartScope backEnd(EFramePart::BackEnd);
	CopyToVideoBuffer(target, videoBuffer, bufferPitch);
}

void RenderScene::ClearTarget(DCanvas* target) const
{
	if (*r_clearbuffer == 0 && *r_debug_draw == 0)
	{
		return;
	}
	const size_t count = size_t(target->GetHeight()) * size_t(target->GetPitch());
	if (target->IsBgra())
	{
		const PalEntry color = GPalette.GameColors[clearColor & 255];
		const uint32_t pixel = 0xFF000000 | (uint32_t(color.r) << 16) | (uint32_t(color.g) << 8) | color.b;
		auto* pixels = reinterpret_cast<uint32_t*>(target->GetPixels());
		std::fill(pixels, pixels + count, pixel);
	}
	else
	{
		memset(target->GetPixels(), clearColor & 255, count);
	}
}

bool RenderScene::CopyToVideoBuffer(DCanvas* target, void* videoBuffer, int bufferPitch)
{
	if (videoBuffer == nullptr || videoBuffer == target->GetPixels())
	{
		return false;
	}
	// A picture of a few megabytes is copied on this thread in less time
	// than the drawer threads take to wake up and report back on a busy
	// machine (1.4 ms for 1280 x 720 at a load of 23 on 8 cores).
	const size_t pixelSize = target->IsBgra() ? 4 : 1;
	const size_t rowBytes = size_t(std::max(target->GetWidth(), 0)) * pixelSize;
	const auto* source = target->GetPixels();
	auto* dest = static_cast<uint8_t*>(videoBuffer);
	for (int y = 0; y < target->GetHeight(); y++)
	{
		memcpy(dest + ptrdiff_t(y) * bufferPitch * ptrdiff_t(pixelSize),
			source + ptrdiff_t(y) * target->GetPitch() * ptrdiff_t(pixelSize), rowBytes);
	}
	return true;
}

void RenderScene::RenderActorView(AActor* viewer, bool renderPlayerSprites, bool dontMapLinesNow)
{
	WallCycles.Reset();
	PlaneCycles.Reset();
	MaskedCycles.Reset();

	RenderViewport* viewport = MainThread()->viewport.get();
	R_SetupFrame(viewport->viewpoint, viewport->viewWindow, viewer);

	// An old-style blend (a colormap number in the low bytes) draws the view
	// through that block of the colormap table.
	normalColormap.maps = colormapTable.maps;
	const uint32_t blend = CurrentViewBlend;
	if ((blend & 0xFF000000) == 0 && blend != 0 && int64_t(blend) < ColormapTableBlocks())
	{
		normalColormap.maps = colormapTable.maps + 8192 * size_t(blend);
	}

	viewport->cameraLight.SetCamera(viewport->viewpoint, viewport->renderTarget, viewer);
	viewport->SetupFreelook();

	dontMapLines = dontMapLinesNow;
	R_UpdateFuzzPosFrameStart();

	const FRenderViewpoint savedViewpoint = viewport->viewpoint;
	AActor* camera = viewport->viewpoint.camera;
	const uint32_t savedFlags = camera != nullptr ? camera->renderflags : 0;
	if (camera != nullptr && !viewport->viewpoint.ShowViewer)
	{
		camera->renderflags |= RF_MAYBEINVISIBLE;
	}
	struct RestoreFlags
	{
		AActor* camera;
		uint32_t flags;
		~RestoreFlags()
		{
			if (camera != nullptr) camera->renderflags = flags;
		}
	} restoreFlags{camera, savedFlags};

	RenderPortal::ReleaseDestroyedViewpoints(viewport->viewpoint.Level);
	RenderThreadSlices();

	viewport->viewpoint = savedViewpoint;
	if (renderPlayerSprites)
		RenderPSprites();
}

void RenderScene::RenderPSprites()
{
	MainThread()->playerSprites->Render();
}

void RenderScene::RenderViewToCanvas(AActor* viewer, DCanvas* canvas, int x, int y, int width, int height,
	bool dontMapLinesNow)
{
	RenderViewport* viewport = MainThread()->viewport.get();
	const FRenderViewpoint savedViewpoint = viewport->viewpoint;
	const FViewWindow savedWindow = viewport->viewWindow;
	DCanvas* savedTarget = viewport->renderTarget;
	const int savedWindowX = ViewWindowX;
	const int savedWindowY = ViewWindowY;
	const int savedWidth = ViewWidth;
	const int savedHeight = ViewHeight;
	const int savedFreelookHeight = FreelookViewHeight;
	const bool savedActive = viewactive;

	struct Restore
	{
		RenderScene* scene;
		RenderViewport* viewport;
		const FRenderViewpoint& viewpoint;
		const FViewWindow& window;
		DCanvas* target;
		int windowX, windowY, width, height, freelookHeight;
		bool active;
		~Restore()
		{
			viewport->renderingToCanvas = false;
			viewport->viewpoint = viewpoint;
			viewport->viewWindow = window;
			viewport->renderTarget = target;
			ViewWindowX = windowX;
			ViewWindowY = windowY;
			ViewWidth = width;
			ViewHeight = height;
			FreelookViewHeight = freelookHeight;
			viewactive = active;
		}
	} restore{this, viewport, savedViewpoint, savedWindow, savedTarget, savedWindowX, savedWindowY, savedWidth,
		savedHeight, savedFreelookHeight, savedActive};

	// A canvas sized by game data may be larger than the renderer's arrays:
	// the view covers the part they hold.
	ClampViewSize(width, height);
	width = std::min(width, canvas->GetWidth());
	height = std::min(height, canvas->GetHeight());

	viewport->renderTarget = canvas;
	viewport->renderingToCanvas = true;
	R_SetWindow(viewport->viewpoint, viewport->viewWindow, 12, width, height, height, true);
	ViewWindowX = x;
	ViewWindowY = y;
	viewactive = true;

	viewport->SetViewport(viewer != nullptr ? viewer->Level : nullptr, MainThread(), width, height,
		viewport->viewWindow.AspectRatio);
	RenderActorView(viewer, false, dontMapLinesNow);
}

void RenderScene::RenderThreadSlices()
{
	const int processors = DrawerThreads::ProcessorBudget();
	const size_t count = size_t(WantedThreadCount(*r_scene_multithreaded, *r_multithreaded, processors));
	if (count != threads.size())
	{
		StopThreads();
		StartThreads(count);
	}

	const int viewWidth = std::clamp(ViewWidth, 0, MaxViewWidth);
	RenderThread* main = MainThread();
	const size_t n = threads.size();
	for (size_t i = 0; i < n; i++)
	{
		RenderThread* thread = threads[i].get();
		if (thread != main)
		{
			*thread->viewport = *main->viewport;
			*thread->light = *main->light;
		}
		thread->sliceStart = int32_t(int64_t(viewWidth) * int64_t(i) / int64_t(n));
		thread->sliceEnd = int32_t(int64_t(viewWidth) * int64_t(i + 1) / int64_t(n));
	}
	runId++;
	FSoftwareTexture::CurrentUpdate = runId;
	sliceError = nullptr;

	if (n > 1)
	{
		frameWorkers = n - 1;
		finishedWorkers.store(0, std::memory_order_relaxed);
		spinBeforeSleep.store(n <= size_t(processors), std::memory_order_relaxed);
		wakeTime.store(std::chrono::steady_clock::now().time_since_epoch().count(), std::memory_order_relaxed);
		// Everything above is published to the workers by this release.
		wakeCount.fetch_add(1, std::memory_order_release);
		wakeCount.notify_all();
	}

	RunSlice(main);

	if (n > 1 && !WaitForWorkers(n - 1))
	{
		I_FatalError("Render threads did not finish within 5 seconds!");
	}
	for (const std::unique_ptr<RenderThread>& thread : threads)
	{
		thread->opaquePass->MarkDrawn();
	}
	std::exception_ptr error;
	{
		std::lock_guard<std::mutex> lock(endMutex);
		error = sliceError;
		sliceError = nullptr;
	}

	main->sliceStart = 0;
	main->sliceEnd = viewWidth;

	if (error != nullptr)
	{
		std::rethrow_exception(error);
	}
}

namespace
{

using SpinClock = std::chrono::steady_clock;

// The longest a worker spins for the next frame, and the least: frames
// drawn back to back follow each other within the gap the slowest slice
// leaves the others; a game's frames come a tic apart, where a spin would
// only burn the processor.
constexpr auto LongestWorkerSpin = std::chrono::microseconds(1000);
constexpr auto ShortestWorkerSpin = std::chrono::microseconds(30);
// The main thread waits for the slowest slice: it spins up to this long.
constexpr auto MainThreadSpin = std::chrono::microseconds(2000);
// A spinning thread gives its processor to another ready thread this often,
// so that on a busy machine it does not hold up a late worker.
constexpr auto SpinYieldInterval = std::chrono::microseconds(25);

void Pause()
{
#if defined(__x86_64__) || defined(__i386__)
	_mm_pause();
#elif defined(__aarch64__)
	asm volatile("yield");
#endif
}

// Spins until done() holds or the time passed; whether it holds.
template<typename Done>
bool SpinUntil(Done done, SpinClock::duration time)
{
	const auto start = SpinClock::now();
	auto nextYield = start + SpinYieldInterval;
	for (;;)
	{
		for (int i = 0; i < 32; i++)
		{
			if (done()) return true;
			Pause();
		}
		const auto now = SpinClock::now();
		if (now - start >= time) return done();
		if (now >= nextYield)
		{
			std::this_thread::yield();
			nextYield = now + SpinYieldInterval;
		}
	}
}

}

bool RenderScene::WaitForWorkers(size_t workers)
{
	auto done = [&] { return finishedWorkers.load(std::memory_order_acquire) == workers; };
	if (spinBeforeSleep.load(std::memory_order_relaxed) && SpinUntil(done, MainThreadSpin))
	{
		return true;
	}
	std::unique_lock<std::mutex> lock(endMutex);
	return endCondition.wait_for(lock, SliceWait, done);
}

uint32_t RenderScene::WaitForWake(uint32_t lastWake, std::chrono::microseconds spin) const
{
	if (spinBeforeSleep.load(std::memory_order_relaxed))
	{
		SpinUntil([&] { return wakeCount.load(std::memory_order_acquire) != lastWake; }, spin);
	}
	uint32_t now = wakeCount.load(std::memory_order_acquire);
	while (now == lastWake)
	{
		wakeCount.wait(lastWake, std::memory_order_acquire);
		now = wakeCount.load(std::memory_order_acquire);
	}
	return now;
}

void RenderScene::RunSlice(RenderThread* thread)
{
	try
	{
		RenderThreadSlice(thread);
	}
	catch (...)
	{
		std::lock_guard<std::mutex> lock(endMutex);
		if (sliceError == nullptr)
		{
			sliceError = std::current_exception();
		}
	}
}

void RenderScene::WorkerMain(RenderThread* thread, uint32_t lastWake)
{
	// The time from this worker's last finish to the next frame's start,
	// averaged over the recent frames: twice that is spun before sleeping.
	std::chrono::microseconds spin = ShortestWorkerSpin;
	double averageGap = 0;
	auto finished = SpinClock::now();
	for (;;)
	{
		lastWake = WaitForWake(lastWake, spin);
		if (shutdown.load(std::memory_order_acquire))
		{
			return;
		}
		// Up to the frame's start, not to this worker's wake-up: a sleeping
		// worker's wake-up latency is no part of the gap to bridge.
		const SpinClock::time_point started{SpinClock::duration(wakeTime.load(std::memory_order_relaxed))};
		const double gap = std::max(0.0, std::chrono::duration<double, std::micro>(started - finished).count());
		averageGap = averageGap * 0.75 + gap * 0.25;
		spin = averageGap * 2 <= double(LongestWorkerSpin.count())
			? std::max(ShortestWorkerSpin, std::chrono::microseconds(int64_t(averageGap * 2)))
			: ShortestWorkerSpin;
		// Read before this worker counts itself finished: after that the
		// main thread may already set up the next frame.
		const size_t workers = frameWorkers;
		RunSlice(thread);
		finished = SpinClock::now();
		if (finishedWorkers.fetch_add(1, std::memory_order_acq_rel) + 1 == workers)
		{
			// Taken once, so that a main thread between its check and its
			// sleep cannot miss the notification.
			{
				std::lock_guard<std::mutex> lock(endMutex);
			}
			endCondition.notify_one();
		}
	}
}

void RenderScene::StartThreads(size_t count)
{
	while (threads.size() < count)
	{
		auto thread = std::make_unique<RenderThread>(this, false);
		RenderThread* record = thread.get();
		try
		{
			const uint32_t wake = wakeCount.load(std::memory_order_relaxed);
			record->osThread = std::thread([this, record, wake] { WorkerMain(record, wake); });
		}
		catch (const std::system_error&)
		{
			I_Error("thread constructor failed");
		}
		threads.push_back(std::move(thread));
	}
}

void RenderScene::StopThreads()
{
	if (threads.size() > 1)
	{
		shutdown.store(true, std::memory_order_relaxed);
		wakeCount.fetch_add(1, std::memory_order_release);
		wakeCount.notify_all();
	}
	while (threads.size() > 1)
	{
		if (threads.back()->osThread.joinable())
		{
			threads.back()->osThread.join();
		}
		threads.pop_back();
	}
	shutdown.store(false, std::memory_order_relaxed);
}

void RenderScene::RenderThreadSlice(RenderThread* thread)
{
	thread->frameMemory->Clear();
	thread->clip3D->Cleanup();
	thread->clip3D->ResetClip();
	thread->portal->CopyStackedViewParameters();
	thread->clipSegments->Clear(0, int16_t(ViewWidth));
	thread->drawSegments->Clear();
	thread->planeList->Clear();
	thread->translucentPass->Clear();
	thread->opaquePass->ClearClip();
	thread->opaquePass->ResetUnderwater();
	thread->portal->SetMainPortal();

	// Columns outside the thread's slice count as solid: nothing is drawn
	// there.
	VisibleSegmentRenderer visitor;
	if (thread->sliceStart >= 1)
		thread->clipSegments->Clip(0, thread->sliceStart, true, &visitor);
	if (thread->sliceEnd < ViewWidth)
		thread->clipSegments->Clip(thread->sliceEnd, ViewWidth, true, &visitor);

	// Only the main thread's object times its part of the frame.
	if (thread->mainThread) WallCycles.Clock();
	thread->opaquePass->RenderScene(thread->viewport->viewpoint.Level);
	if (thread->mainThread) WallCycles.Unclock();
	thread->clip3D->ResetClip();

	if (viewactive)
	{
		if (thread->mainThread) PlaneCycles.Clock();
		thread->planeList->Render();
		if (thread->mainThread) PlaneCycles.Unclock();
		thread->portal->RenderPlanePortals();
		thread->portal->RenderLinePortals();
		thread->translucentPass->Render();
	}
}

}
