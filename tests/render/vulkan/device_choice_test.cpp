// The choice of the GPU: which physical devices the builder keeps and in
// what order it ranks them (on made-up device lists put into a lavapipe
// instance), the device index, and the failures when nothing is left.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "render/vulkan/lavapipe_device.h"
#include "render/vulkan/wrapper/device.h"

namespace
{

// A made-up physical device with one queue family that draws; its handle
// is only a name for the test.
VulkanPhysicalDeviceInfo MadeUpDevice(uintptr_t name, VkPhysicalDeviceType type, int underlyingApi = 0,
	uint8_t uuidFirstByte = 0)
{
	VulkanPhysicalDeviceInfo device;
	device.Device = reinterpret_cast<VkPhysicalDevice>(name);
	device.Properties.Core.deviceType = type;
	device.Properties.LayeredDriver.underlyingAPI = VkLayeredDriverUnderlyingApiMSFT(underlyingApi);
	device.Properties.Core.pipelineCacheUUID[0] = uuidFirstByte;
	VkQueueFamilyProperties family = {};
	family.queueFlags = VK_QUEUE_GRAPHICS_BIT | VK_QUEUE_TRANSFER_BIT;
	family.queueCount = 1;
	family.timestampValidBits = 64;
	device.QueueFamilies.push_back(family);
	return device;
}

VkExtensionProperties Extension(const char* name)
{
	VkExtensionProperties extension = {};
	strcpy(extension.extensionName, name);
	return extension;
}

std::vector<uintptr_t> Order(const std::vector<VulkanCompatibleDevice>& devices)
{
	std::vector<uintptr_t> names;
	for (const VulkanCompatibleDevice& device : devices)
		names.push_back(reinterpret_cast<uintptr_t>(device.Device->Device));
	return names;
}

class DeviceChoiceOnLavapipe : public testing::Test
{
protected:
	void SetUp() override
	{
		validated = std::make_unique<lavapipe::ValidatedInstance>();
		instance = validated->instance;
		ASSERT_FALSE(instance->PhysicalDevices.empty()) << "no Vulkan device (mesa-vulkan-drivers)";
	}
	void TearDown() override
	{
		instance.reset();
		if (validated != nullptr && validated->watch != nullptr)
		{
			EXPECT_EQ(validated->watch->errors, "");
		}
		validated.reset();
	}

	std::vector<uintptr_t> Ranked(std::vector<VulkanPhysicalDeviceInfo> devices)
	{
		instance->PhysicalDevices = std::move(devices);
		return Order(VulkanDeviceBuilder().FindDevices(instance));
	}

	std::unique_ptr<lavapipe::ValidatedInstance> validated;
	std::shared_ptr<VulkanInstance> instance;
};

std::string CreationError(VulkanDeviceBuilder& builder, const std::shared_ptr<VulkanInstance>& instance)
{
	try
	{
		builder.Create(instance);
	}
	catch (const CVulkanError& error)
	{
		return error.what();
	}
	return "(created)";
}

} // namespace

TEST_F(DeviceChoiceOnLavapipe, RankingFollowsKindThenDriverThenIdentifier)
{
	const auto discrete = VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU;
	const auto cpu = VK_PHYSICAL_DEVICE_TYPE_CPU;
	const int d3d12 = VK_LAYERED_DRIVER_UNDERLYING_API_D3D12_MSFT;
	const struct
	{
		const char* what;
		std::vector<VulkanPhysicalDeviceInfo> devices;
		std::vector<uintptr_t> ranked;
	} rows[] = {
		{"integrated listed first", {MadeUpDevice(1, VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU), MadeUpDevice(2, discrete)},
			{2, 1}},
		{"layered driver first", {MadeUpDevice(1, discrete, d3d12), MadeUpDevice(2, discrete)}, {2, 1}},
		{"layered driver last", {MadeUpDevice(2, discrete), MadeUpDevice(1, discrete, d3d12)}, {2, 1}},
		{"identifiers descending", {MadeUpDevice(1, cpu, 0, 9), MadeUpDevice(2, cpu, 0, 3)}, {2, 1}},
		{"identifiers ascending", {MadeUpDevice(2, cpu, 0, 3), MadeUpDevice(1, cpu, 0, 9)}, {2, 1}},
		{"every kind",
			{MadeUpDevice(1, VK_PHYSICAL_DEVICE_TYPE_OTHER), MadeUpDevice(2, VkPhysicalDeviceType(7)),
				MadeUpDevice(3, cpu), MadeUpDevice(4, VK_PHYSICAL_DEVICE_TYPE_VIRTUAL_GPU),
				MadeUpDevice(5, VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU), MadeUpDevice(6, discrete)},
			{6, 5, 4, 3, 1, 2}},
		{"equal keys keep their order", {MadeUpDevice(8, cpu), MadeUpDevice(7, cpu)}, {8, 7}},
	};
	for (const auto& row : rows)
		EXPECT_EQ(Ranked(row.devices), row.ranked) << row.what;
}

TEST_F(DeviceChoiceOnLavapipe, FilterKeepsDevicesThatDrawWithWhatTheyHave)
{
	VulkanPhysicalDeviceInfo noGraphics = MadeUpDevice(1, VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU);
	noGraphics.QueueFamilies[0].queueFlags = VK_QUEUE_COMPUTE_BIT;
	VulkanPhysicalDeviceInfo noQueues = MadeUpDevice(2, VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU);
	noQueues.QueueFamilies[0].queueCount = 0;
	// Graphics on its second family, no anisotropic filtering, extensions
	// listed in an order of its own.
	VulkanPhysicalDeviceInfo plain = MadeUpDevice(3, VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU);
	VkQueueFamilyProperties transfer = {};
	transfer.queueFlags = VK_QUEUE_TRANSFER_BIT;
	transfer.queueCount = 2;
	plain.QueueFamilies.insert(plain.QueueFamilies.begin(), transfer);
	plain.QueueFamilies[1].timestampValidBits = 0;
	plain.Features.Core.depthClamp = VK_TRUE;
	plain.Features.Core.wideLines = VK_TRUE;
	plain.Extensions = {Extension("VK_KHR_get_memory_requirements2"), Extension("VK_EXT_other"),
		Extension("VK_KHR_dedicated_allocation")};
	instance->PhysicalDevices = {noGraphics, noQueues, plain};

	const std::vector<VulkanCompatibleDevice> devices = VulkanDeviceBuilder().FindDevices(instance);
	ASSERT_EQ(Order(devices), std::vector<uintptr_t>{3});
	const VulkanCompatibleDevice& kept = devices[0];
	EXPECT_EQ(kept.GraphicsFamily, 1);
	EXPECT_EQ(kept.PresentFamily, -1);
	EXPECT_FALSE(kept.GraphicsTimeQueries);
	EXPECT_EQ(kept.EnabledExtensions,
		(std::set<std::string>{"VK_KHR_dedicated_allocation", "VK_KHR_get_memory_requirements2"}));
	EXPECT_TRUE(kept.EnabledFeatures.Core.depthClamp);
	EXPECT_FALSE(kept.EnabledFeatures.Core.samplerAnisotropy);
	// Only the features the backend uses are taken over.
	EXPECT_FALSE(kept.EnabledFeatures.Core.wideLines);

	// A required extension the device lacks drops it.
	EXPECT_TRUE(VulkanDeviceBuilder().RequireExtension("VK_EXT_missing").FindDevices(instance).empty());
	EXPECT_EQ(VulkanDeviceBuilder().RequireExtension("VK_EXT_other").FindDevices(instance).size(), 1u);
}

TEST_F(DeviceChoiceOnLavapipe, AnIndexOutOfRangeTakesTheBestDevice)
{
	for (int index : {1, -1, 5})
	{
		lavapipe::ValidatedInstance validated;
		const std::shared_ptr<VulkanDevice> device = VulkanDeviceBuilder().SelectDevice(index).Create(validated.instance);
		EXPECT_EQ(device->PhysicalDevice.Device, validated.instance->PhysicalDevices[0].Device) << index;
		// Without a surface nothing presents.
		EXPECT_EQ(device->PresentFamily, -1);
		EXPECT_EQ(device->PresentQueue, VkQueue(VK_NULL_HANDLE));
		EXPECT_NE(device->GraphicsQueue, VkQueue(VK_NULL_HANDLE));
		EXPECT_EQ(device->EnabledExtensions.count("VK_KHR_swapchain"), 0u);
		EXPECT_NE(device->Allocator, nullptr);
		if (validated.watch != nullptr)
		{
			EXPECT_EQ(validated.watch->errors, "");
		}
	}
}

TEST_F(DeviceChoiceOnLavapipe, NoDeviceOrNoSuitableDeviceIsAnError)
{
	VulkanDeviceBuilder missing;
	missing.RequireExtension("VK_KHR_nonexistent");
	EXPECT_EQ(CreationError(missing, instance),
		"No Vulkan device found supports the minimum requirements of this application");
	instance->PhysicalDevices.clear();
	VulkanDeviceBuilder any;
	EXPECT_EQ(CreationError(any, instance),
		"No Vulkan devices found. The graphics card may have no vulkan support or the driver may be too old.");
}
