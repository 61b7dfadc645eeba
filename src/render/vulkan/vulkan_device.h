#pragma once
// The Vulkan backend's start: the render device is the frame buffer of a
// Vulkan window. It chooses the GPU and makes the logical device through
// the object library (render/vulkan/wrapper); every failure is a
// CVulkanError, on which the window layer falls back to OpenGL.

#include <memory>
#include <vector>

#include "platform/sdl_video.h"
#include "render/vulkan/wrapper/device.h"
#include "render/vulkan/wrapper/surface.h"

class VulkanRenderDevice : public SystemBaseFrameBuffer
{
public:
	// Chooses the device that vk_device names among the ranked ones that
	// can draw and present to the surface, and makes its logical device.
	VulkanRenderDevice(void* hMonitor, bool fullscreen, std::shared_ptr<VulkanSurface> surface);

	// The managers come with the rest of the backend.
	void InitializeState() override {}

	VulkanDevice* GetDevice() const { return mDevice.get(); }

private:
	std::shared_ptr<VulkanDevice> mDevice;
};

// The devices the last render device could use, best first: the index is
// the value of vk_device that selects one.
extern std::vector<VulkanCompatibleDevice> CompatibleDeviceList;

// Makes the render device on a surface; a test puts a failing maker here to
// see the video driver fall back to OpenGL.
extern DFrameBuffer* (*CreateVulkanDevice)(bool fullscreen, std::shared_ptr<VulkanSurface> surface);
// Brings Vulkan up on the window: instance with the platform's extensions,
// surface and render device. Throws CVulkanError on the first step that fails.
DFrameBuffer* CreateVulkanFrameBuffer(bool fullscreen);
