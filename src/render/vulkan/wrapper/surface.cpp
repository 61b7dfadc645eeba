#include "render/vulkan/wrapper/surface.h"

VulkanSurface::VulkanSurface(std::shared_ptr<VulkanInstance> instance, VkSurfaceKHR surface)
	: Instance(std::move(instance)), Surface(surface)
{
}

VulkanSurface::~VulkanSurface()
{
	if (Surface != VK_NULL_HANDLE)
		vkDestroySurfaceKHR(Instance->Instance, Surface, nullptr);
}
