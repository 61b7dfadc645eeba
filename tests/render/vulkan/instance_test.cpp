// The Vulkan instance on lavapipe: the API version it settles on, what it
// learns of the physical devices on each version, the failures of instance
// creation, and a validation layer that is not installed.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "render/vulkan/wrapper/instance.h"
#include "support/tempdir.h"
#include "render/vulkan/lavapipe_device.h"

namespace
{

template<typename Record>
bool SameBytes(const Record& first, const Record& second)
{
	return memcmp(&first, &second, sizeof(Record)) == 0;
}

std::string CreationError(VulkanInstanceBuilder builder)
{
	try
	{
		builder.Create();
	}
	catch (const CVulkanError& error)
	{
		return error.what();
	}
	return "(created)";
}

// Sets an environment variable for the life of the object.
class EnvironmentSwap
{
public:
	EnvironmentSwap(const char* name, const std::string& value) : name(name)
	{
		if (const char* old = getenv(name))
			saved = old;
		setenv(name, value.c_str(), 1);
	}
	~EnvironmentSwap()
	{
		if (saved)
			setenv(name, saved->c_str(), 1);
		else
			unsetenv(name);
	}
	EnvironmentSwap(const EnvironmentSwap&) = delete;
	EnvironmentSwap& operator=(const EnvironmentSwap&) = delete;

private:
	const char* name;
	std::optional<std::string> saved;
};

} // namespace

TEST(InstanceOnLavapipe, DefaultBuilderTakesTheNewestVersionAndFindsTheCpuDevice)
{
	lavapipe::ValidatedInstance validated;
	const VulkanInstance& instance = *validated.instance;
	ASSERT_TRUE(instance.DebugLayerActive) << "the validation layer is missing (Debian package vulkan-validationlayers)";
	EXPECT_EQ(instance.ApiVersion, 0x402000u);
	EXPECT_NE(instance.DebugMessenger, VkDebugUtilsMessengerEXT(VK_NULL_HANDLE));
	EXPECT_EQ(instance.EnabledLayers.count("VK_LAYER_KHRONOS_validation"), 1u);
	for (const char* extension : {"VK_EXT_debug_utils", "VK_KHR_get_physical_device_properties2"})
		EXPECT_EQ(instance.EnabledExtensions.count(extension), 1u) << extension;
	// It extends the surface extension, which an instance without a window
	// does not have.
	EXPECT_EQ(instance.EnabledExtensions.count("VK_KHR_get_surface_capabilities2"), 0u);
	ASSERT_FALSE(instance.PhysicalDevices.empty());
	const VulkanPhysicalDeviceInfo& device = instance.PhysicalDevices[0];
	EXPECT_EQ(device.Properties.Core.deviceType, VK_PHYSICAL_DEVICE_TYPE_CPU);
	EXPECT_FALSE(device.QueueFamilies.empty());
	EXPECT_GT(device.Properties.Memory.memoryTypeCount, 0u);
	// Filled through the chained query: lavapipe has buffer device addresses.
	EXPECT_TRUE(device.Features.BufferDeviceAddress.bufferDeviceAddress);
	EXPECT_EQ(device.Features.BufferDeviceAddress.pNext, nullptr);
	EXPECT_EQ(validated.watch->errors, "");
}

TEST(InstanceOnLavapipe, EachVersionAsksForWhatItCan)
{
	velmortest::KeepGraphicsLibrariesLoaded();
	const struct
	{
		uint32_t version;
		bool chainedQueries;
	} rows[] = {{VK_API_VERSION_1_1, true}, {VK_API_VERSION_1_0, false}};
	for (const auto& row : rows)
	{
		lavapipe::ValidatedInstance validated(VulkanInstanceBuilder().ApiVersionsToTry({row.version}));
		const VulkanInstance& instance = *validated.instance;
		EXPECT_EQ(instance.ApiVersion, row.version);
		ASSERT_FALSE(instance.PhysicalDevices.empty());
		const VulkanPhysicalDeviceInfo& device = instance.PhysicalDevices[0];
		EXPECT_EQ(device.Properties.Core.deviceType, VK_PHYSICAL_DEVICE_TYPE_CPU) << row.version;
		EXPECT_TRUE(device.Features.Core.samplerAnisotropy || device.Features.Core.independentBlend);
		EXPECT_EQ(bool(device.Features.BufferDeviceAddress.bufferDeviceAddress), row.chainedQueries) << row.version;
		if (!row.chainedQueries)
		{
			// Only the core records are asked for; every extension record
			// stays as it was made.
			const VulkanDevicePropertySet properties;
			const VulkanDeviceFeatureSet features;
			EXPECT_TRUE(SameBytes(device.Properties.AccelerationStructure, properties.AccelerationStructure));
			EXPECT_TRUE(SameBytes(device.Properties.DescriptorIndexing, properties.DescriptorIndexing));
			EXPECT_TRUE(SameBytes(device.Properties.LayeredDriver, properties.LayeredDriver));
			EXPECT_TRUE(SameBytes(device.Features.BufferDeviceAddress, features.BufferDeviceAddress));
			EXPECT_TRUE(SameBytes(device.Features.AccelerationStructure, features.AccelerationStructure));
			EXPECT_TRUE(SameBytes(device.Features.RayQuery, features.RayQuery));
			EXPECT_TRUE(SameBytes(device.Features.DescriptorIndexing, features.DescriptorIndexing));
		}
		if (validated.watch != nullptr)
		{
			EXPECT_EQ(validated.watch->errors, "");
		}
	}
}

TEST(InstanceOnLavapipe, CreationFailsWithTheResultOfTheLastAttempt)
{
	velmortest::KeepGraphicsLibrariesLoaded();
	EXPECT_EQ(CreationError(VulkanInstanceBuilder().ApiVersionsToTry({})),
		"Could not create vulkan instance: initialization failed");
	EXPECT_EQ(CreationError(VulkanInstanceBuilder().RequireExtension("VK_KHR_nonexistent")),
		"Could not create vulkan instance: extension not present");
}

TEST(InstanceOnLavapipe, AMissingValidationLayerIsNoError)
{
	velmortest::KeepGraphicsLibrariesLoaded();
	testsupport::TempDir noLayers;
	EnvironmentSwap layerPath("VK_LAYER_PATH", noLayers.path().string());
	const std::shared_ptr<VulkanInstance> instance = VulkanInstanceBuilder().DebugLayer(true).Create();
	EXPECT_TRUE(instance->DebugLayerRequested);
	EXPECT_FALSE(instance->DebugLayerActive);
	EXPECT_EQ(instance->DebugMessenger, VkDebugUtilsMessengerEXT(VK_NULL_HANDLE));
	EXPECT_TRUE(instance->EnabledLayers.empty());
	EXPECT_EQ(instance->EnabledExtensions.count("VK_EXT_debug_utils"), 0u);
	EXPECT_FALSE(instance->PhysicalDevices.empty());
}
