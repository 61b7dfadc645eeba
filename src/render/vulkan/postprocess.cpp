#include "render/vulkan/postprocess.h"

#include "render/vulkan/command_buffers.h"
#include "render/vulkan/presentation.h"
#include "render/vulkan/render_buffers.h"
#include "render/vulkan/render_state.h"
#include "render/vulkan/vulkan_device.h"
#include "render/vulkan/wrapper/pipeline_builders.h"

VkPostprocess::VkPostprocess(VulkanRenderDevice* fb) : fb(fb)
{
}

VkPostprocess::~VkPostprocess() = default;

void VkPostprocess::SetActiveRenderTarget()
{
	VkRenderBuffers* buffers = fb->GetBuffers();
	fb->GetRenderState()->SetRenderTarget(&buffers->PipelineImage[mCurrentPipelineImage], nullptr,
		buffers->GetWidth(), buffers->GetHeight(), VK_FORMAT_R16G16B16A16_SFLOAT, VK_SAMPLE_COUNT_1_BIT);
}

VulkanRenderPass* VkPostprocess::PresentRenderPass(VkFormat format)
{
	if (!mPresentRenderPass || mPresentFormat != format)
	{
		// Waits for the acquisition at the stage the present submission waits
		// on; the image's old contents are never read.
		mPresentRenderPass = RenderPassBuilder()
			.AddAttachment(format, VK_SAMPLE_COUNT_1_BIT, VK_ATTACHMENT_LOAD_OP_CLEAR, VK_ATTACHMENT_STORE_OP_STORE,
				VK_IMAGE_LAYOUT_UNDEFINED, VK_IMAGE_LAYOUT_PRESENT_SRC_KHR)
			.AddSubpass()
			.AddSubpassColorAttachmentRef(0, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL)
			.AddExternalSubpassDependency(VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT,
				VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT, 0, VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT)
			.DebugName("VkPostprocess.PresentRenderPass")
			.Create(fb->GetDevice());
		mPresentFormat = format;
	}
	return mPresentRenderPass.get();
}

void VkPostprocess::DrawPresentTexture(const IntRect&, bool, bool)
{
	VkFramebufferManager* framebuffers = fb->GetFramebufferManager();
	const int index = framebuffers->AcquiredImageIndex;
	if (index < 0)
		return;
	VulkanSwapChain* swapChain = framebuffers->SwapChain.get();
	VulkanRenderPass* renderPass = PresentRenderPass(swapChain->Format.format);

	std::unique_ptr<VulkanFramebuffer>& framebuffer = framebuffers->PresentFramebuffers[index];
	if (!framebuffer)
	{
		framebuffer = FramebufferBuilder()
			.RenderPass(renderPass)
			.AddAttachment(swapChain->Views[size_t(index)].get())
			.Size(int(swapChain->ActualExtent.width), int(swapChain->ActualExtent.height))
			.DebugName("PresentFramebuffer")
			.Create(fb->GetDevice());
	}

	VkClearValue clear = {};
	for (int i = 0; i < 4; i++)
		clear.color.float32[i] = fb->sceneClearColor[i] / 255.0f;

	VkRenderPassBeginInfo begin = {};
	begin.sType = VK_STRUCTURE_TYPE_RENDER_PASS_BEGIN_INFO;
	begin.renderPass = renderPass->renderPass;
	begin.framebuffer = framebuffer->framebuffer;
	begin.renderArea.extent = swapChain->ActualExtent;
	begin.clearValueCount = 1;
	begin.pClearValues = &clear;

	VulkanCommandBuffer* commands = fb->GetCommands()->GetDrawCommands();
	commands->beginRenderPass(&begin, VK_SUBPASS_CONTENTS_INLINE);
	commands->endRenderPass();
}
