#include "render/vulkan/render_buffers.h"

#include <algorithm>

#include "render/vulkan/command_buffers.h"
#include "render/vulkan/render_passes.h"
#include "render/vulkan/vulkan_device.h"
#include "render/vulkan/wrapper/pipeline_builders.h"
#include "render/vulkan/wrapper/resource_builders.h"

namespace
{

bool HasOptimalFeatures(VulkanDevice* device, VkFormat format, VkFormatFeatureFlags features)
{
	VkFormatProperties properties = {};
	vkGetPhysicalDeviceFormatProperties(device->PhysicalDevice.Device, format, &properties);
	return (properties.optimalTilingFeatures & features) == features;
}

} // namespace

VkRenderBuffers::VkRenderBuffers(VulkanRenderDevice* fb) : fb(fb)
{
	VulkanDevice* device = fb->GetDevice();
	const VkFormatFeatureFlags depthFeatures =
		VK_FORMAT_FEATURE_DEPTH_STENCIL_ATTACHMENT_BIT | VK_FORMAT_FEATURE_SAMPLED_IMAGE_BIT;
	if (!HasOptimalFeatures(device, VK_FORMAT_D24_UNORM_S8_UINT, depthFeatures))
	{
		PipelineDepthStencilFormat = VK_FORMAT_D32_SFLOAT_S8_UINT;
		SceneDepthStencilFormat = VK_FORMAT_D32_SFLOAT_S8_UINT;
	}
	if (!HasOptimalFeatures(device, SceneNormalFormat,
			VK_FORMAT_FEATURE_SAMPLED_IMAGE_BIT | VK_FORMAT_FEATURE_COLOR_ATTACHMENT_BIT))
		SceneNormalFormat = VK_FORMAT_R8G8B8A8_UNORM;
}

VkRenderBuffers::~VkRenderBuffers() = default;

void VkRenderBuffers::BeginFrame(int width, int height, int sceneWidth, int sceneHeight)
{
	width = std::max(width, 1);
	height = std::max(height, 1);
	if (width != mWidth || height != mHeight || !PipelineImage[0].Image)
	{
		fb->GetRenderPassManager()->RenderBuffersReset();
		CreatePipeline(width, height);
	}
	mWidth = width;
	mHeight = height;
	mSceneWidth = sceneWidth;
	mSceneHeight = sceneHeight;
}

void VkRenderBuffers::CreatePipeline(int width, int height)
{
	PipelineBarrier barrier;
	for (VkTextureImage& image : PipelineImage)
	{
		if (image.Image)
			image.Reset(fb);
		image.Image = ImageBuilder()
			.Size(width, height)
			.Format(VK_FORMAT_R16G16B16A16_SFLOAT)
			.Usage(VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT | VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_TRANSFER_SRC_BIT |
				VK_IMAGE_USAGE_TRANSFER_DST_BIT)
			.DebugName("VkRenderBuffers.PipelineImage")
			.Create(fb->GetDevice());
		image.View = ImageViewBuilder()
			.Image(image.Image.get(), VK_FORMAT_R16G16B16A16_SFLOAT)
			.DebugName("VkRenderBuffers.PipelineView")
			.Create(fb->GetDevice());
		// The render passes load what is there and expect the attachment
		// layout; a new image holds nothing worth keeping.
		barrier.AddImage(image.Image.get(), VK_IMAGE_LAYOUT_UNDEFINED, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL, 0,
			VK_ACCESS_COLOR_ATTACHMENT_READ_BIT | VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT, VK_IMAGE_ASPECT_COLOR_BIT);
		image.Layout = VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
	}
	barrier.Execute(fb->GetCommands()->GetDrawCommands(), VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT,
		VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT);
}
