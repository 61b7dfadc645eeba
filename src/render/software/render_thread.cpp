#include "render/software/render_thread.h"

#include "render/software/palette_drawers.h"
#include "render/software/truecolor_drawers.h"

namespace swrenderer
{

std::mutex loadmutex;

RenderThread::RenderThread(RenderScene* scene, bool mainThread)
	: scene(scene), mainThread(mainThread), frameMemory(std::make_unique<RenderMemory>()),
	  viewport(std::make_unique<RenderViewport>()), light(std::make_unique<LightVisibility>()),
	  palDrawers(std::make_unique<SWPalDrawers>(this)),
	  truecolorDrawers(std::make_unique<SWTruecolorDrawers>(this))
{
}

SWPixelFormatDrawers* RenderThread::Drawers(const RenderViewport* target) const
{
	return target != nullptr && target->RenderTargetIsBgra() ? truecolorDrawers.get() : palDrawers.get();
}

RenderThread::~RenderThread() = default;

}
