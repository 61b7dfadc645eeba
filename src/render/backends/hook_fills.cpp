// The frame buffers the video driver may make, chosen here for the whole
// program, and the setting that picks one: with vid_preferbackend 1 the
// driver makes a Vulkan window and device first and falls back to OpenGL
// when Vulkan cannot start (the driver prints why); with 0 it opens OpenGL at
// once. And the software renderer's entry into the scene: the renderer
// object R_Init makes and the scene drawer of the software-rendered frames.

#include "render/backends/hook_fills.h"

#include "console/cvars.h"
#include "console/printf.h"
#include "platform/sdl_video.h"
#include "render/opengl/frame_buffer.h"
#include "render/scene/software_entry.h"
#include "render/software/scene_drawer.h"
#include "render/software/software_renderer.h"
#include "render/vulkan/vulkan_device.h"

CUSTOM_CVAR(Int, vid_preferbackend, 1, Archived | GlobalSection | NoInitialCallback)
{
	Printf(self == 1 ? "Selecting Vulkan backend...\n" : "Selecting OpenGL backend...\n");
	Printf("Changing the video backend requires a restart for Velmor.\n");
}

void InstallBackendHooks()
{
	Priv::CreateOpenGLFrameBuffer = [](bool fullscreen) -> DFrameBuffer* {
		return new OpenGLRenderer::OpenGLFrameBuffer(nullptr, fullscreen);
	};
	Priv::CreateVulkanFrameBuffer = CreateVulkanFrameBuffer;
	Priv::VulkanPreferred = [] { return vid_preferbackend == 1; };
	SoftwareRendererMakers.CreateRenderer = []() -> FRenderer* { return CreateSWRenderer(); };
	SoftwareRendererMakers.CreateSceneDrawer = []() -> ISceneDrawer* { return new SWSceneDrawer(); };
}
