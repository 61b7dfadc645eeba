#include "render/vulkan/presentation.h"

#include "console/cvars.h"
#include "render/vulkan/postprocess.h"
#include "render/vulkan/vulkan_device.h"
#include "render/vulkan/wrapper/pipeline_builders.h"

EXTERN_CVAR(Bool, vk_hdr)
EXTERN_CVAR(Bool, vk_exclusivefullscreen)

VkFramebufferManager::VkFramebufferManager(VulkanRenderDevice* fb) : fb(fb)
{
	VulkanDevice* device = fb->GetDevice();
	SwapChain = VulkanSwapChainBuilder().Create(device);
	SwapChainImageAvailableSemaphore =
		SemaphoreBuilder().DebugName("SwapChainImageAvailableSemaphore").Create(device);
	RenderFinishedSemaphore = SemaphoreBuilder().DebugName("RenderFinishedSemaphore").Create(device);
	AcquiredImageIndex = -1;
}

VkFramebufferManager::~VkFramebufferManager()
{
	RenderFinishedSemaphore.reset();
	SwapChainImageAvailableSemaphore.reset();
	SwapChain.reset();
	PresentFramebuffers.clear();
}

void VkFramebufferManager::AcquireImage()
{
	const bool exclusive = fb->IsFullscreen() && vk_exclusivefullscreen;
	const int width = fb->GetClientWidth();
	const int height = fb->GetClientHeight();
	const bool vsync = fb->mVSync;
	const bool hdr = vk_hdr;

	if (SwapChain->Lost || width != CreatedWidth || height != CreatedHeight || vsync != CreatedVSync ||
		hdr != CreatedHdr || exclusive != CreatedExclusive)
	{
		PresentFramebuffers.clear();
		CreatedWidth = width;
		CreatedHeight = height;
		CreatedVSync = vsync;
		CreatedHdr = hdr;
		CreatedExclusive = exclusive;
		SwapChain->Create(width, height, vsync ? 2 : 3, vsync, hdr, exclusive);
		SwapChainCreateCount++;
	}

	AcquiredImageIndex = SwapChain->AcquireImage(SwapChainImageAvailableSemaphore.get());
	if (AcquiredImageIndex != -1)
		fb->GetPostprocess()->DrawPresentTexture(fb->outputLetterbox, true, false);
}

void VkFramebufferManager::QueuePresent()
{
	if (AcquiredImageIndex != -1)
		SwapChain->QueuePresent(AcquiredImageIndex, RenderFinishedSemaphore.get());
}
