#pragma once
// The window's surface. The window layer makes the VkSurfaceKHR; this owns
// it and keeps the instance alive beneath it.

#include <memory>

#include "render/vulkan/wrapper/instance.h"

class VulkanSurface
{
public:
	VulkanSurface(std::shared_ptr<VulkanInstance> instance, VkSurfaceKHR surface);
	~VulkanSurface();
	VulkanSurface(const VulkanSurface&) = delete;
	VulkanSurface& operator=(const VulkanSurface&) = delete;

	std::shared_ptr<VulkanInstance> Instance;
	VkSurfaceKHR Surface = VK_NULL_HANDLE;
};
