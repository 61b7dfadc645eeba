#pragma once
// The GPU choice and the logical device. The builder keeps the physical
// devices that have the required extensions, a graphics queue and (with a
// surface) a queue that presents to it, ranks them (discrete before
// integrated before virtual before CPU, native drivers before layered ones,
// then by pipeline-cache UUID) and makes the device of the chosen one.
// Every other object of the library is made on a VulkanDevice.

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "render/vulkan/wrapper/instance.h"
#include "render/vulkan/wrapper/memory_allocator.h"

class VulkanSurface;

// A physical device that passed the filter, with what to enable on it.
struct VulkanCompatibleDevice
{
	// Points into the instance's PhysicalDevices; valid while it lives.
	VulkanPhysicalDeviceInfo* Device = nullptr;

	int GraphicsFamily = -1;
	// -1 also when there is no surface.
	int PresentFamily = -1;
	bool GraphicsTimeQueries = false;

	std::set<std::string> EnabledExtensions;
	VulkanDeviceFeatureSet EnabledFeatures;
};

class VulkanDevice
{
public:
	// Throws CVulkanError after releasing what it made.
	VulkanDevice(std::shared_ptr<VulkanInstance> instance, std::shared_ptr<VulkanSurface> surface,
		const VulkanCompatibleDevice& selectedDevice);
	~VulkanDevice();
	VulkanDevice(const VulkanDevice&) = delete;
	VulkanDevice& operator=(const VulkanDevice&) = delete;

	std::set<std::string> EnabledExtensions;
	VulkanDeviceFeatureSet EnabledFeatures;

	VulkanPhysicalDeviceInfo PhysicalDevice;

	std::shared_ptr<VulkanInstance> Instance;
	std::shared_ptr<VulkanSurface> Surface;

	VkDevice Device = VK_NULL_HANDLE;
	VmaAllocator Allocator = nullptr;

	VkQueue GraphicsQueue = VK_NULL_HANDLE;
	VkQueue PresentQueue = VK_NULL_HANDLE;

	int GraphicsFamily = -1;
	int PresentFamily = -1;
	bool GraphicsTimeQueries = false;

	// Objects are named for the validation layer's messages, so only while
	// the instance's debug messenger listens.
	bool DebugNamesEnabled = false;

	// Enabled on this device or on its instance.
	bool SupportsExtension(const char* ext) const;

	void SetObjectName(const char* name, uint64_t handle, VkObjectType type);

	void CreateDevice();
	void CreateAllocator();
	void ReleaseResources();
};

class VulkanDeviceBuilder
{
public:
	VulkanDeviceBuilder();

	VulkanDeviceBuilder& RequireExtension(const std::string& extensionName);
	VulkanDeviceBuilder& OptionalExtension(const std::string& extensionName);
	VulkanDeviceBuilder& OptionalRayQuery();
	VulkanDeviceBuilder& OptionalDescriptorIndexing();
	// A surface requires presenting to it (and the swap-chain extension).
	VulkanDeviceBuilder& Surface(std::shared_ptr<VulkanSurface> surface);
	// Out of range chooses the best device.
	VulkanDeviceBuilder& SelectDevice(int index);

	// The compatible devices, best first; empty when there is none.
	std::vector<VulkanCompatibleDevice> FindDevices(const std::shared_ptr<VulkanInstance>& instance);
	std::shared_ptr<VulkanDevice> Create(std::shared_ptr<VulkanInstance> instance);

private:
	std::set<std::string> RequiredExtensions;
	std::set<std::string> OptionalExtensions;
	std::shared_ptr<VulkanSurface> PresentSurface;
	int DeviceIndex = 0;
};
