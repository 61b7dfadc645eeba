// Frames of the OpenGL frame buffer on llvmpipe: BeginFrame, a clear of the
// pipeline texture and Update (2D layer, present pass, pipelined swap), 300
// a run at 640 x 400 and at 1280 x 720 with gl_pipeline_depth 1. Target:
// no fence wait of the pipelined swap runs into its time-out; the time per
// frame is reported.

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "console/cvars.h"
#include "draw2d/drawer2d.h"
#include "draw2d/frame_buffer.h"
#include "filesystem/filesystem.h"
#include "platform/sdl_video.h"
#include "render/opengl/frame_buffer.h"
#include "render/opengl/render_buffers.h"
#include "render/opengl/renderer.h"
#include "opengl_device.h"
#include "draw2d/video.h"

using namespace OpenGLRenderer;

namespace
{

int timeouts = 0;
PFNGLCLIENTWAITSYNCPROC realClientWaitSync;

GLenum APIENTRY CountTimeouts(GLsync sync, GLbitfield flags, GLuint64 timeout)
{
	const GLenum result = realClientWaitSync(sync, flags, timeout);
	if (result == GL_TIMEOUT_EXPIRED)
	{
		timeouts++;
	}
	return result;
}

// The device with its programs built and a 2D drawer of its own.
struct Device : benchgl::Device
{
	Device() : benchgl::Device("velmor-frame-bench")
	{
		while (!frameBuffer->CompileNextShader())
		{
		}
		previousDrawer = drawer2D;
		drawer2D = &drawer;
	}
	~Device() { drawer2D = previousDrawer; }
	F2DDrawer drawer;
	F2DDrawer* previousDrawer = nullptr;
};

void BM_FrameBeginClearUpdate(benchmark::State& state)
{
	gl_pipeline_depth = 1;
	std::unique_ptr<Device> device;
	try
	{
		device = std::make_unique<Device>();
	}
	catch (...)
	{
		state.SkipWithError("no OpenGL frame buffer here");
		return;
	}
	OpenGLFrameBuffer& frameBuffer = *device->frameBuffer;
	SDL_SetWindowSize(Priv::window, int(state.range(0)), int(state.range(1)));
	frameBuffer.SetSize(frameBuffer.GetClientWidth(), frameBuffer.GetClientHeight());
	realClientWaitSync = glClientWaitSync;
	glClientWaitSync = &CountTimeouts;
	timeouts = 0;
	double seconds = 0;
	for (auto _ : state)
	{
		const auto start = std::chrono::steady_clock::now();
		for (int frame = 0; frame < 300; frame++)
		{
			frameBuffer.BeginFrame();
			device->drawer.SetSize(frameBuffer.GetWidth(), frameBuffer.GetHeight());
			glRenderer->mBuffers->BindCurrentFB();
			glClearColor(0.25f, 0.5f, 0.75f, 1.0f);
			glClear(GL_COLOR_BUFFER_BIT);
			frameBuffer.Update();
		}
		seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
	}
	glClientWaitSync = realClientWaitSync;
	state.counters["ms_per_frame"] = seconds * 1000.0 / (double(state.iterations()) * 300);
	state.counters["fence_timeouts"] = timeouts;
	state.counters["buffer_width"] = glRenderer->mBuffers->GetWidth();
	state.counters["buffer_height"] = glRenderer->mBuffers->GetHeight();
	gl_pipeline_depth = 0;
}
BENCHMARK(BM_FrameBeginClearUpdate)->Args({640, 400})->Args({1280, 720})->Iterations(1)->Unit(benchmark::kMillisecond);

}
