#pragma once
// The render device the Vulkan benchmarks share: one window and one device
// for the program, made on first use and never freed (the process ends
// with the benchmarks). Null without an X server or a Vulkan driver.

#include <SDL.h>

#include "console/cvars.h"
#include "draw2d/frame_buffer.h"
#include "draw2d/video.h"
#include "render/vulkan/vulkan_device.h"
#include "render/vulkan/wrapper/errors.h"

inline VulkanRenderDevice* Device()
{
	static VulkanRenderDevice* device = [] {
		VulkanRenderDevice* made = nullptr;
		if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
			return made;
		vid_fullscreen = false;
		vid_maxfps = 0;
		Priv::CreateWindow(Priv::VulkanWindowFlag);
		if (Priv::window == nullptr)
			return made;
		SDL_SetWindowSize(Priv::window, 1920, 1080);
		try
		{
			made = static_cast<VulkanRenderDevice*>(CreateVulkanFrameBuffer(false));
			activeFrameBuffer = made;
			made->InitializeState();
		}
		catch (const CVulkanError&)
		{
			made = nullptr;
		}
		return made;
	}();
	return device;
}
