#pragma once
// One render thread of the software renderer: its private copy of the
// per-view state and its scratch memory. The scene draws one slice of the
// view's columns on each; the main thread's object is also the one the
// front end copies the shared view into.

#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "render/software/light_visibility.h"
#include "render/software/render_memory.h"
#include "render/software/viewport.h"
#include "utility/palette_entry.h"

class FSoftwareTexture;
struct subsector_t;

namespace swrenderer
{

class RenderScene;
class SWPixelFormatDrawers;
class RenderOpaquePass;
class RenderTranslucentPass;
class VisibleSpriteList;
class RenderPlayerSprites;
class RenderPortal;
class Clip3DFloors;
class VisiblePlaneList;
class DrawSegmentList;
class RenderClipSegment;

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
	std::unique_ptr<RenderOpaquePass> opaquePass;
	std::unique_ptr<RenderTranslucentPass> translucentPass;
	std::unique_ptr<VisibleSpriteList> spriteList;
	std::unique_ptr<RenderPortal> portal;
	std::unique_ptr<Clip3DFloors> clip3D;
	std::unique_ptr<RenderPlayerSprites> playerSprites;
	std::unique_ptr<VisiblePlaneList> planeList;
	std::unique_ptr<DrawSegmentList> drawSegments;
	std::unique_ptr<RenderClipSegment> clipSegments;
	std::unique_ptr<RenderViewport> viewport;
	std::unique_ptr<LightVisibility> light;

	// The clip rows of the sprite being drawn, per screen column.
	int16_t spriteClipBottom[MaxViewWidth];
	int16_t spriteClipTop[MaxViewWidth];

	// The top and bottom cap colours of a sky texture, made under the
	// texture-load lock.
	std::pair<PalEntry, PalEntry> GetSkyCapColor(FSoftwareTexture* tex);
	// Builds the subsector's polyobject mini-BSP, one thread at a time.
	void PreparePolyObject(subsector_t* sub);

	// The drawer set for the pixel format of the viewport's render target.
	SWPixelFormatDrawers* Drawers(const RenderViewport* target) const;

	std::unique_ptr<SWPixelFormatDrawers> palDrawers;
	std::unique_ptr<SWPixelFormatDrawers> truecolorDrawers;

	// The worker that draws this slice; none for the main thread's object.
	std::thread osThread;
};

}
