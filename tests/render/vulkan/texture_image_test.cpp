// Images and their layout changes on lavapipe: the barrier a transition
// records (stages, accesses, the discarded old contents), transitions that
// record nothing, the layouts the backend refuses, and the mipmap chain the
// blits fill, read back from its last level.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "render/vulkan/lavapipe_device.h"
#include "render/vulkan/texture_image.h"
#include "render/vulkan/wrapper/pipeline_builders.h"
#include "render/vulkan/wrapper/resource_builders.h"
#include "utility/engine_errors.h"

// Named: the unity build puts the test files of this folder together.
namespace textureimagetest
{

struct RecordedBarrier
{
	VkPipelineStageFlags srcStages;
	VkPipelineStageFlags dstStages;
	std::vector<VkImageMemoryBarrier> images;
};
std::vector<RecordedBarrier> recordedBarriers;
int recordedBlits = 0;
PFN_vkCmdPipelineBarrier realPipelineBarrier = nullptr;
PFN_vkCmdBlitImage realBlitImage = nullptr;

void VKAPI_PTR RecordPipelineBarrier(VkCommandBuffer commands, VkPipelineStageFlags srcStages,
	VkPipelineStageFlags dstStages, VkDependencyFlags flags, uint32_t memoryCount, const VkMemoryBarrier* memory,
	uint32_t bufferCount, const VkBufferMemoryBarrier* buffers, uint32_t imageCount, const VkImageMemoryBarrier* images)
{
	recordedBarriers.push_back({srcStages, dstStages, std::vector<VkImageMemoryBarrier>(images, images + imageCount)});
	realPipelineBarrier(commands, srcStages, dstStages, flags, memoryCount, memory, bufferCount, buffers, imageCount,
		images);
}

void VKAPI_PTR CountBlit(VkCommandBuffer commands, VkImage source, VkImageLayout sourceLayout, VkImage destination,
	VkImageLayout destinationLayout, uint32_t count, const VkImageBlit* regions, VkFilter filter)
{
	recordedBlits++;
	realBlitImage(commands, source, sourceLayout, destination, destinationLayout, count, regions, filter);
}

class TextureImagesOnLavapipe : public lavapipe::DeviceTest
{
protected:
	void SetUp() override
	{
		lavapipe::DeviceTest::SetUp();
		recordedBarriers.clear();
		recordedBlits = 0;
		realPipelineBarrier = vkCmdPipelineBarrier;
		realBlitImage = vkCmdBlitImage;
	}

	void RunOnce(const std::function<void(VulkanCommandBuffer*)>& record)
	{
		auto pool = CommandPoolBuilder().DebugName("test.pool").Create(device.get());
		auto commands = pool->allocateBuffer();
		commands->begin();
		{
			lavapipe::EntryPointSwap<PFN_vkCmdPipelineBarrier> barriers(vkCmdPipelineBarrier, RecordPipelineBarrier);
			lavapipe::EntryPointSwap<PFN_vkCmdBlitImage> blits(vkCmdBlitImage, CountBlit);
			record(commands.get());
		}
		commands->end();
		auto fence = FenceBuilder().DebugName("test.fence").Create(device.get());
		QueueSubmit().AddCommandBuffer(commands.get()).Execute(device.get(), device->GraphicsQueue, fence.get());
		ASSERT_EQ(vkWaitForFences(device->Device, 1, &fence->fence, VK_TRUE, UINT64_MAX), VK_SUCCESS);
	}

	void MakeImage(VkTextureImage& image, int width, int height, int levels, VkFormat format, VkImageUsageFlags usage)
	{
		image.Image = ImageBuilder()
						  .Size(width, height, levels)
						  .Format(format)
						  .Usage(usage)
						  .DebugName("test.image")
						  .Create(device.get());
	}
};

TEST_F(TextureImagesOnLavapipe, TransitionsRecordOneBarrierWithTheLayoutsStagesAndAccesses)
{
	VkTextureImage color, depth;
	MakeImage(color, 4, 4, 1, VK_FORMAT_R8G8B8A8_UNORM,
		VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT | VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT);
	MakeImage(depth, 4, 4, 1, VK_FORMAT_D24_UNORM_S8_UINT, VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT);
	depth.AspectMask = VK_IMAGE_ASPECT_DEPTH_BIT | VK_IMAGE_ASPECT_STENCIL_BIT;

	RunOnce([&](VulkanCommandBuffer* cmd) {
		VkImageTransition()
			.AddImage(&color, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, true)
			.AddImage(&depth, VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL, true)
			.Execute(cmd);
		// Kept contents: the barrier starts from the tracked layout.
		VkImageTransition().AddImage(&color, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL, false).Execute(cmd);
		// Already there: nothing is recorded at all.
		VkImageTransition().AddImage(&color, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL, false).Execute(cmd);
	});

	ASSERT_EQ(recordedBarriers.size(), 2u);
	const RecordedBarrier& first = recordedBarriers[0];
	EXPECT_EQ(first.srcStages, VkPipelineStageFlags(VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT));
	EXPECT_EQ(first.dstStages, VkPipelineStageFlags(VK_PIPELINE_STAGE_TRANSFER_BIT |
									VK_PIPELINE_STAGE_EARLY_FRAGMENT_TESTS_BIT |
									VK_PIPELINE_STAGE_LATE_FRAGMENT_TESTS_BIT));
	ASSERT_EQ(first.images.size(), 2u);
	EXPECT_EQ(first.images[0].oldLayout, VK_IMAGE_LAYOUT_UNDEFINED);
	EXPECT_EQ(first.images[0].newLayout, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL);
	EXPECT_EQ(first.images[0].srcAccessMask, 0u);
	EXPECT_EQ(first.images[0].dstAccessMask, VkAccessFlags(VK_ACCESS_TRANSFER_WRITE_BIT));
	EXPECT_EQ(first.images[1].subresourceRange.aspectMask,
		VkImageAspectFlags(VK_IMAGE_ASPECT_DEPTH_BIT | VK_IMAGE_ASPECT_STENCIL_BIT));
	EXPECT_EQ(first.images[1].dstAccessMask,
		VkAccessFlags(VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_READ_BIT | VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_WRITE_BIT));

	const RecordedBarrier& second = recordedBarriers[1];
	EXPECT_EQ(second.srcStages, VkPipelineStageFlags(VK_PIPELINE_STAGE_TRANSFER_BIT));
	EXPECT_EQ(second.dstStages, VkPipelineStageFlags(VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT));
	ASSERT_EQ(second.images.size(), 1u);
	EXPECT_EQ(second.images[0].oldLayout, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL);
	EXPECT_EQ(second.images[0].srcAccessMask, VkAccessFlags(VK_ACCESS_TRANSFER_WRITE_BIT));
	EXPECT_EQ(second.images[0].dstAccessMask, VkAccessFlags(VK_ACCESS_SHADER_READ_BIT));
	EXPECT_EQ(color.Layout, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL);
	EXPECT_EQ(depth.Layout, VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL);
}

TEST_F(TextureImagesOnLavapipe, LayoutsWithoutARowEndTheProgram)
{
	struct Case
	{
		VkImageLayout from;
		VkImageLayout to;
		const char* message;
	};
	const Case cases[] = {
		{VK_IMAGE_LAYOUT_GENERAL, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL,
			"Unimplemented src image layout transition\n"},
		{VK_IMAGE_LAYOUT_DEPTH_STENCIL_READ_ONLY_OPTIMAL, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL,
			"Unimplemented src image layout transition\n"},
		{VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL, VK_IMAGE_LAYOUT_UNDEFINED,
			"Unimplemented dst image layout transition\n"},
		{VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL, VK_IMAGE_LAYOUT_DEPTH_STENCIL_READ_ONLY_OPTIMAL,
			"Unimplemented dst image layout transition\n"},
		// A presented image is the presentation engine's until acquired
		// again, and then of no use.
		{VK_IMAGE_LAYOUT_PRESENT_SRC_KHR, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL,
			"Unimplemented src image layout transition\n"},
	};
	for (const Case& c : cases)
	{
		VkTextureImage image;
		image.Layout = c.from;
		VkImageTransition transition;
		std::string message;
		try
		{
			transition.AddImage(&image, c.to, false);
		}
		catch (const CFatalError& error)
		{
			message = error.what();
		}
		FatalErrorRaised = false;
		ConsoleOutputClosed = false;
		EXPECT_EQ(message, c.message) << c.from << " -> " << c.to;
		EXPECT_FALSE(transition.NeedsBarrier());
		EXPECT_EQ(image.Layout, c.from);
	}
}

TEST_F(TextureImagesOnLavapipe, MipmapsFillEveryLevelDownToOneTexel)
{
	struct Case
	{
		int width, height, levels;
		size_t barriers;
	};
	// Each halving takes two barriers and a blit; one more barrier ends the
	// last level.
	const Case cases[] = {{256, 64, 9, 17}, {1, 1, 1, 1}, {2, 8, 4, 7}};
	for (const Case& c : cases)
	{
		recordedBarriers.clear();
		recordedBlits = 0;
		VkTextureImage image;
		MakeImage(image, c.width, c.height, c.levels, VK_FORMAT_B8G8R8A8_UNORM,
			VK_IMAGE_USAGE_TRANSFER_SRC_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_SAMPLED_BIT);
		const size_t bytes = size_t(c.width) * size_t(c.height) * 4;
		auto staging = BufferBuilder()
						   .Size(bytes)
						   .Usage(VK_BUFFER_USAGE_TRANSFER_SRC_BIT | VK_BUFFER_USAGE_TRANSFER_DST_BIT,
							   VMA_MEMORY_USAGE_CPU_ONLY)
						   .DebugName("test.staging")
						   .Create(device.get());
		auto* texels = static_cast<uint8_t*>(staging->Map(0, bytes));
		for (size_t i = 0; i < bytes; i += 4)
		{
			texels[i] = 0x40;
			texels[i + 1] = 0x80;
			texels[i + 2] = 0xC0;
			texels[i + 3] = 0xFF;
		}
		staging->Unmap();

		const uint32_t last = uint32_t(c.levels - 1);
		RunOnce([&](VulkanCommandBuffer* cmd) {
			VkImageTransition().AddImage(&image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, true).Execute(cmd);
			VkBufferImageCopy region = {};
			region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
			region.imageExtent = {uint32_t(c.width), uint32_t(c.height), 1};
			cmd->copyBufferToImage(staging->buffer, image.Image->image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1,
				&region);
			const size_t before = recordedBarriers.size();
			image.GenerateMipmaps(cmd);
			EXPECT_EQ(recordedBarriers.size() - before, c.barriers) << c.width << "x" << c.height;

			PipelineBarrier()
				.AddImage(image.Image.get(), VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL,
					VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, VK_ACCESS_SHADER_READ_BIT, VK_ACCESS_TRANSFER_READ_BIT,
					VK_IMAGE_ASPECT_COLOR_BIT, int(last))
				.Execute(cmd, VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT);
			VkBufferImageCopy back = {};
			back.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, last, 0, 1};
			back.imageExtent = {1, 1, 1};
			cmd->copyImageToBuffer(image.Image->image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, staging->buffer, 1,
				&back);
		});
		EXPECT_EQ(recordedBlits, c.levels - 1);
		EXPECT_EQ(image.Layout, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL);
		const auto* texel = static_cast<const uint8_t*>(staging->Map(0, 4));
		EXPECT_EQ(std::vector<uint8_t>(texel, texel + 4), (std::vector<uint8_t>{0x40, 0x80, 0xC0, 0xFF}));
		staging->Unmap();
	}
}

} // namespace textureimagetest
