#include "render/vulkan/texture_managers.h"

#include <cstring>

#include "console/cvars.h"
#include "render/vulkan/command_buffers.h"
#include "render/vulkan/vulkan_device.h"
#include "render/vulkan/wrapper/pipeline_builders.h"
#include "render/vulkan/wrapper/resource_builders.h"

EXTERN_CVAR(Int, gl_texture_filter)
EXTERN_CVAR(Float, gl_texture_filter_anisotropic)
EXTERN_CVAR(Int, gl_shadowmap_quality)

namespace
{

struct FilterRow
{
	VkFilter minFilter;
	VkFilter magFilter;
	VkSamplerMipmapMode mipmapMode;
	bool anisotropic;
};

const FilterRow FilterRows[] = {
	{VK_FILTER_NEAREST, VK_FILTER_NEAREST, VK_SAMPLER_MIPMAP_MODE_NEAREST, false},
	{VK_FILTER_NEAREST, VK_FILTER_NEAREST, VK_SAMPLER_MIPMAP_MODE_NEAREST, true},
	{VK_FILTER_LINEAR, VK_FILTER_LINEAR, VK_SAMPLER_MIPMAP_MODE_NEAREST, false},
	{VK_FILTER_LINEAR, VK_FILTER_LINEAR, VK_SAMPLER_MIPMAP_MODE_NEAREST, true},
	{VK_FILTER_LINEAR, VK_FILTER_LINEAR, VK_SAMPLER_MIPMAP_MODE_LINEAR, true},
	{VK_FILTER_NEAREST, VK_FILTER_NEAREST, VK_SAMPLER_MIPMAP_MODE_LINEAR, true},
	{VK_FILTER_LINEAR, VK_FILTER_NEAREST, VK_SAMPLER_MIPMAP_MODE_LINEAR, true},
};

} // namespace

VkSamplerManager::VkSamplerManager(VulkanRenderDevice* fb) : fb(fb)
{
	CreateHWSamplers();
	ShadowmapSampler = SamplerBuilder()
		.MipmapMode(VK_SAMPLER_MIPMAP_MODE_NEAREST)
		.MinFilter(VK_FILTER_NEAREST)
		.MagFilter(VK_FILTER_NEAREST)
		.AddressMode(VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE)
		.DebugName("VkRenderBuffers.ShadowmapSampler")
		.Create(fb->GetDevice());
	LightmapSampler = SamplerBuilder()
		.MipmapMode(VK_SAMPLER_MIPMAP_MODE_LINEAR)
		.MinFilter(VK_FILTER_LINEAR)
		.MagFilter(VK_FILTER_LINEAR)
		.AddressMode(VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE)
		.DebugName("VkRenderBuffers.LightmapSampler")
		.Create(fb->GetDevice());
}

VkSamplerManager::~VkSamplerManager()
{
	for (int i = 9; i >= 0; i--)
		mSamplers[i].reset();
	LightmapSampler.reset();
	ShadowmapSampler.reset();
}

void VkSamplerManager::CreateHWSamplers()
{
	const int row = gl_texture_filter < 0 || gl_texture_filter > 6 ? 4 : int(gl_texture_filter);
	const FilterRow& filter = FilterRows[row];
	const bool anisotropy = filter.anisotropic && fb->GetDevice()->EnabledFeatures.Core.samplerAnisotropy;
	const VkSamplerAddressMode repeat = VK_SAMPLER_ADDRESS_MODE_REPEAT;
	const VkSamplerAddressMode clamp = VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
	const VkSamplerAddressMode modes[4][2] = {{repeat, repeat}, {clamp, repeat}, {repeat, clamp}, {clamp, clamp}};

	for (int i = 0; i < 10; i++)
	{
		SamplerBuilder builder;
		if (i < 4)
		{
			builder.MinFilter(filter.minFilter).MagFilter(filter.magFilter).MipmapMode(filter.mipmapMode);
			if (anisotropy)
				builder.Anisotropy(gl_texture_filter_anisotropic).MaxLod(100.0f);
			else
				builder.MaxLod(0.25f);
			builder.AddressMode(modes[i][0], modes[i][1], repeat);
		}
		else if (i == 4 || i == 9)
		{
			builder.MinFilter(filter.magFilter).MagFilter(filter.magFilter).MipmapMode(VK_SAMPLER_MIPMAP_MODE_NEAREST);
			builder.MaxLod(0.25f);
			builder.AddressMode(i == 4 ? clamp : repeat, i == 4 ? clamp : repeat, repeat);
		}
		else
		{
			builder.MinFilter(VK_FILTER_NEAREST).MagFilter(VK_FILTER_NEAREST).MipmapMode(VK_SAMPLER_MIPMAP_MODE_NEAREST);
			builder.MaxLod(0.25f);
			builder.AddressMode(modes[i - 5][0], modes[i - 5][1], repeat);
		}
		builder.DebugName("VkSamplerManager.mSamplers");
		mSamplers[i] = builder.Create(fb->GetDevice());
	}
}

VkTextureManager::VkTextureManager(VulkanRenderDevice* fb) : fb(fb)
{
	CreateNullTexture();
	CreateShadowmap();
	TArray<uint16_t> black;
	black.Push(0);
	black.Push(0);
	black.Push(0);
	SetLightmap(1, 1, black);
}

VkTextureManager::~VkTextureManager()
{
	NullTextureView.reset();
	NullTexture.reset();
	Lightmap.RSFramebuffers.clear();
	Lightmap.View.reset();
	Lightmap.Image.reset();
	Shadowmap.RSFramebuffers.clear();
	Shadowmap.View.reset();
	Shadowmap.Image.reset();
}

void VkTextureManager::CreateNullTexture()
{
	NullTexture = ImageBuilder()
		.Format(VK_FORMAT_R8G8B8A8_UNORM)
		.Size(1, 1)
		.Usage(VK_IMAGE_USAGE_SAMPLED_BIT)
		.DebugName("VkDescriptorSetManager.NullTexture")
		.Create(fb->GetDevice());
	NullTextureView = ImageViewBuilder()
		.Image(NullTexture.get(), VK_FORMAT_R8G8B8A8_UNORM)
		.DebugName("VkDescriptorSetManager.NullTextureView")
		.Create(fb->GetDevice());
	PipelineBarrier()
		.AddImage(NullTexture.get(), VK_IMAGE_LAYOUT_UNDEFINED, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL, 0,
			VK_ACCESS_SHADER_READ_BIT, VK_IMAGE_ASPECT_COLOR_BIT)
		.Execute(fb->GetCommands()->GetTransferCommands(), VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT,
			VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT);
}

void VkTextureManager::CreateShadowmap()
{
	const int width = gl_shadowmap_quality > 0 ? int(gl_shadowmap_quality) : 512;
	Shadowmap.Image = ImageBuilder()
		.Size(width, 1024)
		.Format(VK_FORMAT_R32_SFLOAT)
		.Usage(VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT | VK_IMAGE_USAGE_SAMPLED_BIT)
		.DebugName("VkRenderBuffers.Shadowmap")
		.Create(fb->GetDevice());
	Shadowmap.View = ImageViewBuilder()
		.Image(Shadowmap.Image.get(), VK_FORMAT_R32_SFLOAT)
		.DebugName("VkRenderBuffers.ShadowmapView")
		.Create(fb->GetDevice());
	PipelineBarrier()
		.AddImage(Shadowmap.Image.get(), VK_IMAGE_LAYOUT_UNDEFINED, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL, 0,
			VK_ACCESS_SHADER_READ_BIT, VK_IMAGE_ASPECT_COLOR_BIT)
		.Execute(fb->GetCommands()->GetDrawCommands(), VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT,
			VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT);
	Shadowmap.Layout = VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL;
}

void VkTextureManager::SetLightmap(int size, int count, const TArray<uint16_t>& data)
{
	if (size <= 0 || count <= 0 || data.Size() < unsigned(size * size * count * 3))
		VulkanError("Lightmap data is smaller than its size");

	if (Lightmap.Image)
		Lightmap.Reset(fb);

	VulkanDevice* device = fb->GetDevice();
	Lightmap.Image = ImageBuilder()
		.Size(size, size, 1, count)
		.Format(VK_FORMAT_R16G16B16A16_SFLOAT)
		.Usage(VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_SAMPLED_BIT)
		.DebugName("VkRenderBuffers.Lightmap")
		.Create(device);
	Lightmap.View = ImageViewBuilder()
		.Type(VK_IMAGE_VIEW_TYPE_2D_ARRAY)
		.Image(Lightmap.Image.get(), VK_FORMAT_R16G16B16A16_SFLOAT)
		.DebugName("VkRenderBuffers.LightmapView")
		.Create(device);

	const size_t texels = size_t(size) * size * count;
	auto staging = BufferBuilder()
		.Size(texels * 8)
		.Usage(VK_BUFFER_USAGE_TRANSFER_SRC_BIT, VMA_MEMORY_USAGE_CPU_ONLY)
		.DebugName("VkHardwareTexture.mStagingBuffer")
		.Create(device);
	auto* out = static_cast<uint16_t*>(staging->Map(0, texels * 8));
	if (out == nullptr)
		VulkanError("Could not map vulkan buffer");
	for (size_t i = 0; i < texels; i++)
	{
		out[i * 4] = data[unsigned(i * 3)];
		out[i * 4 + 1] = data[unsigned(i * 3 + 1)];
		out[i * 4 + 2] = data[unsigned(i * 3 + 2)];
		out[i * 4 + 3] = 0x3c00;
	}
	staging->Unmap();

	VulkanCommandBuffer* cmd = fb->GetCommands()->GetTransferCommands();
	PipelineBarrier()
		.AddImage(Lightmap.Image.get(), VK_IMAGE_LAYOUT_UNDEFINED, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 0,
			VK_ACCESS_TRANSFER_WRITE_BIT, VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, count)
		.Execute(cmd, VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT);
	VkBufferImageCopy region = {};
	region.imageSubresource.aspectMask = VK_IMAGE_ASPECT_COLOR_BIT;
	region.imageSubresource.layerCount = uint32_t(count);
	region.imageExtent = {uint32_t(size), uint32_t(size), 1};
	cmd->copyBufferToImage(staging->buffer, Lightmap.Image->image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &region);
	PipelineBarrier()
		.AddImage(Lightmap.Image.get(), VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL,
			VK_ACCESS_TRANSFER_WRITE_BIT, VK_ACCESS_SHADER_READ_BIT, VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, count)
		.Execute(cmd, VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT);
	Lightmap.Layout = VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL;

	fb->GetCommands()->TransferDeleteList()->AddSized(std::move(staging));
}
