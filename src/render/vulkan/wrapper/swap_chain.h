#pragma once
// The swap chain of the device's surface: present mode from the vsync
// setting, format (with an HDR choice), extent and image count from the
// surface, one view per image. An out-of-date or lost surface makes it Lost,
// which tells its owner to create it again; a zero-sized window leaves it
// Lost without an error.

#include <memory>
#include <vector>

#include "render/vulkan/wrapper/objects.h"

struct VulkanSurfaceCapabilities
{
	VkSurfaceCapabilitiesKHR Capabilities = {};
	// Exclusive full screen is a feature of another platform's surfaces;
	// never asked for here, so never supported.
	struct
	{
		void* pNext = nullptr;
		VkBool32 fullScreenExclusiveSupported = VK_FALSE;
	} FullScreenExclusive;
	std::vector<VkPresentModeKHR> PresentModes;
	std::vector<VkSurfaceFormatKHR> Formats;
};

class VulkanSwapChain
{
public:
	explicit VulkanSwapChain(VulkanDevice* device);
	~VulkanSwapChain();
	VulkanSwapChain(const VulkanSwapChain&) = delete;
	VulkanSwapChain& operator=(const VulkanSwapChain&) = delete;

	// (Re)creates the swap chain for a window of that size.
	void Create(int width, int height, int imageCount, bool vsync, bool hdr, bool exclusivefullscreen);

	// The image to draw to next, or -1 when there is none; either argument
	// may be null.
	int AcquireImage(VulkanSemaphore* semaphore = nullptr, VulkanFence* fence = nullptr);
	void QueuePresent(int imageIndex, VulkanSemaphore* semaphore = nullptr);

	// One attempt; true when a new swap chain exists.
	bool CreateSwapchain(int width, int height, int imageCount, bool vsync, bool hdr, bool exclusivefullscreen);
	void SelectFormat(const VulkanSurfaceCapabilities& caps, bool hdr);
	VulkanSurfaceCapabilities GetSurfaceCapabilities(bool exclusivefullscreen);

	VulkanDevice* Device = nullptr;
	// No usable swap chain: the owner must Create before drawing.
	bool Lost = true;
	VkExtent2D ActualExtent = {};
	VkSwapchainKHR Swapchain = VK_NULL_HANDLE;
	VkSurfaceFormatKHR Format = {};
	VkPresentModeKHR PresentMode = VK_PRESENT_MODE_FIFO_KHR;
	// What the images may be used for: colour attachments, and transfer
	// sources where the surface supports it.
	VkImageUsageFlags ImageUsage = 0;
	// The image index of acquire and present is the index in these lists.
	std::vector<std::unique_ptr<VulkanImage>> Images;
	std::vector<std::unique_ptr<VulkanImageView>> Views;
};

class VulkanSwapChainBuilder
{
public:
	VulkanSwapChainBuilder();

	// A swap chain that is Lost until its first Create.
	std::shared_ptr<VulkanSwapChain> Create(VulkanDevice* device);
};
