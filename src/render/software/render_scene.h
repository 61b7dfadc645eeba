#pragma once
// One 3D view of a level drawn on the CPU into a canvas, spread over render
// threads: thread i of n draws the columns [viewWidth × i / n,
// viewWidth × (i + 1) / n) with its own copy of the per-view state. The
// calling thread draws slice 0 itself; the others are long-lived workers
// woken once per frame. The software renderer's front end owns the scene.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <vector>

#include "console/cvars.h"
#include "render/software/viewport.h"
#include "utility/cycle_timer.h"

class AActor;
class DCanvas;
struct player_t;

namespace swrenderer
{

class RenderThread;

// The tallest view in rows (the widest is MaxViewWidth): the per-row arrays
// of the renderer have this many entries.
constexpr int MaxSceneHeight = 5000;
// The most render threads a frame may ask for.
constexpr int MaxRenderThreads = 64;

// Time of the current view's walls, planes and masked parts; reset by each
// view, touched by the main thread only.
extern cycle_t WallCycles;
extern cycle_t PlaneCycles;
extern cycle_t MaskedCycles;

// Squared distances beyond which the opaque pass draws lines without
// texture (far-clip lines) and leaves sprites out, and the one for models;
// 1e16 (no limit) unless r_line_distance_cull, r_sprite_distance_cull or
// r_model_distance_cull is above 0.
extern double LineCullDistanceSquared;
extern double SpriteCullDistanceSquared;
extern double ModelCullDistanceSquared;
// The squared cull distance of a setting: squared in single precision when
// above 0, else 1e16.
double CullDistanceSquared(float setting);

class RenderScene
{
public:
	RenderScene();
	virtual ~RenderScene();
	RenderScene(const RenderScene&) = delete;
	RenderScene& operator=(const RenderScene&) = delete;

	// The player's view into target; then the finished canvas is copied into
	// the video buffer (rows bufferPitch pixels apart) unless that is the
	// canvas's own memory.
	void RenderView(player_t* player, DCanvas* target, void* videoBuffer, int bufferPitch);
	// The viewer's view into width × height of another canvas (camera
	// textures, savegame pictures), at x, y.
	void RenderViewToCanvas(AActor* viewer, DCanvas* canvas, int x, int y, int width, int height,
		bool dontMapLines = false);

	// With r_clearbuffer or r_debug_draw set, fills the canvas with the clear
	// colour (its palette colour in a 32-bit canvas).
	void ClearTarget(DCanvas* target) const;
	// Copies the finished canvas into the video buffer, every row, on the
	// calling thread, unless that buffer is the canvas's own memory; false
	// when nothing was copied.
	bool CopyToVideoBuffer(DCanvas* target, void* videoBuffer, int bufferPitch);

	// Draws the view's slices on every render thread and waits for them. A
	// slice's error is kept; once every slice finished, the first one is
	// thrown on the calling thread and the workers stay ready for the next
	// frame.
	void RenderThreadSlices();

	// The weapon layers of the main view's camera player, over the view.
	void RenderPSprites();

	void SetClearColor(int color) { clearColor = color; }
	int GetClearColor() const { return clearColor; }

	// Frees the main thread's 3D-floor bookkeeping (heights and clip
	// snapshots) when the renderer shuts down.
	void Deinit();

	RenderThread* MainThread() const { return threads[0].get(); }
	size_t ThreadCount() const { return threads.size(); }
	RenderThread* Thread(size_t index) const { return threads[index].get(); }
	// Frames drawn, mirrored into the software textures' update counter.
	int32_t RunId() const { return runId; }

	// The render threads a frame asks for: 1 when either setting is 0,
	// 1..64 otherwise, where 1 means one per processor this process may run
	// on and a negative count one.
	static int WantedThreadCount(int sceneSetting, int drawerSetting, int processorCount);

	// While set, the lines drawn are not marked as seen on the automap.
	bool dontMapLines = false;
	// Serialises the building of polyobject mini-BSPs between render threads.
	std::mutex polyObjectMutex;

protected:
	// One slice of the view on the given thread object; runs on that
	// thread.
	virtual void RenderThreadSlice(RenderThread* thread);

private:
	void RenderActorView(AActor* viewer, bool renderPlayerSprites, bool dontMapLines);
	void StartThreads(size_t count);
	void StopThreads();
	void WorkerMain(RenderThread* thread, uint32_t lastWake);
	// The slice with its error kept instead of leaving the thread.
	void RunSlice(RenderThread* thread);
	// Until the wake count differs from lastWake: up to spin on the
	// processor while spinning is allowed, then asleep. Returns the new
	// count.
	uint32_t WaitForWake(uint32_t lastWake, std::chrono::microseconds spin) const;
	// Until every worker finished its slice of this frame, at most the
	// 5-second wait; false when they did not.
	bool WaitForWorkers(size_t workers);

	int32_t clearColor = 0;
	std::vector<std::unique_ptr<RenderThread>> threads;

	// Raised once per frame to start the workers, and once to stop them;
	// they wait on it without a lock, so that all wake at the same time
	// instead of taking a mutex one after another.
	std::atomic<uint32_t> wakeCount{0};
	std::atomic<bool> shutdown{false};
	// Whether waiting threads spin before they sleep: only while every
	// render thread has a processor of its own, where a spin costs no other
	// render thread its time. Frames drawn back to back then start and end
	// without the latency of a sleeping thread's wake-up, which on a busy
	// machine reaches a millisecond.
	std::atomic<bool> spinBeforeSleep{false};
	// When the main thread woke the workers for the current frame, in steady
	// clock ticks: a worker spins about twice the usual gap from its finish
	// to the next frame's start.
	std::atomic<int64_t> wakeTime{0};
	int32_t runId = 0;

	// The workers of this frame that finished their slices, and how many
	// there are; the last one to finish wakes a main thread that gave up
	// spinning.
	std::atomic<size_t> finishedWorkers{0};
	size_t frameWorkers = 0;
	std::mutex endMutex;
	std::condition_variable endCondition;
	// The first error a slice of the current frame raised.
	std::exception_ptr sliceError;
};

}

EXTERN_CVAR(Int, r_scene_multithreaded)
EXTERN_CVAR(Float, r_line_distance_cull)
EXTERN_CVAR(Float, r_sprite_distance_cull)
EXTERN_CVAR(Float, r_model_distance_cull)
