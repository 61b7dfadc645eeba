#include "render/vulkan/wrapper/device.h"

#include <algorithm>
#include <cstring>

#include "render/vulkan/wrapper/surface.h"

namespace
{

int DeviceTypeRank(VkPhysicalDeviceType type)
{
	switch (type)
	{
	case VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU: return 0;
	case VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU: return 1;
	case VK_PHYSICAL_DEVICE_TYPE_VIRTUAL_GPU: return 2;
	case VK_PHYSICAL_DEVICE_TYPE_CPU: return 3;
	case VK_PHYSICAL_DEVICE_TYPE_OTHER: return 4;
	default: return int(type);
	}
}

bool RanksBefore(const VulkanCompatibleDevice& a, const VulkanCompatibleDevice& b)
{
	const VulkanDevicePropertySet& first = a.Device->Properties;
	const VulkanDevicePropertySet& second = b.Device->Properties;
	const int firstType = DeviceTypeRank(first.Core.deviceType);
	const int secondType = DeviceTypeRank(second.Core.deviceType);
	if (firstType != secondType)
		return firstType < secondType;
	// A driver layered over another API (Direct3D 12, say) comes after a
	// native one of the same kind.
	const int firstLayer = int(first.LayeredDriver.underlyingAPI);
	const int secondLayer = int(second.LayeredDriver.underlyingAPI);
	if (firstLayer != secondLayer)
		return firstLayer < secondLayer;
	// Only so that the order does not follow the order of enumeration.
	return memcmp(first.Core.pipelineCacheUUID, second.Core.pipelineCacheUUID, VK_UUID_SIZE) < 0;
}

template<typename Record>
void ChainFeatures(const void**& next, Record& record)
{
	*next = &record;
	next = const_cast<const void**>(&record.pNext);
}

}

VulkanDeviceBuilder::VulkanDeviceBuilder()
{
	OptionalExtension(VK_KHR_DEDICATED_ALLOCATION_EXTENSION_NAME);
	OptionalExtension(VK_KHR_GET_MEMORY_REQUIREMENTS_2_EXTENSION_NAME);
}

VulkanDeviceBuilder& VulkanDeviceBuilder::RequireExtension(const std::string& extensionName)
{
	RequiredExtensions.insert(extensionName);
	return *this;
}

VulkanDeviceBuilder& VulkanDeviceBuilder::OptionalExtension(const std::string& extensionName)
{
	OptionalExtensions.insert(extensionName);
	return *this;
}

VulkanDeviceBuilder& VulkanDeviceBuilder::OptionalRayQuery()
{
	OptionalExtension(VK_KHR_BUFFER_DEVICE_ADDRESS_EXTENSION_NAME);
	OptionalExtension(VK_KHR_ACCELERATION_STRUCTURE_EXTENSION_NAME);
	OptionalExtension(VK_KHR_DEFERRED_HOST_OPERATIONS_EXTENSION_NAME);
	OptionalExtension(VK_KHR_RAY_QUERY_EXTENSION_NAME);
	return *this;
}

VulkanDeviceBuilder& VulkanDeviceBuilder::OptionalDescriptorIndexing()
{
	OptionalExtension(VK_EXT_DESCRIPTOR_INDEXING_EXTENSION_NAME);
	return *this;
}

VulkanDeviceBuilder& VulkanDeviceBuilder::Surface(std::shared_ptr<VulkanSurface> surface)
{
	if (surface)
		RequireExtension(VK_KHR_SWAPCHAIN_EXTENSION_NAME);
	PresentSurface = std::move(surface);
	return *this;
}

VulkanDeviceBuilder& VulkanDeviceBuilder::SelectDevice(int index)
{
	DeviceIndex = index;
	return *this;
}

std::vector<VulkanCompatibleDevice> VulkanDeviceBuilder::FindDevices(const std::shared_ptr<VulkanInstance>& instance)
{
	std::vector<VulkanCompatibleDevice> supportedDevices;

	for (VulkanPhysicalDeviceInfo& physicalDevice : instance->PhysicalDevices)
	{
		const auto listed = [&](const std::string& name) {
			return std::any_of(physicalDevice.Extensions.begin(), physicalDevice.Extensions.end(),
				[&](const VkExtensionProperties& extension) { return name == extension.extensionName; });
		};
		if (!std::all_of(RequiredExtensions.begin(), RequiredExtensions.end(), listed))
			continue;

		VulkanCompatibleDevice dev;
		dev.Device = &physicalDevice;
		dev.EnabledExtensions = RequiredExtensions;

		for (const VkExtensionProperties& extension : physicalDevice.Extensions)
		{
			if (OptionalExtensions.count(extension.extensionName) != 0)
				dev.EnabledExtensions.insert(extension.extensionName);
		}

		// Nothing is required: a device without a feature goes without it.
		const VulkanDeviceFeatureSet& deviceFeatures = physicalDevice.Features;
		VulkanDeviceFeatureSet& enabled = dev.EnabledFeatures;
		enabled.Core.independentBlend = deviceFeatures.Core.independentBlend;
		enabled.Core.multiDrawIndirect = deviceFeatures.Core.multiDrawIndirect;
		enabled.Core.depthClamp = deviceFeatures.Core.depthClamp;
		enabled.Core.samplerAnisotropy = deviceFeatures.Core.samplerAnisotropy;
		enabled.Core.fragmentStoresAndAtomics = deviceFeatures.Core.fragmentStoresAndAtomics;
		enabled.Core.shaderClipDistance = deviceFeatures.Core.shaderClipDistance;
		enabled.BufferDeviceAddress.bufferDeviceAddress = deviceFeatures.BufferDeviceAddress.bufferDeviceAddress;
		enabled.AccelerationStructure.accelerationStructure =
			deviceFeatures.AccelerationStructure.accelerationStructure;
		enabled.RayQuery.rayQuery = deviceFeatures.RayQuery.rayQuery;
		const VkPhysicalDeviceDescriptorIndexingFeatures& indexing = deviceFeatures.DescriptorIndexing;
		enabled.DescriptorIndexing.shaderSampledImageArrayNonUniformIndexing =
			indexing.shaderSampledImageArrayNonUniformIndexing;
		enabled.DescriptorIndexing.descriptorBindingSampledImageUpdateAfterBind =
			indexing.descriptorBindingSampledImageUpdateAfterBind;
		enabled.DescriptorIndexing.descriptorBindingPartiallyBound = indexing.descriptorBindingPartiallyBound;
		enabled.DescriptorIndexing.descriptorBindingVariableDescriptorCount =
			indexing.descriptorBindingVariableDescriptorCount;
		enabled.DescriptorIndexing.runtimeDescriptorArray = indexing.runtimeDescriptorArray;

		const int familyCount = int(physicalDevice.QueueFamilies.size());
		if (PresentSurface)
		{
			for (int i = 0; i < familyCount; i++)
			{
				VkBool32 presentSupport = VK_FALSE;
				const VkResult result = vkGetPhysicalDeviceSurfaceSupportKHR(
					physicalDevice.Device, uint32_t(i), PresentSurface->Surface, &presentSupport);
				if (result == VK_SUCCESS && physicalDevice.QueueFamilies[i].queueCount > 0 && presentSupport)
				{
					dev.PresentFamily = i;
					break;
				}
			}
		}

		for (int i = 0; i < familyCount; i++)
		{
			const VkQueueFamilyProperties& family = physicalDevice.QueueFamilies[i];
			if (family.queueCount > 0 && (family.queueFlags & VK_QUEUE_GRAPHICS_BIT))
			{
				dev.GraphicsFamily = i;
				dev.GraphicsTimeQueries = family.timestampValidBits != 0;
				break;
			}
		}

		if (dev.GraphicsFamily != -1 && (!PresentSurface || dev.PresentFamily != -1))
			supportedDevices.push_back(std::move(dev));
	}

	std::stable_sort(supportedDevices.begin(), supportedDevices.end(), RanksBefore);
	return supportedDevices;
}

std::shared_ptr<VulkanDevice> VulkanDeviceBuilder::Create(std::shared_ptr<VulkanInstance> instance)
{
	if (instance->PhysicalDevices.empty())
		VulkanError("No Vulkan devices found. The graphics card may have no vulkan support or the driver may be too old.");

	const std::vector<VulkanCompatibleDevice> supportedDevices = FindDevices(instance);
	if (supportedDevices.empty())
		VulkanError("No Vulkan device found supports the minimum requirements of this application");

	size_t selected = 0;
	if (DeviceIndex >= 0 && size_t(DeviceIndex) < supportedDevices.size())
		selected = size_t(DeviceIndex);
	return std::make_shared<VulkanDevice>(instance, PresentSurface, supportedDevices[selected]);
}

VulkanDevice::VulkanDevice(std::shared_ptr<VulkanInstance> instance, std::shared_ptr<VulkanSurface> surface,
	const VulkanCompatibleDevice& selectedDevice)
	: EnabledExtensions(selectedDevice.EnabledExtensions), EnabledFeatures(selectedDevice.EnabledFeatures),
	  PhysicalDevice(*selectedDevice.Device), Instance(std::move(instance)), Surface(std::move(surface)),
	  GraphicsFamily(selectedDevice.GraphicsFamily), PresentFamily(selectedDevice.PresentFamily),
	  GraphicsTimeQueries(selectedDevice.GraphicsTimeQueries)
{
	DebugNamesEnabled = Instance->DebugLayerActive;
	try
	{
		CreateDevice();
		CreateAllocator();
	}
	catch (...)
	{
		ReleaseResources();
		throw;
	}
}

VulkanDevice::~VulkanDevice()
{
	ReleaseResources();
}

void VulkanDevice::ReleaseResources()
{
	if (Device != VK_NULL_HANDLE)
		vkDeviceWaitIdle(Device);
	if (Allocator != nullptr)
	{
		vmaDestroyAllocator(Allocator);
		Allocator = nullptr;
	}
	if (Device != VK_NULL_HANDLE)
	{
		vkDestroyDevice(Device, nullptr);
		Device = VK_NULL_HANDLE;
	}
}

bool VulkanDevice::SupportsExtension(const char* ext) const
{
	return EnabledExtensions.count(ext) != 0 || Instance->EnabledExtensions.count(ext) != 0;
}

void VulkanDevice::SetObjectName(const char* name, uint64_t handle, VkObjectType type)
{
	if (!DebugNamesEnabled)
		return;
	VkDebugUtilsObjectNameInfoEXT info = {};
	info.sType = VK_STRUCTURE_TYPE_DEBUG_UTILS_OBJECT_NAME_INFO_EXT;
	info.objectHandle = handle;
	info.objectType = type;
	info.pObjectName = name;
	vkSetDebugUtilsObjectNameEXT(Device, &info);
}

void VulkanDevice::CreateDevice()
{
	std::set<int> neededFamilies;
	if (GraphicsFamily != -1)
		neededFamilies.insert(GraphicsFamily);
	if (PresentFamily != -1)
		neededFamilies.insert(PresentFamily);

	const float queuePriority = 1.0f;
	std::vector<VkDeviceQueueCreateInfo> queueCreateInfos;
	for (int index : neededFamilies)
	{
		VkDeviceQueueCreateInfo queueCreateInfo = {};
		queueCreateInfo.sType = VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO;
		queueCreateInfo.queueFamilyIndex = uint32_t(index);
		queueCreateInfo.queueCount = 1;
		queueCreateInfo.pQueuePriorities = &queuePriority;
		queueCreateInfos.push_back(queueCreateInfo);
	}

	std::vector<const char*> extensionNames;
	for (const std::string& name : EnabledExtensions)
		extensionNames.push_back(name.c_str());

	VkDeviceCreateInfo deviceCreateInfo = {};
	deviceCreateInfo.sType = VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO;
	deviceCreateInfo.queueCreateInfoCount = uint32_t(queueCreateInfos.size());
	deviceCreateInfo.pQueueCreateInfos = queueCreateInfos.data();
	deviceCreateInfo.enabledExtensionCount = uint32_t(extensionNames.size());
	deviceCreateInfo.ppEnabledExtensionNames = extensionNames.data();

	// The feature records are chained as copies, so that EnabledFeatures
	// keeps null pNext fields.
	VulkanDeviceFeatureSet features = EnabledFeatures;
	VkPhysicalDeviceFeatures2 deviceFeatures2 = {};
	deviceFeatures2.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_FEATURES_2;
	deviceFeatures2.features = features.Core;
	const void** next = &deviceCreateInfo.pNext;
	if (SupportsExtension(VK_KHR_GET_PHYSICAL_DEVICE_PROPERTIES_2_EXTENSION_NAME))
		ChainFeatures(next, deviceFeatures2);
	else
		deviceCreateInfo.pEnabledFeatures = &deviceFeatures2.features;
	if (SupportsExtension(VK_KHR_BUFFER_DEVICE_ADDRESS_EXTENSION_NAME))
		ChainFeatures(next, features.BufferDeviceAddress);
	if (SupportsExtension(VK_KHR_ACCELERATION_STRUCTURE_EXTENSION_NAME))
		ChainFeatures(next, features.AccelerationStructure);
	if (SupportsExtension(VK_KHR_RAY_QUERY_EXTENSION_NAME))
		ChainFeatures(next, features.RayQuery);
	if (SupportsExtension(VK_EXT_DESCRIPTOR_INDEXING_EXTENSION_NAME))
		ChainFeatures(next, features.DescriptorIndexing);

	const VkResult result = vkCreateDevice(PhysicalDevice.Device, &deviceCreateInfo, nullptr, &Device);
	if (result < VK_SUCCESS)
		Device = VK_NULL_HANDLE;
	VulkanCheckResult(result, "Could not create vulkan device");

	volkLoadDevice(Device);

	if (GraphicsFamily != -1)
		vkGetDeviceQueue(Device, uint32_t(GraphicsFamily), 0, &GraphicsQueue);
	if (PresentFamily != -1)
		vkGetDeviceQueue(Device, uint32_t(PresentFamily), 0, &PresentQueue);
}

void VulkanDevice::CreateAllocator()
{
	VmaAllocatorCreateInfo allocinfo = {};
	if (SupportsExtension(VK_KHR_DEDICATED_ALLOCATION_EXTENSION_NAME) &&
		SupportsExtension(VK_KHR_GET_MEMORY_REQUIREMENTS_2_EXTENSION_NAME))
	{
		allocinfo.flags = VMA_ALLOCATOR_CREATE_KHR_DEDICATED_ALLOCATION_BIT;
	}
	if (SupportsExtension(VK_KHR_BUFFER_DEVICE_ADDRESS_EXTENSION_NAME))
		allocinfo.flags |= VMA_ALLOCATOR_CREATE_BUFFER_DEVICE_ADDRESS_BIT;
	allocinfo.physicalDevice = PhysicalDevice.Device;
	allocinfo.device = Device;
	allocinfo.preferredLargeHeapBlockSize = 64 * 1024 * 1024;
	allocinfo.instance = Instance->Instance;
	allocinfo.vulkanApiVersion = Instance->ApiVersion;
	if (vmaCreateAllocator(&allocinfo, &Allocator) != VK_SUCCESS)
		VulkanError("Unable to create allocator");
}
