#include "render/software/render_thread.h"

namespace swrenderer
{

std::mutex loadmutex;

RenderThread::RenderThread(RenderScene* scene, bool mainThread)
	: scene(scene), mainThread(mainThread), frameMemory(std::make_unique<RenderMemory>()),
	  viewport(std::make_unique<RenderViewport>()), light(std::make_unique<LightVisibility>())
{
}

RenderThread::~RenderThread() = default;

}
