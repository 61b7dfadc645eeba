#pragma once
// The Vulkan object library on Mesa's lavapipe with the validation layer on.
// The CTest entry of these tests runs them under a private X server with
// lavapipe as the only driver; every error the layer reports fails the test
// that caused it, whether or not the library's own messenger printed it.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "render/vulkan/wrapper/device.h"
#include "render/vulkan/wrapper/instance.h"
#include "support/graphics_libraries.h"

namespace lavapipe
{

// A messenger of the test's own beside the library's: the library prints
// each text once and at most twenty in the process, which would hide a
// repeated error from the tests that follow.
class ValidationWatch
{
public:
	explicit ValidationWatch(VkInstance instance) : instance(instance)
	{
		VkDebugUtilsMessengerCreateInfoEXT info = {};
		info.sType = VK_STRUCTURE_TYPE_DEBUG_UTILS_MESSENGER_CREATE_INFO_EXT;
		info.messageSeverity = VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT;
		info.messageType = VK_DEBUG_UTILS_MESSAGE_TYPE_GENERAL_BIT_EXT | VK_DEBUG_UTILS_MESSAGE_TYPE_VALIDATION_BIT_EXT;
		info.pfnUserCallback = &ValidationWatch::Message;
		info.pUserData = this;
		vkCreateDebugUtilsMessengerEXT(instance, &info, nullptr, &messenger);
	}
	~ValidationWatch()
	{
		if (messenger != VK_NULL_HANDLE)
			vkDestroyDebugUtilsMessengerEXT(instance, messenger, nullptr);
	}
	ValidationWatch(const ValidationWatch&) = delete;
	ValidationWatch& operator=(const ValidationWatch&) = delete;

	std::string errors;

private:
	static VkBool32 VKAPI_PTR Message(VkDebugUtilsMessageSeverityFlagBitsEXT, VkDebugUtilsMessageTypeFlagsEXT,
		const VkDebugUtilsMessengerCallbackDataEXT* data, void* self)
	{
		static_cast<ValidationWatch*>(self)->errors += std::string(data->pMessage) + "\n";
		return VK_FALSE;
	}

	VkInstance instance;
	VkDebugUtilsMessengerEXT messenger = VK_NULL_HANDLE;
};

// The layer reports what is wrong with an instance itself, while no
// messenger listens yet or any more, on standard output.
inline void FailOnLayerOutput(const std::string& printed)
{
	if (printed.find("Validation Error") != std::string::npos)
		ADD_FAILURE() << printed;
}

// An instance with the validation layer and the watch on it.
struct ValidatedInstance
{
	explicit ValidatedInstance(VulkanInstanceBuilder builder = VulkanInstanceBuilder())
	{
		velmortest::KeepGraphicsLibrariesLoaded();
		testing::internal::CaptureStdout();
		try
		{
			instance = builder.DebugLayer(true).Create();
		}
		catch (...)
		{
			testing::internal::GetCapturedStdout();
			throw;
		}
		FailOnLayerOutput(testing::internal::GetCapturedStdout());
		if (instance->DebugLayerActive)
			watch = std::make_unique<ValidationWatch>(instance->Instance);
	}
	~ValidatedInstance()
	{
		watch.reset();
		testing::internal::CaptureStdout();
		instance.reset();
		FailOnLayerOutput(testing::internal::GetCapturedStdout());
	}
	ValidatedInstance(const ValidatedInstance&) = delete;
	ValidatedInstance& operator=(const ValidatedInstance&) = delete;

	std::shared_ptr<VulkanInstance> instance;
	std::unique_ptr<ValidationWatch> watch;
};

// A test with a validated instance and a device on it, made the way the
// render device makes its own (without a surface unless the test has one).
class DeviceTest : public testing::Test
{
protected:
	void SetUp() override
	{
		validated = std::make_unique<ValidatedInstance>();
		ASSERT_TRUE(validated->instance->DebugLayerActive)
			<< "the validation layer is missing (Debian package vulkan-validationlayers)";
		ASSERT_FALSE(validated->instance->PhysicalDevices.empty()) << "no Vulkan device (mesa-vulkan-drivers)";
		device = VulkanDeviceBuilder().OptionalRayQuery().Create(validated->instance);
	}
	void TearDown() override
	{
		// The layer reports objects left alive when the device goes.
		device.reset();
		if (validated != nullptr && validated->watch != nullptr)
		{
			EXPECT_EQ(validated->watch->errors, "");
		}
		validated.reset();
	}

	std::unique_ptr<ValidatedInstance> validated;
	std::shared_ptr<VulkanDevice> device;
};

// Puts a function of ours in one of volk's entry points for the life of
// the object, to see or change what the library hands to Vulkan.
template<typename Function>
class EntryPointSwap
{
public:
	EntryPointSwap(Function& entry, Function replacement) : entry(entry), original(entry)
	{
		entry = replacement;
	}
	~EntryPointSwap() { entry = original; }
	EntryPointSwap(const EntryPointSwap&) = delete;
	EntryPointSwap& operator=(const EntryPointSwap&) = delete;

private:
	Function& entry;
	Function original;
};

} // namespace lavapipe
