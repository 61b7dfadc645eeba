#include "render/vulkan/texture_image.h"

#include <algorithm>

#include "render/vulkan/command_buffers.h"
#include "render/vulkan/vulkan_device.h"
#include "utility/engine_errors.h"

void VkTextureImage::Reset(VulkanRenderDevice* fb)
{
	AspectMask = VK_IMAGE_ASPECT_COLOR_BIT;
	Layout = VK_IMAGE_LAYOUT_UNDEFINED;
	DeletionList* deletions = fb->GetCommands()->DrawDeleteList();
	deletions->Add(std::move(PPFramebuffer));
	for (auto& item : RSFramebuffers)
		deletions->Add(std::move(item.second));
	RSFramebuffers.clear();
	deletions->Add(std::move(DepthOnlyView));
	deletions->Add(std::move(View));
	deletions->Add(std::move(Image));
}

void VkTextureImage::GenerateMipmaps(VulkanCommandBuffer* cmd)
{
	int mipWidth = Image->width;
	int mipHeight = Image->height;
	int i = 0;
	while (mipWidth > 1 || mipHeight > 1)
	{
		PipelineBarrier()
			.AddImage(Image.get(), Layout, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, VK_ACCESS_TRANSFER_WRITE_BIT,
				VK_ACCESS_TRANSFER_READ_BIT, VK_IMAGE_ASPECT_COLOR_BIT, i)
			.AddImage(Image.get(), VK_IMAGE_LAYOUT_UNDEFINED, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
				VK_ACCESS_TRANSFER_WRITE_BIT, VK_ACCESS_TRANSFER_READ_BIT, VK_IMAGE_ASPECT_COLOR_BIT, i + 1)
			.Execute(cmd, VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT);
		Layout = VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL;

		const int nextWidth = std::max(mipWidth >> 1, 1);
		const int nextHeight = std::max(mipHeight >> 1, 1);

		VkImageBlit blit = {};
		blit.srcOffsets[1] = {mipWidth, mipHeight, 1};
		blit.srcSubresource.aspectMask = VK_IMAGE_ASPECT_COLOR_BIT;
		blit.srcSubresource.mipLevel = uint32_t(i);
		blit.srcSubresource.layerCount = 1;
		blit.dstOffsets[1] = {nextWidth, nextHeight, 1};
		blit.dstSubresource.aspectMask = VK_IMAGE_ASPECT_COLOR_BIT;
		blit.dstSubresource.mipLevel = uint32_t(i + 1);
		blit.dstSubresource.layerCount = 1;
		cmd->blitImage(Image->image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, Image->image,
			VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &blit, VK_FILTER_LINEAR);

		PipelineBarrier()
			.AddImage(Image.get(), VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL,
				VK_ACCESS_TRANSFER_READ_BIT, VK_ACCESS_SHADER_READ_BIT, VK_IMAGE_ASPECT_COLOR_BIT, i)
			.Execute(cmd, VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT);

		mipWidth = nextWidth;
		mipHeight = nextHeight;
		i++;
	}

	PipelineBarrier()
		.AddImage(Image.get(), VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL,
			VK_ACCESS_TRANSFER_WRITE_BIT, VK_ACCESS_SHADER_READ_BIT, VK_IMAGE_ASPECT_COLOR_BIT, i)
		.Execute(cmd, VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT);
	Layout = VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL;
}

namespace
{

// Stages and accesses of a layout on one side of a barrier; a layout
// without a row is one the backend never moves an image from or to.
struct LayoutUse
{
	VkPipelineStageFlags stages;
	VkAccessFlags accesses;
};

// The rows both sides share.
bool LayoutSharedUse(VkImageLayout layout, LayoutUse& use)
{
	switch (layout)
	{
	case VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL:
		use = {VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT,
			VK_ACCESS_COLOR_ATTACHMENT_READ_BIT | VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT};
		return true;
	case VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL:
		use = {VK_PIPELINE_STAGE_EARLY_FRAGMENT_TESTS_BIT | VK_PIPELINE_STAGE_LATE_FRAGMENT_TESTS_BIT,
			VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_READ_BIT | VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_WRITE_BIT};
		return true;
	case VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL:
		use = {VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT, VK_ACCESS_SHADER_READ_BIT};
		return true;
	case VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL:
		use = {VK_PIPELINE_STAGE_TRANSFER_BIT, VK_ACCESS_TRANSFER_READ_BIT};
		return true;
	case VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL:
		use = {VK_PIPELINE_STAGE_TRANSFER_BIT, VK_ACCESS_TRANSFER_WRITE_BIT};
		return true;
	default:
		return false;
	}
}

// Nothing of an undefined image needs to be waited for.
bool LayoutSourceUse(VkImageLayout layout, LayoutUse& use)
{
	if (layout == VK_IMAGE_LAYOUT_UNDEFINED)
	{
		use = {VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT, 0};
		return true;
	}
	return LayoutSharedUse(layout, use);
}

// An image goes to the general layout only to be written by the CPU, and
// to the present layout only to be presented, which no stage of the queue
// waits for.
bool LayoutTargetUse(VkImageLayout layout, LayoutUse& use)
{
	if (layout == VK_IMAGE_LAYOUT_GENERAL)
	{
		use = {VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT, 0};
		return true;
	}
	if (layout == VK_IMAGE_LAYOUT_PRESENT_SRC_KHR)
	{
		use = {VK_PIPELINE_STAGE_BOTTOM_OF_PIPE_BIT, 0};
		return true;
	}
	return LayoutSharedUse(layout, use);
}

} // namespace

VkImageTransition& VkImageTransition::AddImage(VkTextureImage* image, VkImageLayout targetLayout,
	bool undefinedSrcLayout, int baseMipLevel, int levelCount)
{
	if (image->Layout == targetLayout)
		return *this;

	LayoutUse source, target;
	if (!LayoutSourceUse(image->Layout, source))
		I_FatalError("Unimplemented src image layout transition\n");
	if (!LayoutTargetUse(targetLayout, target))
		I_FatalError("Unimplemented dst image layout transition\n");

	srcStageMask |= source.stages;
	dstStageMask |= target.stages;
	barrier.AddImage(image->Image.get(), undefinedSrcLayout ? VK_IMAGE_LAYOUT_UNDEFINED : image->Layout,
		targetLayout, source.accesses, target.accesses, image->AspectMask, baseMipLevel, levelCount);

	needbarrier = true;
	image->Layout = targetLayout;
	return *this;
}

void VkImageTransition::Execute(VulkanCommandBuffer* cmdbuffer)
{
	if (needbarrier)
		barrier.Execute(cmdbuffer, srcStageMask, dstStageMask);
}
