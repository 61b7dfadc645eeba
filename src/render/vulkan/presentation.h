#pragma once
// The swap chain of the window: re-made when the window's size or the
// presentation settings change, an image acquired per frame and presented
// once the frame's last submission has drawn into it.

#include <map>
#include <memory>

#include "render/vulkan/wrapper/objects.h"
#include "render/vulkan/wrapper/swap_chain.h"

class VulkanRenderDevice;

class VkFramebufferManager
{
public:
	explicit VkFramebufferManager(VulkanRenderDevice* fb);
	~VkFramebufferManager();
	VkFramebufferManager(const VkFramebufferManager&) = delete;
	VkFramebufferManager& operator=(const VkFramebufferManager&) = delete;

	void AcquireImage();
	void QueuePresent();

	std::map<int, std::unique_ptr<VulkanFramebuffer>> PresentFramebuffers;
	std::shared_ptr<VulkanSwapChain> SwapChain;
	int AcquiredImageIndex = -1;
	std::unique_ptr<VulkanSemaphore> SwapChainImageAvailableSemaphore;
	std::unique_ptr<VulkanSemaphore> RenderFinishedSemaphore;

	// Swap chains made since the manager was; the tests read it.
	int SwapChainCreateCount = 0;

private:
	VulkanRenderDevice* fb = nullptr;
	int32_t CreatedWidth = 0;
	int32_t CreatedHeight = 0;
	bool CreatedVSync = false;
	bool CreatedHdr = false;
	bool CreatedExclusive = false;
};
