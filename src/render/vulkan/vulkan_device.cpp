#include "render/vulkan/vulkan_device.h"

#include <cstring>

#include "console/cvars.h"

EXTERN_CVAR(Bool, vk_debug)

namespace
{

// The device finds its physical device and queue, but nothing draws through
// it yet: handed to the game it would show a black window on every display
// with a Vulkan driver. So the backend is not offered to the video driver
// (Priv::CreateVulkanFrameBuffer stays empty), which opens OpenGL at once
// instead of making and dropping a Vulkan window and device at every start;
// where it is offered, the device is checked, let go, and OpenGL follows.
DFrameBuffer* NewRenderDevice(bool fullscreen, std::shared_ptr<VulkanSurface> surface)
{
	VulkanRenderDevice device(nullptr, fullscreen, std::move(surface));
	VulkanError("the Vulkan renderer does not draw yet, OpenGL is used");
	return nullptr;
}

}

DFrameBuffer* (*CreateVulkanDevice)(bool fullscreen, std::shared_ptr<VulkanSurface> surface) = NewRenderDevice;

DFrameBuffer* CreateVulkanFrameBuffer(bool fullscreen)
{
	unsigned count = 64;
	const char* names[64];
	if (!I_GetVulkanPlatformExtensions(&count, names))
		VulkanError("I_GetVulkanPlatformExtensions failed");
	VulkanInstanceBuilder builder;
	builder.DebugLayer(vk_debug);
	for (unsigned i = 0; i < count; i++)
		builder.RequireExtension(names[i]);
	std::shared_ptr<VulkanInstance> instance = builder.Create();
	uint64_t handle = 0;
	if (!I_CreateVulkanSurface(instance->Instance, &handle))
		VulkanError("I_CreateVulkanSurface failed");
	return CreateVulkanDevice(fullscreen, std::make_shared<VulkanSurface>(instance, VkSurfaceKHR(handle)));
}

void VulkanError(const char* text)
{
	throw CVulkanError(text);
}

VulkanInstance::~VulkanInstance()
{
	if (Instance != VK_NULL_HANDLE)
		vkDestroyInstance(Instance, nullptr);
}

VulkanInstanceBuilder& VulkanInstanceBuilder::DebugLayer(bool enable)
{
	WantDebugLayer = enable;
	return *this;
}

VulkanInstanceBuilder& VulkanInstanceBuilder::RequireExtension(const char* name)
{
	for (const char* known : Extensions)
	{
		if (strcmp(known, name) == 0)
			return *this;
	}
	Extensions.push_back(name);
	return *this;
}

std::shared_ptr<VulkanInstance> VulkanInstanceBuilder::Create()
{
	static const char* const validationLayer = "VK_LAYER_KHRONOS_validation";
	std::vector<const char*> layers;
	if (WantDebugLayer)
	{
		uint32_t count = 0;
		vkEnumerateInstanceLayerProperties(&count, nullptr);
		std::vector<VkLayerProperties> available(count);
		vkEnumerateInstanceLayerProperties(&count, available.data());
		for (const VkLayerProperties& layer : available)
		{
			if (strcmp(layer.layerName, validationLayer) == 0)
				layers.push_back(validationLayer);
		}
	}
	VkApplicationInfo application{};
	application.sType = VK_STRUCTURE_TYPE_APPLICATION_INFO;
	application.pApplicationName = "Velmor";
	application.pEngineName = "Velmor";
	application.apiVersion = VK_API_VERSION_1_0;
	VkInstanceCreateInfo info{};
	info.sType = VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO;
	info.pApplicationInfo = &application;
	info.enabledExtensionCount = uint32_t(Extensions.size());
	info.ppEnabledExtensionNames = Extensions.data();
	info.enabledLayerCount = uint32_t(layers.size());
	info.ppEnabledLayerNames = layers.data();
	VkInstance instance = VK_NULL_HANDLE;
	if (vkCreateInstance(&info, nullptr, &instance) != VK_SUCCESS)
		VulkanError("Could not create Vulkan instance");
	return std::make_shared<VulkanInstance>(instance);
}

VulkanSurface::VulkanSurface(std::shared_ptr<VulkanInstance> instance, VkSurfaceKHR surface)
	: Instance(std::move(instance)), Surface(surface)
{
}

VulkanSurface::~VulkanSurface()
{
	if (Surface != VK_NULL_HANDLE)
		vkDestroySurfaceKHR(Instance->Instance, Surface, nullptr);
}

VulkanRenderDevice::VulkanRenderDevice(void* hMonitor, bool fullscreen, std::shared_ptr<VulkanSurface> surface)
	: SystemBaseFrameBuffer(hMonitor, fullscreen), Surface(std::move(surface))
{
	VkInstance instance = Surface->Instance->Instance;
	uint32_t count = 0;
	if (vkEnumeratePhysicalDevices(instance, &count, nullptr) != VK_SUCCESS || count == 0)
		VulkanError("No Vulkan devices found. Either the graphics card has no vulkan support or the driver is too old.");
	std::vector<VkPhysicalDevice> devices(count);
	vkEnumeratePhysicalDevices(instance, &count, devices.data());
	for (VkPhysicalDevice device : devices)
	{
		uint32_t familyCount = 0;
		vkGetPhysicalDeviceQueueFamilyProperties(device, &familyCount, nullptr);
		std::vector<VkQueueFamilyProperties> families(familyCount);
		vkGetPhysicalDeviceQueueFamilyProperties(device, &familyCount, families.data());
		for (uint32_t family = 0; family < familyCount; family++)
		{
			VkBool32 presents = VK_FALSE;
			vkGetPhysicalDeviceSurfaceSupportKHR(device, family, Surface->Surface, &presents);
			if ((families[family].queueFlags & VK_QUEUE_GRAPHICS_BIT) && presents)
			{
				PhysicalDevice = device;
				QueueFamily = family;
				return;
			}
		}
	}
	VulkanError("No Vulkan device can draw to this window");
}
