#pragma once
// The swap chain of the window: re-made when the window's size or the
// presentation settings change, an image acquired per frame and presented
// once the frame's last submission has drawn into it. A frame acquires its
// image when it ends, for the present pass, or earlier, to draw straight
// into it (the software renderer's picture in one pass).

#include <map>
#include <memory>

#include "render/vulkan/texture_image.h"
#include "render/vulkan/wrapper/objects.h"
#include "render/vulkan/wrapper/swap_chain.h"

class VulkanRenderDevice;
class VkRenderBuffers;

class VkFramebufferManager
{
public:
	explicit VkFramebufferManager(VulkanRenderDevice* fb);
	~VkFramebufferManager();
	VkFramebufferManager(const VkFramebufferManager&) = delete;
	VkFramebufferManager& operator=(const VkFramebufferManager&) = delete;

	// The frame's image, acquired unless the frame holds one already; false
	// when there is none (a minimised window, a lost swap chain).
	bool AcquireFrameImage();
	// The end of the frame's drawing: its image gets the present pass, or,
	// when the frame was drawn straight into it, is copied for what reads
	// the picture after the present and made ready to be presented.
	void AcquireImage();
	void QueuePresent();
	// The image the frame holds, as a target of the render state and the
	// passes; its layout is tracked from the acquisition on. Null when the
	// frame holds none.
	VkTextureImage* FrameImage();
	// True once after each acquisition: the submission that first draws
	// into the image waits until the presentation engine is done with it.
	bool TakeImageAvailableWait();

	std::map<int, std::unique_ptr<VulkanFramebuffer>> PresentFramebuffers;
	std::shared_ptr<VulkanSwapChain> SwapChain;
	int AcquiredImageIndex = -1;
	std::unique_ptr<VulkanSemaphore> SwapChainImageAvailableSemaphore;
	std::unique_ptr<VulkanSemaphore> RenderFinishedSemaphore;
	// What the last frame drawn straight into its image showed, copied
	// before it was presented (the presented image itself may not be read):
	// the wipe's start picture and a screenshot between frames read it.
	VkTextureImage ShownImage;
	VkFormat ShownFormat = VK_FORMAT_UNDEFINED;

	// Swap chains made since the manager was; the tests read it.
	int SwapChainCreateCount = 0;

private:
	void KeepShownImage(VkTextureImage* image);

	VulkanRenderDevice* fb = nullptr;
	// The swap chain's images as targets, by index; made on first use.
	std::map<int, VkTextureImage> FrameImages;
	// The buffers, and their count of images made, that the framebuffers
	// of FrameImages were made with.
	VkRenderBuffers* FramebuffersBuffers = nullptr;
	int FramebuffersImagesCreated = -1;
	bool HoldsImage = false;
	bool ImageAvailableWaitPending = false;
	int32_t CreatedWidth = 0;
	int32_t CreatedHeight = 0;
	bool CreatedVSync = false;
	bool CreatedHdr = false;
	bool CreatedExclusive = false;
};
