#pragma once
// Every image of the Vulkan device with its views, the layout it is in after
// all commands recorded so far and the framebuffers made for it; and the
// batch of layout changes that turns into one pipeline barrier. The layout
// is tracked at recording time, so code that records into an image asks
// for the layout it needs and never guesses the current one.

#include <cstdint>
#include <map>
#include <memory>

#include "render/vulkan/render_passes.h"
#include "render/vulkan/wrapper/objects.h"
#include "render/vulkan/wrapper/pipeline_builders.h"

class VulkanRenderDevice;

struct VkTextureImage
{
	// Retires the objects through the draw deletion list, since the GPU may
	// still be using them, and forgets the layout.
	void Reset(VulkanRenderDevice* fb);

	// Fills levels 1 and up from level 0 by linear blits; every level ends
	// shader-readable. Level 0 may be in any layout a transition starts from.
	void GenerateMipmaps(VulkanCommandBuffer* cmd);

	std::unique_ptr<VulkanImage> Image;
	std::unique_ptr<VulkanImageView> View;
	std::unique_ptr<VulkanImageView> DepthOnlyView;
	VkImageLayout Layout = VK_IMAGE_LAYOUT_UNDEFINED;
	VkImageAspectFlags AspectMask = VK_IMAGE_ASPECT_COLOR_BIT;
	std::unique_ptr<VulkanFramebuffer> PPFramebuffer;
	std::map<VkRenderPassKey, std::unique_ptr<VulkanFramebuffer>, BytewiseLess<VkRenderPassKey>> RSFramebuffers;
};

class VkImageTransition
{
public:
	// Moves the image to the layout (nothing when it is there already);
	// discarding lets the barrier start from the undefined layout, which
	// spares the old contents. A layout the image cannot come from or go to
	// is a fault of the program and ends it.
	VkImageTransition& AddImage(VkTextureImage* image, VkImageLayout targetLayout, bool undefinedSrcLayout,
		int baseMipLevel = 0, int levelCount = 1);
	// Records the barrier when a transition was added; otherwise nothing.
	void Execute(VulkanCommandBuffer* cmdbuffer);

	bool NeedsBarrier() const { return needbarrier; }

private:
	PipelineBarrier barrier;
	uint32_t srcStageMask = 0;
	uint32_t dstStageMask = 0;
	bool needbarrier = false;
};
