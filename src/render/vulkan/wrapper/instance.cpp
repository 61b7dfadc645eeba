#include "render/vulkan/wrapper/instance.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>

#include "render/vulkan/wrapper/loader.h"

namespace
{

bool HasExtension(const std::vector<VkExtensionProperties>& extensions, const char* name)
{
	return std::any_of(extensions.begin(), extensions.end(),
		[&](const VkExtensionProperties& extension) { return strcmp(extension.extensionName, name) == 0; });
}

// Optional instance extensions that extend another one: without it they
// are not valid, and the instance (or its validation layer) refuses them.
// An instance made without a window has no surface extension.
const struct
{
	const char* extension;
	const char* needs;
} ExtensionDependencies[] = {
	{"VK_KHR_get_surface_capabilities2", "VK_KHR_surface"},
	{"VK_EXT_swapchain_colorspace", "VK_KHR_surface"},
};

// Links a record into a query chain.
template<typename Record>
void ChainQuery(void**& next, Record& record)
{
	*next = &record;
	next = &record.pNext;
}

// Where the last sentence "The Vulkan <one word> states:" begins, with its
// leading space, or npos: the validation layer's quote of the rule a message
// is about. Other sentences naming Vulkan are the message's own.
size_t QuotedRuleStart(const std::string& text)
{
	constexpr std::string_view opening = " The Vulkan ";
	constexpr std::string_view closing = " states:";
	for (size_t at = text.rfind(opening); at != std::string::npos; at = at == 0 ? std::string::npos : text.rfind(opening, at - 1))
	{
		const size_t word = at + opening.size();
		const size_t end = text.find(' ', word);
		if (end != std::string::npos && end > word && text.compare(end, closing.size(), closing) == 0)
			return at;
	}
	return std::string::npos;
}

}

VulkanInstanceBuilder::VulkanInstanceBuilder()
{
	ApiVersions = {VK_API_VERSION_1_2, VK_API_VERSION_1_1, VK_API_VERSION_1_0};
	OptionalExtension(VK_KHR_GET_SURFACE_CAPABILITIES_2_EXTENSION_NAME);
	OptionalExtension(VK_KHR_GET_PHYSICAL_DEVICE_PROPERTIES_2_EXTENSION_NAME);
}

VulkanInstanceBuilder& VulkanInstanceBuilder::ApiVersionsToTry(const std::vector<uint32_t>& versions)
{
	ApiVersions = versions;
	return *this;
}

VulkanInstanceBuilder& VulkanInstanceBuilder::RequireExtension(const std::string& extensionName)
{
	RequiredExtensions.insert(extensionName);
	return *this;
}

VulkanInstanceBuilder& VulkanInstanceBuilder::RequireSurfaceExtensions(bool enable)
{
	if (enable)
	{
		RequireExtension("VK_KHR_surface");
		RequireExtension("VK_MVK_macos_surface");
		OptionalExtension("VK_EXT_swapchain_colorspace");
	}
	return *this;
}

VulkanInstanceBuilder& VulkanInstanceBuilder::OptionalExtension(const std::string& extensionName)
{
	OptionalExtensions.insert(extensionName);
	return *this;
}

VulkanInstanceBuilder& VulkanInstanceBuilder::DebugLayer(bool enable)
{
	DebugLayerRequested = enable;
	return *this;
}

std::shared_ptr<VulkanInstance> VulkanInstanceBuilder::Create()
{
	return std::make_shared<VulkanInstance>(ApiVersions, RequiredExtensions, OptionalExtensions, DebugLayerRequested);
}

VulkanInstance::VulkanInstance(std::vector<uint32_t> apiVersions, std::set<std::string> requiredExtensions,
	std::set<std::string> optionalExtensions, bool wantDebugLayer)
	: ApiVersions(std::move(apiVersions)), RequiredExtensions(std::move(requiredExtensions)),
	  OptionalExtensions(std::move(optionalExtensions)), DebugLayerRequested(wantDebugLayer)
{
	try
	{
		InitVolk();
		CreateInstance();
	}
	catch (...)
	{
		ReleaseResources();
		throw;
	}
}

VulkanInstance::~VulkanInstance()
{
	ReleaseResources();
}

void VulkanInstance::ReleaseResources()
{
	if (DebugMessenger != VK_NULL_HANDLE)
	{
		vkDestroyDebugUtilsMessengerEXT(Instance, DebugMessenger, nullptr);
		DebugMessenger = VK_NULL_HANDLE;
	}
	if (Instance != VK_NULL_HANDLE)
	{
		vkDestroyInstance(Instance, nullptr);
		Instance = VK_NULL_HANDLE;
	}
}

void VulkanInstance::InitVolk()
{
	if (LoadVulkanImplementation() != VK_SUCCESS)
		VulkanError("Unable to find Vulkan");
	if (volkGetInstanceVersion() == 0)
		VulkanError("Vulkan not supported");
}

bool VulkanInstance::DependenciesEnabled(const char* extension) const
{
	for (const auto& dependency : ExtensionDependencies)
	{
		if (strcmp(extension, dependency.extension) == 0 && EnabledExtensions.count(dependency.needs) == 0)
			return false;
	}
	return true;
}

void VulkanInstance::CreateInstance()
{
	AvailableLayers = GetAvailableLayers();
	AvailableExtensions = GetExtensions();

	// Required names are not checked here: instance creation reports the
	// one that is missing.
	EnabledExtensions = RequiredExtensions;

	bool wantMessenger = false;
	if (DebugLayerRequested)
	{
		const char* validation = "VK_LAYER_KHRONOS_validation";
		for (const VkLayerProperties& layer : AvailableLayers)
		{
			if (strcmp(layer.layerName, validation) == 0)
			{
				EnabledLayers.insert(validation);
				EnabledExtensions.insert(VK_EXT_DEBUG_UTILS_EXTENSION_NAME);
				wantMessenger = true;
				break;
			}
		}
	}

	for (const VkExtensionProperties& extension : AvailableExtensions)
	{
		if (OptionalExtensions.count(extension.extensionName) != 0 && DependenciesEnabled(extension.extensionName))
			EnabledExtensions.insert(extension.extensionName);
	}

	std::vector<const char*> layerNames;
	for (const std::string& name : EnabledLayers)
		layerNames.push_back(name.c_str());
	std::vector<const char*> extensionNames;
	for (const std::string& name : EnabledExtensions)
		extensionNames.push_back(name.c_str());

	VkResult result = VK_ERROR_INITIALIZATION_FAILED;
	for (uint32_t apiVersion : ApiVersions)
	{
		VkApplicationInfo appInfo = {};
		appInfo.sType = VK_STRUCTURE_TYPE_APPLICATION_INFO;
		appInfo.pApplicationName = "ViduraVez";
		appInfo.applicationVersion = VK_MAKE_VERSION(1, 0, 0);
		appInfo.pEngineName = "ViduraVez";
		appInfo.engineVersion = VK_MAKE_VERSION(1, 0, 0);
		appInfo.apiVersion = apiVersion;

		VkInstanceCreateInfo createInfo = {};
		createInfo.sType = VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO;
		createInfo.pApplicationInfo = &appInfo;
		createInfo.enabledLayerCount = uint32_t(layerNames.size());
		createInfo.ppEnabledLayerNames = layerNames.data();
		createInfo.enabledExtensionCount = uint32_t(extensionNames.size());
		createInfo.ppEnabledExtensionNames = extensionNames.data();

		result = vkCreateInstance(&createInfo, nullptr, &Instance);
		if (result >= VK_SUCCESS)
		{
			ApiVersion = apiVersion;
			break;
		}
		Instance = VK_NULL_HANDLE;
	}
	VulkanCheckResult(result, "Could not create vulkan instance");

	volkLoadInstance(Instance);

	if (wantMessenger)
	{
		VkDebugUtilsMessengerCreateInfoEXT createInfo = {};
		createInfo.sType = VK_STRUCTURE_TYPE_DEBUG_UTILS_MESSENGER_CREATE_INFO_EXT;
		createInfo.messageSeverity =
			VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT | VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT;
		createInfo.messageType = VK_DEBUG_UTILS_MESSAGE_TYPE_GENERAL_BIT_EXT |
			VK_DEBUG_UTILS_MESSAGE_TYPE_VALIDATION_BIT_EXT | VK_DEBUG_UTILS_MESSAGE_TYPE_PERFORMANCE_BIT_EXT;
		createInfo.pfnUserCallback = &VulkanInstance::DebugCallback;
		createInfo.pUserData = this;
		result = vkCreateDebugUtilsMessengerEXT(Instance, &createInfo, nullptr, &DebugMessenger);
		VulkanCheckResult(result, "vkCreateDebugUtilsMessengerEXT failed");
		DebugLayerActive = true;
	}

	PhysicalDevices = GetPhysicalDevices(Instance, ApiVersion);
}

std::vector<VkLayerProperties> VulkanInstance::GetAvailableLayers()
{
	uint32_t count = 0;
	vkEnumerateInstanceLayerProperties(&count, nullptr);
	std::vector<VkLayerProperties> layers(count);
	vkEnumerateInstanceLayerProperties(&count, layers.data());
	layers.resize(count);
	return layers;
}

std::vector<VkExtensionProperties> VulkanInstance::GetExtensions()
{
	uint32_t count = 0;
	vkEnumerateInstanceExtensionProperties(nullptr, &count, nullptr);
	std::vector<VkExtensionProperties> extensions(count);
	vkEnumerateInstanceExtensionProperties(nullptr, &count, extensions.data());
	extensions.resize(count);
	return extensions;
}

std::vector<VulkanPhysicalDeviceInfo> VulkanInstance::GetPhysicalDevices(VkInstance instance, uint32_t apiVersion)
{
	uint32_t deviceCount = 0;
	VkResult result = vkEnumeratePhysicalDevices(instance, &deviceCount, nullptr);
	// The loader answers so when it finds no driver at all: that is no
	// device rather than a failure.
	if (result == VK_ERROR_INITIALIZATION_FAILED)
		return {};
	VulkanCheckResult(result, "vkEnumeratePhysicalDevices failed");
	if (deviceCount == 0)
		return {};

	std::vector<VkPhysicalDevice> handles(deviceCount);
	result = vkEnumeratePhysicalDevices(instance, &deviceCount, handles.data());
	VulkanCheckResult(result, "vkEnumeratePhysicalDevices failed (2)");
	handles.resize(deviceCount);

	std::vector<VulkanPhysicalDeviceInfo> devices(handles.size());
	for (size_t i = 0; i < handles.size(); i++)
	{
		VulkanPhysicalDeviceInfo& dev = devices[i];
		dev.Device = handles[i];

		uint32_t familyCount = 0;
		vkGetPhysicalDeviceQueueFamilyProperties(dev.Device, &familyCount, nullptr);
		dev.QueueFamilies.resize(familyCount);
		vkGetPhysicalDeviceQueueFamilyProperties(dev.Device, &familyCount, dev.QueueFamilies.data());
		dev.QueueFamilies.resize(familyCount);

		uint32_t extensionCount = 0;
		vkEnumerateDeviceExtensionProperties(dev.Device, nullptr, &extensionCount, nullptr);
		dev.Extensions.resize(extensionCount);
		vkEnumerateDeviceExtensionProperties(dev.Device, nullptr, &extensionCount, dev.Extensions.data());
		dev.Extensions.resize(extensionCount);

		vkGetPhysicalDeviceMemoryProperties(dev.Device, &dev.Properties.Memory);

		if (apiVersion == VK_API_VERSION_1_0)
		{
			vkGetPhysicalDeviceProperties(dev.Device, &dev.Properties.Core);
			vkGetPhysicalDeviceFeatures(dev.Device, &dev.Features.Core);
			continue;
		}

		VkPhysicalDeviceProperties2 properties = {};
		properties.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_PROPERTIES_2;
		void** next = &properties.pNext;
		if (HasExtension(dev.Extensions, VK_KHR_ACCELERATION_STRUCTURE_EXTENSION_NAME))
			ChainQuery(next, dev.Properties.AccelerationStructure);
		if (HasExtension(dev.Extensions, VK_EXT_DESCRIPTOR_INDEXING_EXTENSION_NAME))
			ChainQuery(next, dev.Properties.DescriptorIndexing);
		if (HasExtension(dev.Extensions, VK_MSFT_LAYERED_DRIVER_EXTENSION_NAME))
			ChainQuery(next, dev.Properties.LayeredDriver);
		vkGetPhysicalDeviceProperties2(dev.Device, &properties);
		dev.Properties.Core = properties.properties;
		dev.Properties.AccelerationStructure.pNext = nullptr;
		dev.Properties.DescriptorIndexing.pNext = nullptr;
		dev.Properties.LayeredDriver.pNext = nullptr;

		VkPhysicalDeviceFeatures2 features = {};
		features.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_FEATURES_2;
		next = &features.pNext;
		if (HasExtension(dev.Extensions, VK_KHR_BUFFER_DEVICE_ADDRESS_EXTENSION_NAME))
			ChainQuery(next, dev.Features.BufferDeviceAddress);
		if (HasExtension(dev.Extensions, VK_KHR_ACCELERATION_STRUCTURE_EXTENSION_NAME))
			ChainQuery(next, dev.Features.AccelerationStructure);
		if (HasExtension(dev.Extensions, VK_KHR_RAY_QUERY_EXTENSION_NAME))
			ChainQuery(next, dev.Features.RayQuery);
		if (HasExtension(dev.Extensions, VK_EXT_DESCRIPTOR_INDEXING_EXTENSION_NAME))
			ChainQuery(next, dev.Features.DescriptorIndexing);
		vkGetPhysicalDeviceFeatures2(dev.Device, &features);
		dev.Features.Core = features.features;
		dev.Features.BufferDeviceAddress.pNext = nullptr;
		dev.Features.AccelerationStructure.pNext = nullptr;
		dev.Features.RayQuery.pNext = nullptr;
		dev.Features.DescriptorIndexing.pNext = nullptr;
	}
	return devices;
}

std::vector<std::string> VulkanInstance::SplitString(const std::string& s, const std::string& separator)
{
	std::vector<std::string> pieces;
	size_t start = 0;
	while (!separator.empty())
	{
		const size_t found = s.find(separator, start);
		if (found == std::string::npos)
			break;
		pieces.push_back(s.substr(start, found - start));
		start = found + separator.size();
	}
	pieces.push_back(s.substr(start));
	return pieces;
}

VkBool32 VulkanInstance::DebugCallback(VkDebugUtilsMessageSeverityFlagBitsEXT messageSeverity,
	VkDebugUtilsMessageTypeFlagsEXT messageType, const VkDebugUtilsMessengerCallbackDataEXT* callbackData,
	void* userData)
{
	// The callback may come from any thread that calls Vulkan; what it
	// remembers is the process's, whichever instance it belongs to.
	static std::mutex mtx;
	static std::set<std::string> seenMessages;
	static int totalMessages = 0;

	std::lock_guard<std::mutex> lock(mtx);

	std::string msg = callbackData->pMessage != nullptr ? callbackData->pMessage : "";

	// The validation layer's messages read "<ids> | <handles> | <text>".
	const std::vector<std::string> parts = SplitString(msg, " | ");
	if (parts.size() == 3)
	{
		msg = parts[2];
		// The layer ends its text by quoting the rule that was broken, in a
		// sentence "The Vulkan <document> states: <rule>" (with the rule's
		// link or without); the sentences before it say what went wrong,
		// which is what we print.
		const size_t quotedRule = QuotedRuleStart(msg);
		if (quotedRule != std::string::npos)
			msg.resize(quotedRule);

		if (callbackData->objectCount > 0)
		{
			msg += " (";
			for (uint32_t object = 0; object < callbackData->objectCount; object++)
			{
				if (object > 0)
					msg += ", ";
				const char* name = callbackData->pObjects[object].pObjectName;
				msg += name != nullptr ? name : "<noname>";
			}
			msg += ")";
		}
	}

	if (seenMessages.count(msg) != 0)
		return VK_FALSE;
	// A broken frame repeats its complaints every frame; after twenty
	// different ones nothing new is shown.
	if (totalMessages >= 20)
		return VK_FALSE;
	totalMessages++;
	seenMessages.insert(msg);

	const char* typestr;
	if (messageSeverity & VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT)
		typestr = "vulkan error";
	else if (messageSeverity & VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT)
		typestr = "vulkan warning";
	else if (messageSeverity & VK_DEBUG_UTILS_MESSAGE_SEVERITY_INFO_BIT_EXT)
		typestr = "vulkan info";
	else if (messageSeverity & VK_DEBUG_UTILS_MESSAGE_SEVERITY_VERBOSE_BIT_EXT)
		typestr = "vulkan verbose";
	else
		typestr = "vulkan";
	VulkanPrintLog(typestr, msg);
	return VK_FALSE;
}
