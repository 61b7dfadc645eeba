#include "render/vulkan/wrapper/swap_chain.h"

#include <algorithm>

#include "render/vulkan/wrapper/resource_builders.h"
#include "render/vulkan/wrapper/surface.h"

namespace
{

bool ListsPresentMode(const std::vector<VkPresentModeKHR>& modes, VkPresentModeKHR mode)
{
	return std::find(modes.begin(), modes.end(), mode) != modes.end();
}

}

VulkanSwapChainBuilder::VulkanSwapChainBuilder()
{
}

std::shared_ptr<VulkanSwapChain> VulkanSwapChainBuilder::Create(VulkanDevice* device)
{
	return std::make_shared<VulkanSwapChain>(device);
}

VulkanSwapChain::VulkanSwapChain(VulkanDevice* device) : Device(device)
{
}

VulkanSwapChain::~VulkanSwapChain()
{
	Views.clear();
	Images.clear();
	if (Swapchain != VK_NULL_HANDLE)
		vkDestroySwapchainKHR(Device->Device, Swapchain, nullptr);
}

void VulkanSwapChain::Create(int width, int height, int imageCount, bool vsync, bool hdr, bool exclusivefullscreen)
{
	while (!Views.empty())
		Views.pop_back();
	while (!Images.empty())
		Images.pop_back();

	CreateSwapchain(width, height, imageCount, vsync, hdr, exclusivefullscreen);
	if (exclusivefullscreen && Lost)
		CreateSwapchain(width, height, imageCount, vsync, hdr, false);

	if (Swapchain == VK_NULL_HANDLE)
		return;

	uint32_t count = 0;
	if (vkGetSwapchainImagesKHR(Device->Device, Swapchain, &count, nullptr) != VK_SUCCESS)
		VulkanError("vkGetSwapchainImagesKHR failed");
	std::vector<VkImage> swapchainImages(count);
	if (vkGetSwapchainImagesKHR(Device->Device, Swapchain, &count, swapchainImages.data()) != VK_SUCCESS)
		VulkanError("vkGetSwapchainImagesKHR failed (2)");
	swapchainImages.resize(count);

	for (VkImage vkimage : swapchainImages)
	{
		auto image = std::make_unique<VulkanImage>(Device, vkimage, nullptr, int(ActualExtent.width),
			int(ActualExtent.height), 1, 1);
		auto view = ImageViewBuilder()
						.Type(VK_IMAGE_VIEW_TYPE_2D)
						.Image(image.get(), Format.format, VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 0, 0)
						.DebugName("SwapchainImageView")
						.Create(Device);
		Images.push_back(std::move(image));
		Views.push_back(std::move(view));
	}
}

bool VulkanSwapChain::CreateSwapchain(int width, int height, int imageCount, bool vsync, bool hdr,
	bool exclusivefullscreen)
{
	Lost = false;

	VulkanSurfaceCapabilities caps = GetSurfaceCapabilities(exclusivefullscreen);
	if (exclusivefullscreen && (caps.PresentModes.empty() || !caps.FullScreenExclusive.fullScreenExclusiveSupported))
	{
		caps = GetSurfaceCapabilities(false);
		exclusivefullscreen = false;
	}

	if (caps.PresentModes.empty())
		VulkanError("No surface present modes supported");

	PresentMode = VK_PRESENT_MODE_FIFO_KHR;
	if (vsync)
	{
		if (ListsPresentMode(caps.PresentModes, VK_PRESENT_MODE_FIFO_RELAXED_KHR))
			PresentMode = VK_PRESENT_MODE_FIFO_RELAXED_KHR;
	}
	else if (ListsPresentMode(caps.PresentModes, VK_PRESENT_MODE_IMMEDIATE_KHR))
	{
		PresentMode = VK_PRESENT_MODE_IMMEDIATE_KHR;
	}
	else if (exclusivefullscreen && ListsPresentMode(caps.PresentModes, VK_PRESENT_MODE_MAILBOX_KHR))
	{
		PresentMode = VK_PRESENT_MODE_MAILBOX_KHR;
	}

	SelectFormat(caps, hdr);

	const VkSurfaceCapabilitiesKHR& limits = caps.Capabilities;
	ActualExtent = {uint32_t(width), uint32_t(height)};
	ActualExtent.width = std::max(limits.minImageExtent.width, std::min(limits.maxImageExtent.width, ActualExtent.width));
	ActualExtent.height =
		std::max(limits.minImageExtent.height, std::min(limits.maxImageExtent.height, ActualExtent.height));
	if (ActualExtent.width == 0 || ActualExtent.height == 0)
	{
		if (Swapchain != VK_NULL_HANDLE)
			vkDestroySwapchainKHR(Device->Device, Swapchain, nullptr);
		Swapchain = VK_NULL_HANDLE;
		Lost = true;
		return false;
	}

	uint32_t count = uint32_t(imageCount);
	if (limits.maxImageCount != 0)
		count = std::min(count, limits.maxImageCount);
	count = std::max(count, limits.minImageCount);

	VkSwapchainCreateInfoKHR swapChainCreateInfo = {};
	swapChainCreateInfo.sType = VK_STRUCTURE_TYPE_SWAPCHAIN_CREATE_INFO_KHR;
	swapChainCreateInfo.surface = Device->Surface->Surface;
	swapChainCreateInfo.minImageCount = count;
	swapChainCreateInfo.imageFormat = Format.format;
	swapChainCreateInfo.imageColorSpace = Format.colorSpace;
	swapChainCreateInfo.imageExtent = ActualExtent;
	swapChainCreateInfo.imageArrayLayers = 1;
	// Read back where the surface lets it be: a frame drawn straight into
	// its image is copied from it for what reads the picture later.
	ImageUsage = VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT | (limits.supportedUsageFlags & VK_IMAGE_USAGE_TRANSFER_SRC_BIT);
	swapChainCreateInfo.imageUsage = ImageUsage;

	const uint32_t queueFamilyIndices[] = {uint32_t(Device->GraphicsFamily), uint32_t(Device->PresentFamily)};
	if (Device->GraphicsFamily != Device->PresentFamily)
	{
		swapChainCreateInfo.imageSharingMode = VK_SHARING_MODE_CONCURRENT;
		swapChainCreateInfo.queueFamilyIndexCount = 2;
		swapChainCreateInfo.pQueueFamilyIndices = queueFamilyIndices;
	}
	else
	{
		swapChainCreateInfo.imageSharingMode = VK_SHARING_MODE_EXCLUSIVE;
		swapChainCreateInfo.queueFamilyIndexCount = 0;
		swapChainCreateInfo.pQueueFamilyIndices = nullptr;
	}

	swapChainCreateInfo.preTransform = limits.currentTransform;
	swapChainCreateInfo.compositeAlpha = VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR;
	swapChainCreateInfo.presentMode = PresentMode;
	swapChainCreateInfo.clipped = VK_TRUE;
	swapChainCreateInfo.oldSwapchain = Swapchain;

	VkSwapchainKHR newSwapchain = VK_NULL_HANDLE;
	const VkResult result = vkCreateSwapchainKHR(Device->Device, &swapChainCreateInfo, nullptr, &newSwapchain);
	if (Swapchain != VK_NULL_HANDLE)
		vkDestroySwapchainKHR(Device->Device, Swapchain, nullptr);
	Swapchain = VK_NULL_HANDLE;

	// The owner tries again at its next acquire.
	if (result != VK_SUCCESS)
	{
		Lost = true;
		return false;
	}
	Swapchain = newSwapchain;
	return true;
}

void VulkanSwapChain::SelectFormat(const VulkanSurfaceCapabilities& caps, bool hdr)
{
	const VkSurfaceFormatKHR standard = {VK_FORMAT_B8G8R8A8_UNORM, VK_COLOR_SPACE_SRGB_NONLINEAR_KHR};
	if (caps.Formats.size() == 1 && caps.Formats.front().format == VK_FORMAT_UNDEFINED)
	{
		Format = standard;
		return;
	}

	const auto find = [&](VkFormat wantedFormat, VkColorSpaceKHR wantedSpace) {
		return std::find_if(caps.Formats.begin(), caps.Formats.end(), [&](const VkSurfaceFormatKHR& entry) {
			return entry.format == wantedFormat && entry.colorSpace == wantedSpace;
		});
	};
	if (hdr)
	{
		const auto entry = find(VK_FORMAT_R16G16B16A16_SFLOAT, VK_COLOR_SPACE_EXTENDED_SRGB_LINEAR_EXT);
		if (entry != caps.Formats.end())
		{
			Format = *entry;
			return;
		}
	}
	const auto entry = find(standard.format, standard.colorSpace);
	if (entry != caps.Formats.end())
		Format = *entry;
	else if (!caps.Formats.empty())
		Format = caps.Formats.front();
	else
		// A surface without formats breaks the rules; the standard format
		// makes swap-chain creation fail cleanly if the surface cannot take it.
		Format = standard;
}

VulkanSurfaceCapabilities VulkanSwapChain::GetSurfaceCapabilities(bool exclusivefullscreen)
{
	VulkanSurfaceCapabilities caps;
	const VkPhysicalDevice physicalDevice = Device->PhysicalDevice.Device;
	const VkSurfaceKHR surface = Device->Surface->Surface;
	const bool capabilities2 = Device->SupportsExtension(VK_KHR_GET_SURFACE_CAPABILITIES_2_EXTENSION_NAME);

	VkPhysicalDeviceSurfaceInfo2KHR info = {};
	info.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_SURFACE_INFO_2_KHR;
	info.surface = surface;

	if (capabilities2)
	{
		VkSurfaceCapabilities2KHR capabilities = {};
		capabilities.sType = VK_STRUCTURE_TYPE_SURFACE_CAPABILITIES_2_KHR;
		if (vkGetPhysicalDeviceSurfaceCapabilities2KHR(physicalDevice, &info, &capabilities) != VK_SUCCESS)
			VulkanError("vkGetPhysicalDeviceSurfaceCapabilities2KHR failed");
		caps.Capabilities = capabilities.surfaceCapabilities;
	}
	else if (vkGetPhysicalDeviceSurfaceCapabilitiesKHR(physicalDevice, surface, &caps.Capabilities) != VK_SUCCESS)
	{
		VulkanError("vkGetPhysicalDeviceSurfaceCapabilitiesKHR failed");
	}

	uint32_t presentModeCount = 0;
	if (vkGetPhysicalDeviceSurfacePresentModesKHR(physicalDevice, surface, &presentModeCount, nullptr) != VK_SUCCESS)
		VulkanError("vkGetPhysicalDeviceSurfacePresentModesKHR failed");
	if (presentModeCount != 0)
	{
		caps.PresentModes.resize(presentModeCount);
		if (vkGetPhysicalDeviceSurfacePresentModesKHR(physicalDevice, surface, &presentModeCount,
				caps.PresentModes.data()) != VK_SUCCESS)
		{
			VulkanError("vkGetPhysicalDeviceSurfacePresentModesKHR failed");
		}
		caps.PresentModes.resize(presentModeCount);
	}

	uint32_t formatCount = 0;
	if (capabilities2)
	{
		if (vkGetPhysicalDeviceSurfaceFormats2KHR(physicalDevice, &info, &formatCount, nullptr) != VK_SUCCESS)
			VulkanError("vkGetPhysicalDeviceSurfaceFormats2KHR failed");
		if (formatCount != 0)
		{
			VkSurfaceFormat2KHR blank = {};
			blank.sType = VK_STRUCTURE_TYPE_SURFACE_FORMAT_2_KHR;
			std::vector<VkSurfaceFormat2KHR> formats(formatCount, blank);
			if (vkGetPhysicalDeviceSurfaceFormats2KHR(physicalDevice, &info, &formatCount, formats.data()) != VK_SUCCESS)
				VulkanError("vkGetPhysicalDeviceSurfaceFormats2KHR failed");
			formats.resize(formatCount);
			for (const VkSurfaceFormat2KHR& entry : formats)
				caps.Formats.push_back(entry.surfaceFormat);
		}
	}
	else
	{
		if (vkGetPhysicalDeviceSurfaceFormatsKHR(physicalDevice, surface, &formatCount, nullptr) != VK_SUCCESS)
			VulkanError("vkGetPhysicalDeviceSurfaceFormatsKHR failed");
		if (formatCount != 0)
		{
			caps.Formats.resize(formatCount);
			if (vkGetPhysicalDeviceSurfaceFormatsKHR(physicalDevice, surface, &formatCount, caps.Formats.data()) !=
				VK_SUCCESS)
			{
				VulkanError("vkGetPhysicalDeviceSurfaceFormatsKHR failed");
			}
			caps.Formats.resize(formatCount);
		}
	}
	return caps;
}

int VulkanSwapChain::AcquireImage(VulkanSemaphore* semaphore, VulkanFence* fence)
{
	if (Lost)
		return -1;

	uint32_t imageIndex = 0;
	const VkResult result = vkAcquireNextImageKHR(Device->Device, Swapchain, 1'000'000'000,
		semaphore != nullptr ? semaphore->semaphore : VK_NULL_HANDLE, fence != nullptr ? fence->fence : VK_NULL_HANDLE,
		&imageIndex);
	switch (result)
	{
	case VK_SUCCESS:
	case VK_SUBOPTIMAL_KHR:
		return int(imageIndex);
	case VK_ERROR_OUT_OF_DATE_KHR:
	case VK_ERROR_FULL_SCREEN_EXCLUSIVE_MODE_LOST_EXT:
		Lost = true;
		return -1;
	case VK_NOT_READY:
	case VK_TIMEOUT:
		return -1;
	default:
		VulkanError("Failed to acquire next image!");
	}
}

void VulkanSwapChain::QueuePresent(int imageIndex, VulkanSemaphore* semaphore)
{
	const uint32_t index = uint32_t(imageIndex);
	VkPresentInfoKHR presentInfo = {};
	presentInfo.sType = VK_STRUCTURE_TYPE_PRESENT_INFO_KHR;
	if (semaphore != nullptr)
	{
		presentInfo.waitSemaphoreCount = 1;
		presentInfo.pWaitSemaphores = &semaphore->semaphore;
	}
	presentInfo.swapchainCount = 1;
	presentInfo.pSwapchains = &Swapchain;
	presentInfo.pImageIndices = &index;
	presentInfo.pResults = nullptr;
	const VkResult result = vkQueuePresentKHR(Device->PresentQueue, &presentInfo);
	switch (result)
	{
	case VK_SUCCESS:
	case VK_SUBOPTIMAL_KHR:
		return;
	case VK_ERROR_OUT_OF_DATE_KHR:
	case VK_ERROR_SURFACE_LOST_KHR:
	case VK_ERROR_FULL_SCREEN_EXCLUSIVE_MODE_LOST_EXT:
		Lost = true;
		return;
	case VK_ERROR_OUT_OF_HOST_MEMORY:
	case VK_ERROR_OUT_OF_DEVICE_MEMORY:
		VulkanError("vkQueuePresentKHR failed: out of memory");
	case VK_ERROR_DEVICE_LOST:
		VulkanError("vkQueuePresentKHR failed: device lost");
	default:
		VulkanError("vkQueuePresentKHR failed");
	}
}
