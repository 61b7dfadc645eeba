#include "render/vulkan/vulkan_device.h"

#include "console/cvars.h"
#include "utility/printf.h"

EXTERN_CVAR(Bool, vk_debug)

CUSTOM_CVAR(Int, vk_device, 0, Archived | GlobalSection | NoInitialCallback)
{
	Printf("This won't take effect until Velmor is restarted.\n");
}

std::vector<VulkanCompatibleDevice> CompatibleDeviceList;

namespace
{

// The device finds its GPU and makes its logical device, but nothing draws
// through it yet: handed to the game it would show a black window on every
// display with a Vulkan driver. So the backend is not offered to the video
// driver (Priv::CreateVulkanFrameBuffer stays empty), which opens OpenGL at
// once instead of making and dropping a Vulkan window and device at every
// start; where it is offered, the device is made, let go, and OpenGL
// follows.
DFrameBuffer* NewRenderDevice(bool fullscreen, std::shared_ptr<VulkanSurface> surface)
{
	VulkanRenderDevice device(nullptr, fullscreen, std::move(surface));
	VulkanError("the Vulkan renderer does not draw yet, OpenGL is used");
}

}

DFrameBuffer* (*CreateVulkanDevice)(bool fullscreen, std::shared_ptr<VulkanSurface> surface) = NewRenderDevice;

DFrameBuffer* CreateVulkanFrameBuffer(bool fullscreen)
{
	unsigned count = 64;
	const char* names[64];
	if (!I_GetVulkanPlatformExtensions(&count, names))
		VulkanError("I_GetVulkanPlatformExtensions failed");
	VulkanInstanceBuilder builder;
	builder.DebugLayer(vk_debug);
	for (unsigned i = 0; i < count; i++)
		builder.RequireExtension(names[i]);
	std::shared_ptr<VulkanInstance> instance = builder.Create();
	uint64_t handle = 0;
	if (!I_CreateVulkanSurface(instance->Instance, &handle))
		VulkanError("I_CreateVulkanSurface failed");
	return CreateVulkanDevice(fullscreen, std::make_shared<VulkanSurface>(instance, VkSurfaceKHR(handle)));
}

VulkanRenderDevice::VulkanRenderDevice(void* hMonitor, bool fullscreen, std::shared_ptr<VulkanSurface> surface)
	: SystemBaseFrameBuffer(hMonitor, fullscreen)
{
	VulkanDeviceBuilder builder;
	builder.OptionalRayQuery();
	builder.Surface(surface);
	builder.SelectDevice(vk_device);
	CompatibleDeviceList = builder.FindDevices(surface->Instance);
	mDevice = builder.Create(surface->Instance);
}
