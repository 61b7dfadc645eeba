#pragma once
// One render thread of the software renderer: its private copy of the
// per-view state and its scratch memory. The scene draws one slice of the
// view's columns on each; the main thread's object is also the one the
// front end copies the shared view into.

#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "render/software/light_visibility.h"
#include "render/software/render_memory.h"
#include "render/software/viewport.h"

namespace swrenderer
{

class RenderScene;
class SWPixelFormatDrawers;

// Serialises texture pixel preparation between the render threads.
extern std::mutex loadmutex;

class RenderThread
{
public:
	RenderThread(RenderScene* scene, bool mainThread);
	~RenderThread();
	RenderThread(const RenderThread&) = delete;
	RenderThread& operator=(const RenderThread&) = delete;

	RenderScene* scene;
	// The columns [sliceStart, sliceEnd) this thread draws.
	int32_t sliceStart = 0;
	int32_t sliceEnd = MaxViewWidth;
	bool mainThread;

	std::unique_ptr<RenderMemory> frameMemory;
	std::unique_ptr<RenderViewport> viewport;
	std::unique_ptr<LightVisibility> light;

	// The drawer set for the pixel format of the viewport's render target.
	SWPixelFormatDrawers* Drawers(const RenderViewport* target) const;

	std::unique_ptr<SWPixelFormatDrawers> palDrawers;
	std::unique_ptr<SWPixelFormatDrawers> truecolorDrawers;

	// The worker that draws this slice; none for the main thread's object.
	std::thread osThread;
};

}
