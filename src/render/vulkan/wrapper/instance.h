#pragma once
// The bottom of the Vulkan object library: the VkInstance with its API
// version, extensions and, on request, the validation layer with a debug
// messenger, and the physical devices with everything the device choice
// ranks them by.

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <volk.h>

#include "render/vulkan/wrapper/errors.h"

// The layered-driver extension is newer than the system's Vulkan headers;
// its record is declared here as the extension defines it.
#ifndef VK_MSFT_layered_driver
#define VK_MSFT_layered_driver 1
#define VK_MSFT_LAYERED_DRIVER_EXTENSION_NAME "VK_MSFT_layered_driver"
constexpr VkStructureType VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_LAYERED_DRIVER_PROPERTIES_MSFT = VkStructureType(1000530000);
enum VkLayeredDriverUnderlyingApiMSFT
{
	VK_LAYERED_DRIVER_UNDERLYING_API_NONE_MSFT = 0,
	VK_LAYERED_DRIVER_UNDERLYING_API_D3D12_MSFT = 1,
	VK_LAYERED_DRIVER_UNDERLYING_API_MAX_ENUM_MSFT = 0x7FFFFFFF
};
struct VkPhysicalDeviceLayeredDriverPropertiesMSFT
{
	VkStructureType sType;
	void* pNext;
	VkLayeredDriverUnderlyingApiMSFT underlyingAPI;
};
#endif

// The properties the library reads of a physical device. Every extension
// record carries its structure type from construction on; its pNext is null
// except during a query.
struct VulkanDevicePropertySet
{
	VulkanDevicePropertySet()
	{
		AccelerationStructure.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_ACCELERATION_STRUCTURE_PROPERTIES_KHR;
		DescriptorIndexing.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_DESCRIPTOR_INDEXING_PROPERTIES;
		LayeredDriver.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_LAYERED_DRIVER_PROPERTIES_MSFT;
	}

	VkPhysicalDeviceProperties Core = {};
	VkPhysicalDeviceMemoryProperties Memory = {};
	VkPhysicalDeviceAccelerationStructurePropertiesKHR AccelerationStructure = {};
	VkPhysicalDeviceDescriptorIndexingProperties DescriptorIndexing = {};
	VkPhysicalDeviceLayeredDriverPropertiesMSFT LayeredDriver = {};
};

// The features of a physical device, and the set to enable on a logical
// device; every flag false by default.
struct VulkanDeviceFeatureSet
{
	VulkanDeviceFeatureSet()
	{
		BufferDeviceAddress.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_BUFFER_DEVICE_ADDRESS_FEATURES;
		AccelerationStructure.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_ACCELERATION_STRUCTURE_FEATURES_KHR;
		RayQuery.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_RAY_QUERY_FEATURES_KHR;
		DescriptorIndexing.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_DESCRIPTOR_INDEXING_FEATURES;
	}

	VkPhysicalDeviceFeatures Core = {};
	VkPhysicalDeviceBufferDeviceAddressFeatures BufferDeviceAddress = {};
	VkPhysicalDeviceAccelerationStructureFeaturesKHR AccelerationStructure = {};
	VkPhysicalDeviceRayQueryFeaturesKHR RayQuery = {};
	VkPhysicalDeviceDescriptorIndexingFeatures DescriptorIndexing = {};
};

// One physical device as the instance enumerated it.
struct VulkanPhysicalDeviceInfo
{
	VkPhysicalDevice Device = VK_NULL_HANDLE;
	std::vector<VkExtensionProperties> Extensions;
	// The index is the queue family index.
	std::vector<VkQueueFamilyProperties> QueueFamilies;
	VulkanDevicePropertySet Properties;
	VulkanDeviceFeatureSet Features;
};

class VulkanInstance
{
public:
	// Creates the instance with the first API version that works; throws
	// CVulkanError after releasing what it made.
	VulkanInstance(std::vector<uint32_t> apiVersions, std::set<std::string> requiredExtensions,
		std::set<std::string> optionalExtensions, bool wantDebugLayer);
	~VulkanInstance();
	VulkanInstance(const VulkanInstance&) = delete;
	VulkanInstance& operator=(const VulkanInstance&) = delete;

	std::vector<uint32_t> ApiVersions;
	std::set<std::string> RequiredExtensions;
	std::set<std::string> OptionalExtensions;

	std::vector<VkLayerProperties> AvailableLayers;
	std::vector<VkExtensionProperties> AvailableExtensions;

	std::set<std::string> EnabledLayers;
	std::set<std::string> EnabledExtensions;

	std::vector<VulkanPhysicalDeviceInfo> PhysicalDevices;

	uint32_t ApiVersion = 0;
	VkInstance Instance = VK_NULL_HANDLE;

	bool DebugLayerActive = false;
	bool DebugLayerRequested = false;
	VkDebugUtilsMessengerEXT DebugMessenger = VK_NULL_HANDLE;

	static std::vector<VkLayerProperties> GetAvailableLayers();
	static std::vector<VkExtensionProperties> GetExtensions();
	static std::vector<VulkanPhysicalDeviceInfo> GetPhysicalDevices(VkInstance instance, uint32_t apiVersion);

	// The debug messenger's callback: prints each distinct message once, at
	// most 20 in the process; a validation message of three " | " pieces is
	// cut to the third, without the quoted rule, with the names of the
	// objects it is about.
	static VkBool32 VKAPI_PTR DebugCallback(VkDebugUtilsMessageSeverityFlagBitsEXT messageSeverity,
		VkDebugUtilsMessageTypeFlagsEXT messageType, const VkDebugUtilsMessengerCallbackDataEXT* callbackData,
		void* userData);

	// Every occurrence of the separator ends a piece, empty ones included;
	// the rest is the last piece.
	static std::vector<std::string> SplitString(const std::string& s, const std::string& separator);

	// The steps of the construction.
	void InitVolk();
	void CreateInstance();
	void ReleaseResources();

private:
	// Whether what the optional extension extends is enabled.
	bool DependenciesEnabled(const char* extension) const;
};

class VulkanInstanceBuilder
{
public:
	VulkanInstanceBuilder();

	VulkanInstanceBuilder& ApiVersionsToTry(const std::vector<uint32_t>& versions);
	VulkanInstanceBuilder& RequireExtension(const std::string& extensionName);
	// Adds the surface extensions of the device's platform; the other
	// platforms take the window system's list with RequireExtension.
	VulkanInstanceBuilder& RequireSurfaceExtensions(bool enable = true);
	VulkanInstanceBuilder& OptionalExtension(const std::string& extensionName);
	VulkanInstanceBuilder& DebugLayer(bool enable = true);

	// A new instance from copies of the settings; the builder stays usable.
	std::shared_ptr<VulkanInstance> Create();

private:
	std::vector<uint32_t> ApiVersions;
	std::set<std::string> RequiredExtensions;
	std::set<std::string> OptionalExtensions;
	bool DebugLayerRequested = false;
};
