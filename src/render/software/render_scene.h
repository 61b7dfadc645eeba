#pragma once
// One 3D view of a level drawn on the CPU into a canvas. The main thread
// object draws the whole view as one slice.

#include <cstdint>
#include <memory>
#include <mutex>

#include <vector>

class AActor;
class DCanvas;

namespace swrenderer
{

class RenderThread;

class RenderScene
{
public:
	RenderScene();
	~RenderScene();
	RenderScene(const RenderScene&) = delete;
	RenderScene& operator=(const RenderScene&) = delete;

	// Draws the view of viewer into the canvas's area of width × height at
	// (x, y); the view globals, the main viewpoint and window are put back
	// afterwards.
	void RenderViewToCanvas(AActor* viewer, DCanvas* canvas, int x, int y, int width, int height,
		bool dontmaplines = false);
	void RenderActorView(AActor* actor, bool renderPlayerSprites, bool dontmaplines = false);
	void RenderThreadSlices();
	void RenderThreadSlice(RenderThread* thread);

	RenderThread* MainThread() { return threads[0].get(); }
	void SetClearColor(int color) { clearColor = color; }

	bool dontMapLines = false;
	int32_t clearColor = 0;
	std::vector<std::unique_ptr<RenderThread>> threads;
	// Serialises the building of polyobject mini-BSPs between render threads.
	std::mutex polyObjectMutex;
};

}
