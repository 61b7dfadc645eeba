#include "render/vulkan/render_buffers.h"

#include <algorithm>

#include "console/cvars.h"
#include "render/postprocess/ambient_occlusion.h"
#include "render/vulkan/command_buffers.h"
#include "render/vulkan/postprocess.h"
#include "render/vulkan/presentation.h"
#include "render/vulkan/render_passes.h"
#include "render/vulkan/vulkan_device.h"
#include "render/vulkan/wrapper/pipeline_builders.h"
#include "render/vulkan/wrapper/resource_builders.h"
#include "utility/engine_errors.h"

VkRenderBuffers::VkRenderBuffers(VulkanRenderDevice* fb) : fb(fb)
{
}

// The members go in reverse order: the pipeline images from the second,
// the pipeline depth-stencil, then fog, normal, depth-stencil and colour of
// the scene; each image after its framebuffers and views.
VkRenderBuffers::~VkRenderBuffers() = default;

VkSampleCountFlagBits VkRenderBuffers::GetBestSampleCount()
{
	const int requested = gl_multisample;
	if (requested <= 0)
		return VK_SAMPLE_COUNT_1_BIT;
	const VkPhysicalDeviceLimits& limits = fb->GetDevice()->PhysicalDevice.Properties.Core.limits;
	const VkSampleCountFlags supported = limits.sampledImageColorSampleCounts &
		limits.sampledImageDepthSampleCounts & limits.sampledImageStencilSampleCounts;
	int best = 1;
	for (int count = 1; count <= std::min(requested, 64); count <<= 1)
	{
		if (supported & VkSampleCountFlags(count))
			best = count;
	}
	return VkSampleCountFlagBits(best);
}

bool VkRenderBuffers::SceneInPipeline() const
{
	// Ambient occlusion writes its result into the scene's colour through a
	// framebuffer with the scene's depth-stencil.
	return mSamples == VK_SAMPLE_COUNT_1_BIT && gl_ssao == 0;
}

void VkRenderBuffers::BeginFrame(int width, int height, int sceneWidth, int sceneHeight)
{
	if (width <= 0 || height <= 0)
		return;

	const VkSampleCountFlagBits samples = GetBestSampleCount();
	const bool sizeChanged = width != mWidth || height != mHeight;
	if (sizeChanged || samples != mSamples)
	{
		fb->GetCommands()->WaitForCommands(false, false);
		fb->GetRenderPassManager()->RenderBuffersReset();
	}
	if (sizeChanged)
		CreatePipeline(width, height);
	if (sizeChanged || samples != mSamples)
		CreateScene(width, height, samples);

	mWidth = width;
	mHeight = height;
	mSamples = samples;
	mSceneWidth = sceneWidth;
	mSceneHeight = sceneHeight;
}

void VkRenderBuffers::CreatePipeline(int width, int height)
{
	for (VkTextureImage& image : PipelineImage)
		image.Reset(fb);
	PipelineDepthStencil.Reset(fb);

	CreatePipelineDepthStencil(width, height);

	VkImageTransition barrier;
	barrier.AddImage(&PipelineDepthStencil, VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL, true);
	for (VkTextureImage& image : PipelineImage)
	{
		image.Image = ImageBuilder()
			.Size(width, height)
			.Format(VK_FORMAT_R16G16B16A16_SFLOAT)
			.Usage(VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT | VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_TRANSFER_SRC_BIT |
				VK_IMAGE_USAGE_TRANSFER_DST_BIT)
			.DebugName("VkRenderBuffers.PipelineImage")
			.Create(fb->GetDevice());
		ImagesCreated++;
		image.View = ImageViewBuilder()
			.Image(image.Image.get(), VK_FORMAT_R16G16B16A16_SFLOAT)
			.DebugName("VkRenderBuffers.PipelineView")
			.Create(fb->GetDevice());
		barrier.AddImage(&image, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL, true);
	}
	barrier.Execute(fb->GetCommands()->GetDrawCommands());
}

void VkRenderBuffers::CreateScene(int width, int height, VkSampleCountFlagBits samples)
{
	SceneColor.Reset(fb);
	SceneDepthStencil.Reset(fb);
	SceneNormal.Reset(fb);
	SceneFog.Reset(fb);

	CreateSceneColor(width, height, samples);
	CreateSceneDepthStencil(width, height, samples);
	CreateSceneNormal(width, height, samples);
	CreateSceneFog(width, height, samples);

	VkImageTransition()
		.AddImage(&SceneColor, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL, true)
		.AddImage(&SceneDepthStencil, VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL, true)
		.AddImage(&SceneNormal, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL, true)
		.AddImage(&SceneFog, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL, true)
		.Execute(fb->GetCommands()->GetDrawCommands());
}

void VkRenderBuffers::CreateDepthStencil(VkTextureImage& image, VkFormat& format, int width, int height,
	VkSampleCountFlagBits samples, const char* name, const char* viewName, const char* depthViewName)
{
	ImageBuilder builder;
	builder.Size(width, height);
	builder.Samples(samples);
	builder.Format(format);
	builder.Usage(VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT | VK_IMAGE_USAGE_SAMPLED_BIT);
	if (!builder.IsFormatSupported(fb->GetDevice()))
	{
		format = VK_FORMAT_D32_SFLOAT_S8_UINT;
		builder.Format(format);
		if (!builder.IsFormatSupported(fb->GetDevice()))
			I_FatalError("This device does not support any of the required depth stencil image formats.");
	}
	builder.DebugName(name);
	image.Image = builder.Create(fb->GetDevice());
	ImagesCreated++;
	image.AspectMask = VK_IMAGE_ASPECT_DEPTH_BIT | VK_IMAGE_ASPECT_STENCIL_BIT;
	image.View = ImageViewBuilder()
		.Image(image.Image.get(), format, VK_IMAGE_ASPECT_DEPTH_BIT | VK_IMAGE_ASPECT_STENCIL_BIT)
		.DebugName(viewName)
		.Create(fb->GetDevice());
	image.DepthOnlyView = ImageViewBuilder()
		.Image(image.Image.get(), format, VK_IMAGE_ASPECT_DEPTH_BIT)
		.DebugName(depthViewName)
		.Create(fb->GetDevice());
}

void VkRenderBuffers::CreatePipelineDepthStencil(int width, int height)
{
	CreateDepthStencil(PipelineDepthStencil, PipelineDepthStencilFormat, width, height, VK_SAMPLE_COUNT_1_BIT,
		"VkRenderBuffers.PipelineDepthStencil", "VkRenderBuffers.PipelineDepthStencilView",
		"VkRenderBuffers.PipelineDepthView");
}

void VkRenderBuffers::CreateSceneDepthStencil(int width, int height, VkSampleCountFlagBits samples)
{
	CreateDepthStencil(SceneDepthStencil, SceneDepthStencilFormat, width, height, samples,
		"VkRenderBuffers.SceneDepthStencil", "VkRenderBuffers.SceneDepthStencilView", "VkRenderBuffers.SceneDepthView");
}

void VkRenderBuffers::CreateSceneColor(int width, int height, VkSampleCountFlagBits samples)
{
	SceneColor.Image = ImageBuilder()
		.Size(width, height)
		.Samples(samples)
		.Format(VK_FORMAT_R16G16B16A16_SFLOAT)
		.Usage(VK_IMAGE_USAGE_TRANSFER_SRC_BIT | VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT)
		.DebugName("VkRenderBuffers.SceneColor")
		.Create(fb->GetDevice());
	ImagesCreated++;
	SceneColor.View = ImageViewBuilder()
		.Image(SceneColor.Image.get(), VK_FORMAT_R16G16B16A16_SFLOAT)
		.DebugName("VkRenderBuffers.SceneColorView")
		.Create(fb->GetDevice());
}

void VkRenderBuffers::CreateSceneNormal(int width, int height, VkSampleCountFlagBits samples)
{
	ImageBuilder builder;
	builder.Size(width, height);
	builder.Samples(samples);
	builder.Format(SceneNormalFormat);
	builder.Usage(VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT);
	if (!builder.IsFormatSupported(fb->GetDevice(),
			VK_FORMAT_FEATURE_COLOR_ATTACHMENT_BIT | VK_FORMAT_FEATURE_SAMPLED_IMAGE_BIT))
	{
		SceneNormalFormat = VK_FORMAT_R8G8B8A8_UNORM;
		builder.Format(SceneNormalFormat);
	}
	builder.DebugName("VkRenderBuffers.SceneNormal");
	SceneNormal.Image = builder.Create(fb->GetDevice());
	ImagesCreated++;
	SceneNormal.View = ImageViewBuilder()
		.Image(SceneNormal.Image.get(), SceneNormalFormat)
		.DebugName("VkRenderBuffers.SceneNormalView")
		.Create(fb->GetDevice());
}

void VkRenderBuffers::CreateSceneFog(int width, int height, VkSampleCountFlagBits samples)
{
	SceneFog.Image = ImageBuilder()
		.Size(width, height)
		.Samples(samples)
		.Format(VK_FORMAT_R8G8B8A8_UNORM)
		.Usage(VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT)
		.DebugName("VkRenderBuffers.SceneFog")
		.Create(fb->GetDevice());
	ImagesCreated++;
	SceneFog.View = ImageViewBuilder()
		.Image(SceneFog.Image.get(), VK_FORMAT_R8G8B8A8_UNORM)
		.DebugName("VkRenderBuffers.SceneFogView")
		.Create(fb->GetDevice());
}

VulkanFramebuffer* VkRenderBuffers::GetOutput(VkPPRenderPassSetup* passSetup, const PPOutput& output,
	WhichDepthStencil stencilTest, int& framebufferWidth, int& framebufferHeight)
{
	VkTextureImage* image = fb->GetTextureManager()->GetTexture(output.Type, output.Texture);
	VkImageView view = VK_NULL_HANDLE;
	std::unique_ptr<VulkanFramebuffer>* slot = nullptr;
	if (image != nullptr)
	{
		VkImageTransition transition;
		transition.AddImage(image, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL,
			output.Type == PPTextureType::NextPipelineTexture);
		if (stencilTest == WhichDepthStencil::Pipeline)
			transition.AddImage(&PipelineDepthStencil, VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL, false);
		else if (stencilTest == WhichDepthStencil::Scene)
			transition.AddImage(SceneDepthStencilImage(), VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL, false);
		transition.Execute(fb->GetCommands()->GetDrawCommands());

		view = image->View->view;
		framebufferWidth = image->Image->width;
		framebufferHeight = image->Image->height;
		slot = &image->PPFramebuffer;
	}
	else
	{
		VkFramebufferManager* framebuffers = fb->GetFramebufferManager();
		const int index = framebuffers->AcquiredImageIndex;
		VulkanSwapChain* swapChain = framebuffers->SwapChain.get();
		view = swapChain->Views[size_t(index)]->view;
		framebufferWidth = int(swapChain->ActualExtent.width);
		framebufferHeight = int(swapChain->ActualExtent.height);
		slot = &framebuffers->PresentFramebuffers[index];
	}

	if (*slot)
		return slot->get();

	FramebufferBuilder builder;
	builder.RenderPass(passSetup->RenderPass.get());
	builder.Size(framebufferWidth, framebufferHeight);
	builder.AddAttachment(view);
	if (stencilTest == WhichDepthStencil::Pipeline)
		builder.AddAttachment(PipelineDepthStencil.View.get());
	else if (stencilTest == WhichDepthStencil::Scene)
		builder.AddAttachment(SceneDepthStencilImage()->View.get());
	builder.DebugName("PPOutputFB");
	*slot = builder.Create(fb->GetDevice());
	return slot->get();
}
