#pragma once
// The Vulkan backend's start: the instance, the window surface it draws to
// and the render device, which is the frame buffer of a Vulkan window. Every
// failure is a CVulkanError, on which the window layer falls back to OpenGL.

#include <memory>
#include <vector>

#include <vulkan/vulkan.h>

#include "platform/sdl_video.h"
#include "utility/engine_errors.h"

[[noreturn]] void VulkanError(const char* text);

class VulkanInstance
{
public:
	explicit VulkanInstance(VkInstance instance) : Instance(instance) {}
	~VulkanInstance();
	VulkanInstance(const VulkanInstance&) = delete;
	VulkanInstance& operator=(const VulkanInstance&) = delete;

	VkInstance Instance;
};

class VulkanInstanceBuilder
{
public:
	VulkanInstanceBuilder& DebugLayer(bool enable);
	VulkanInstanceBuilder& RequireExtension(const char* name);
	std::shared_ptr<VulkanInstance> Create();

private:
	bool WantDebugLayer = false;
	std::vector<const char*> Extensions;
};

class VulkanSurface
{
public:
	VulkanSurface(std::shared_ptr<VulkanInstance> instance, VkSurfaceKHR surface);
	~VulkanSurface();
	VulkanSurface(const VulkanSurface&) = delete;
	VulkanSurface& operator=(const VulkanSurface&) = delete;

	std::shared_ptr<VulkanInstance> Instance;
	VkSurfaceKHR Surface;
};

// The frame buffer of a Vulkan window: a physical device that can present
// to the surface, with one queue family that draws and presents.
class VulkanRenderDevice : public SystemBaseFrameBuffer
{
public:
	VulkanRenderDevice(void* hMonitor, bool fullscreen, std::shared_ptr<VulkanSurface> surface);

	// The logical device, queues and managers come with the rest of the
	// backend; the physical device is chosen by the constructor.
	void InitializeState() override {}

	VkPhysicalDevice GetPhysicalDevice() const { return PhysicalDevice; }
	uint32_t GetQueueFamily() const { return QueueFamily; }

private:
	std::shared_ptr<VulkanSurface> Surface;
	VkPhysicalDevice PhysicalDevice = VK_NULL_HANDLE;
	uint32_t QueueFamily = 0;
};

// Makes the render device on a surface; a test puts a failing maker here to
// see the video driver fall back to OpenGL.
extern DFrameBuffer* (*CreateVulkanDevice)(bool fullscreen, std::shared_ptr<VulkanSurface> surface);
// Brings Vulkan up on the window: instance with the platform's extensions,
// surface and render device. Throws CVulkanError on the first step that fails.
DFrameBuffer* CreateVulkanFrameBuffer(bool fullscreen);
