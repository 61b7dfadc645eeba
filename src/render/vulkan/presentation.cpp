#include "render/vulkan/presentation.h"

#include "console/cvars.h"
#include "render/vulkan/command_buffers.h"
#include "render/vulkan/postprocess.h"
#include "render/vulkan/render_buffers.h"
#include "render/vulkan/render_state.h"
#include "render/vulkan/vulkan_device.h"
#include "render/vulkan/wrapper/pipeline_builders.h"
#include "render/vulkan/wrapper/resource_builders.h"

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
	FrameImages.clear();
	SwapChain.reset();
	PresentFramebuffers.clear();
}

bool VkFramebufferManager::AcquireFrameImage()
{
	if (HoldsImage)
		return true;

	const bool exclusive = fb->IsFullscreen() && vk_exclusivefullscreen;
	const int width = fb->GetClientWidth();
	const int height = fb->GetClientHeight();
	const bool vsync = fb->mVSync;
	const bool hdr = vk_hdr;

	if (SwapChain->Lost || width != CreatedWidth || height != CreatedHeight || vsync != CreatedVSync ||
		hdr != CreatedHdr || exclusive != CreatedExclusive)
	{
		PresentFramebuffers.clear();
		FrameImages.clear();
		CreatedWidth = width;
		CreatedHeight = height;
		CreatedVSync = vsync;
		CreatedHdr = hdr;
		CreatedExclusive = exclusive;
		SwapChain->Create(width, height, vsync ? 2 : 3, vsync, hdr, exclusive);
		SwapChainCreateCount++;
	}

	AcquiredImageIndex = SwapChain->AcquireImage(SwapChainImageAvailableSemaphore.get());
	HoldsImage = AcquiredImageIndex != -1;
	ImageAvailableWaitPending = HoldsImage;
	if (HoldsImage)
	{
		// What the image held before is gone: presented, or never drawn.
		FrameImage()->Layout = VK_IMAGE_LAYOUT_UNDEFINED;
	}
	return HoldsImage;
}

void VkFramebufferManager::AcquireImage()
{
	if (!AcquireFrameImage())
		return;
	if (fb->DrawsIntoFrameImage())
		KeepShownImage(FrameImage());
	else
		fb->GetPostprocess()->DrawPresentTexture(fb->outputLetterbox, true, false);
}

void VkFramebufferManager::KeepShownImage(VkTextureImage* image)
{
	fb->GetRenderState()->EndRenderPass();
	VulkanDevice* device = fb->GetDevice();
	const VkFormat format = SwapChain->Format.format;
	if (!ShownImage.Image || ShownImage.Image->width != image->Image->width ||
		ShownImage.Image->height != image->Image->height || ShownFormat != format)
	{
		ShownImage.Reset(fb);
		ShownImage.Image = ImageBuilder()
			.Format(format)
			.Size(image->Image->width, image->Image->height)
			.Usage(VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_TRANSFER_SRC_BIT)
			.DebugName("VkFramebufferManager.ShownImage")
			.Create(device);
		ShownFormat = format;
	}

	VulkanCommandBuffer* commands = fb->GetCommands()->GetDrawCommands();
	VkImageTransition()
		.AddImage(image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, false)
		.AddImage(&ShownImage, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, true)
		.Execute(commands);
	VkImageCopy region = {};
	region.srcSubresource.aspectMask = VK_IMAGE_ASPECT_COLOR_BIT;
	region.srcSubresource.layerCount = 1;
	region.dstSubresource = region.srcSubresource;
	region.extent = {uint32_t(image->Image->width), uint32_t(image->Image->height), 1};
	commands->copyImage(image->Image->image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, ShownImage.Image->image,
		VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &region);
	VkImageTransition().AddImage(image, VK_IMAGE_LAYOUT_PRESENT_SRC_KHR, false).Execute(commands);
}

VkTextureImage* VkFramebufferManager::FrameImage()
{
	if (!HoldsImage)
		return nullptr;
	// The framebuffers of the 2D layer hold the buffers' depth-stencil image
	// of their time: once the buffers make their images again they go.
	VkRenderBuffers* buffers = fb->GetBuffers();
	if (buffers != FramebuffersBuffers || buffers->ImagesCreated != FramebuffersImagesCreated)
	{
		DeletionList* deletions = fb->GetCommands()->DrawDeleteList();
		for (auto& [index, target] : FrameImages)
		{
			for (auto& item : target.RSFramebuffers)
				deletions->Add(std::move(item.second));
			target.RSFramebuffers.clear();
		}
		FramebuffersBuffers = buffers;
		FramebuffersImagesCreated = buffers->ImagesCreated;
	}
	VkTextureImage& image = FrameImages[AcquiredImageIndex];
	if (!image.Image)
	{
		const size_t index = size_t(AcquiredImageIndex);
		// The swap chain owns the image: this record refers to it and
		// leaves it alone when it goes.
		image.Image = std::make_unique<VulkanImage>(fb->GetDevice(), SwapChain->Images[index]->image, nullptr,
			int(SwapChain->ActualExtent.width), int(SwapChain->ActualExtent.height), 1, 1);
		image.View = ImageViewBuilder()
			.Image(image.Image.get(), SwapChain->Format.format)
			.DebugName("VkFramebufferManager.FrameImageView")
			.Create(fb->GetDevice());
	}
	return &image;
}

bool VkFramebufferManager::TakeImageAvailableWait()
{
	const bool pending = ImageAvailableWaitPending;
	ImageAvailableWaitPending = false;
	return pending;
}

void VkFramebufferManager::QueuePresent()
{
	if (HoldsImage)
		SwapChain->QueuePresent(AcquiredImageIndex, RenderFinishedSemaphore.get());
	HoldsImage = false;
}
