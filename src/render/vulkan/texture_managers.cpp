#include "render/vulkan/texture_managers.h"

#include <algorithm>
#include <cstring>

#include "console/cvars.h"
#include "render/postprocess/ambient_occlusion.h"
#include "render/scene/hardware_settings.h"
#include "render/vulkan/command_buffers.h"
#include "render/vulkan/hardware_texture.h"
#include "render/vulkan/postprocess.h"
#include "render/vulkan/pp_texture.h"
#include "render/vulkan/render_buffers.h"
#include "render/vulkan/vulkan_device.h"
#include "render/vulkan/wrapper/errors.h"
#include "render/vulkan/wrapper/pipeline_builders.h"
#include "render/vulkan/wrapper/resource_builders.h"
#include "utility/engine_errors.h"
#include "utility/printf.h"
#include "utility/system_hooks.h"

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

// The software renderer's picture is shown texel for texel whatever the
// filter setting says.
const FilterRow& CurrentFilterRow()
{
	if (SystemHooks.DisableTextureFilter != nullptr && SystemHooks.DisableTextureFilter())
		return FilterRows[0];
	const int row = gl_texture_filter < 0 || gl_texture_filter > 6 ? 4 : int(gl_texture_filter);
	return FilterRows[row];
}

} // namespace

float SceneSamplerAnisotropy(bool deviceEnabled, VkPhysicalDeviceType type, float deviceLimit, float requested)
{
	if (!deviceEnabled || type == VK_PHYSICAL_DEVICE_TYPE_CPU || !(requested > 1.0f))
		return 0.0f;
	return std::min(requested, std::max(deviceLimit, 1.0f));
}

VkSamplerManager::VkSamplerManager(VulkanRenderDevice* fb) : fb(fb)
{
	CreateHWSamplers();
	CreateShadowmapSampler();
	CreateLightmapSampler();
}

VkSamplerManager::~VkSamplerManager()
{
	for (int i = 3; i >= 0; i--)
		mPPSamplers[i].reset();
	for (int i = 9; i >= 0; i--)
		mSamplers[i].reset();
	LightmapSampler.reset();
	ShadowmapSampler.reset();
}

void VkSamplerManager::ResetHWSamplers()
{
	DeleteHWSamplers();
	CreateHWSamplers();
}

void VkSamplerManager::DeleteHWSamplers()
{
	DeletionList* deletions = fb->GetCommands()->DrawDeleteList();
	for (auto& sampler : mSamplers)
		deletions->Add(std::move(sampler));
}

void VkSamplerManager::CreateHWSamplers()
{
	const FilterRow& filter = CurrentFilterRow();
	VulkanDevice* device = fb->GetDevice();
	const VkPhysicalDeviceProperties& properties = device->PhysicalDevice.Properties.Core;
	const float anisotropy = SceneSamplerAnisotropy(device->EnabledFeatures.Core.samplerAnisotropy,
		properties.deviceType, properties.limits.maxSamplerAnisotropy, gl_texture_filter_anisotropic);
	const VkSamplerAddressMode repeat = VK_SAMPLER_ADDRESS_MODE_REPEAT;
	const VkSamplerAddressMode clamp = VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
	const VkSamplerAddressMode modes[4][2] = {{repeat, repeat}, {clamp, repeat}, {repeat, clamp}, {clamp, clamp}};

	for (int i = 0; i < 10; i++)
	{
		SamplerBuilder builder;
		if (i < 4)
		{
			builder.MinFilter(filter.minFilter).MagFilter(filter.magFilter).MipmapMode(filter.mipmapMode);
			// The rows that filter anisotropically where the device can are
			// the mipmapped ones.
			if (filter.anisotropic)
				builder.MaxLod(100.0f);
			else
				builder.MaxLod(0.25f);
			if (filter.anisotropic && anisotropy > 0.0f)
				builder.Anisotropy(anisotropy);
			builder.AddressMode(modes[i][0], modes[i][1], repeat);
		}
		else if (i == 4 || i == 9)
		{
			// Canvases and the 2D layer's pictures: the setting's magnifying
			// filter both ways, never mipmaps.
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

void VkSamplerManager::CreateShadowmapSampler()
{
	ShadowmapSampler = SamplerBuilder()
		.MipmapMode(VK_SAMPLER_MIPMAP_MODE_NEAREST)
		.MinFilter(VK_FILTER_NEAREST)
		.MagFilter(VK_FILTER_NEAREST)
		.AddressMode(VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE)
		.DebugName("VkRenderBuffers.ShadowmapSampler")
		.Create(fb->GetDevice());
}

void VkSamplerManager::CreateLightmapSampler()
{
	LightmapSampler = SamplerBuilder()
		.MipmapMode(VK_SAMPLER_MIPMAP_MODE_LINEAR)
		.MinFilter(VK_FILTER_LINEAR)
		.MagFilter(VK_FILTER_LINEAR)
		.AddressMode(VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE)
		.DebugName("VkRenderBuffers.LightmapSampler")
		.Create(fb->GetDevice());
}

VulkanSampler* VkSamplerManager::Get(PPFilterMode filter, PPWrapMode wrap)
{
	const bool linear = filter == PPFilterMode::Linear;
	const bool repeat = wrap == PPWrapMode::Repeat;
	std::unique_ptr<VulkanSampler>& sampler = mPPSamplers[(linear ? 2 : 0) + (repeat ? 1 : 0)];
	if (!sampler)
	{
		sampler = SamplerBuilder()
			.MipmapMode(VK_SAMPLER_MIPMAP_MODE_NEAREST)
			.MinFilter(linear ? VK_FILTER_LINEAR : VK_FILTER_NEAREST)
			.MagFilter(linear ? VK_FILTER_LINEAR : VK_FILTER_NEAREST)
			.AddressMode(repeat ? VK_SAMPLER_ADDRESS_MODE_REPEAT : VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE)
			.DebugName("VkPostprocess.mSamplers")
			.Create(fb->GetDevice());
	}
	return sampler.get();
}

VkTextureManager::VkTextureManager(VulkanRenderDevice* fb) : fb(fb)
{
	CreateNullTexture();
	CreateShadowmap();
	CreateLightmap();
}

VkTextureManager::~VkTextureManager()
{
	while (!Textures.empty())
		RemoveTexture(Textures.back());
	while (!PPTextures.empty())
		RemovePPTexture(PPTextures.back());
}

void VkTextureManager::Deinit()
{
	while (!Textures.empty())
		RemoveTexture(Textures.back());
	while (!PPTextures.empty())
		RemovePPTexture(PPTextures.back());
}

void VkTextureManager::BeginFrame()
{
	if (!Shadowmap.Image || Shadowmap.Image->width != ShadowmapWidth())
	{
		if (Shadowmap.Image)
			Shadowmap.Reset(fb);
		CreateShadowmap();
	}
}

void VkTextureManager::AddTexture(VkHardwareTexture* texture)
{
	texture->it = Textures.insert(Textures.end(), texture);
}

void VkTextureManager::RemoveTexture(VkHardwareTexture* texture)
{
	texture->Reset();
	texture->fb = nullptr;
	Textures.erase(texture->it);
}

void VkTextureManager::AddPPTexture(VkPPTexture* texture)
{
	texture->it = PPTextures.insert(PPTextures.end(), texture);
}

void VkTextureManager::RemovePPTexture(VkPPTexture* texture)
{
	texture->Reset();
	texture->fb = nullptr;
	PPTextures.erase(texture->it);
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

int VkTextureManager::ShadowmapWidth() const
{
	const int largest = std::min(4096, int(fb->GetDevice()->PhysicalDevice.Properties.Core.limits.maxImageDimension2D));
	return std::clamp(int(gl_shadowmap_quality), 128, largest);
}

void VkTextureManager::CreateShadowmap()
{
	Shadowmap.Image = ImageBuilder()
		.Size(ShadowmapWidth(), 1024)
		.Format(VK_FORMAT_R32_SFLOAT)
		.Usage(VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT | VK_IMAGE_USAGE_SAMPLED_BIT)
		.DebugName("VkRenderBuffers.Shadowmap")
		.Create(fb->GetDevice());
	Shadowmap.View = ImageViewBuilder()
		.Image(Shadowmap.Image.get(), VK_FORMAT_R32_SFLOAT)
		.DebugName("VkRenderBuffers.ShadowmapView")
		.Create(fb->GetDevice());
	VkImageTransition()
		.AddImage(&Shadowmap, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL, true)
		.Execute(fb->GetCommands()->GetDrawCommands());
}

void VkTextureManager::CreateLightmap()
{
	TArray<uint16_t> data;
	data.Push(0);
	data.Push(0);
	data.Push(0);
	data.Push(0x3c00);
	SetLightmap(1, 1, data);
}

void VkTextureManager::SetLightmap(int size, int count, const TArray<uint16_t>& data)
{
	// The sizes come from the level's data: the image must be one the device
	// makes and every texel must be in the array.
	const VkPhysicalDeviceLimits& limits = fb->GetDevice()->PhysicalDevice.Properties.Core.limits;
	if (size < 1 || count < 1 || uint32_t(size) > limits.maxImageDimension2D ||
		uint32_t(count) > limits.maxImageArrayLayers ||
		uint64_t(data.Size()) < uint64_t(size) * uint64_t(size) * uint64_t(count) * 3)
	{
		Printf("Lightmap of %d layers of %d x %d texels with %u values does not fit; the lightmap is left as it was\n",
			count, size, size, data.Size());
		return;
	}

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

	const size_t texels = size_t(size) * size_t(size) * size_t(count);
	auto staging = BufferBuilder()
		.Size(texels * 8)
		.Usage(VK_BUFFER_USAGE_TRANSFER_SRC_BIT, VMA_MEMORY_USAGE_CPU_ONLY)
		.DebugName("VkHardwareTexture.mStagingBuffer")
		.Create(device);
	auto* out = static_cast<uint16_t*>(staging->Map(0, texels * 8));
	if (out == nullptr)
		VulkanError("Could not map vulkan buffer");
	const uint16_t* in = data.Data();
	for (size_t i = 0; i < texels; i++)
	{
		out[i * 4] = in[i * 3];
		out[i * 4 + 1] = in[i * 3 + 1];
		out[i * 4 + 2] = in[i * 3 + 2];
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

VkTextureImage* VkTextureManager::GetTexture(const PPTextureType& type, PPTexture* texture)
{
	VkRenderBuffers* buffers = fb->GetBuffers();
	const int current = fb->GetPostprocess()->mCurrentPipelineImage;
	switch (type)
	{
	case PPTextureType::CurrentPipelineTexture:
		return &buffers->PipelineImage[current];
	case PPTextureType::NextPipelineTexture:
		return &buffers->PipelineImage[(current + 1) % VkRenderBuffers::NumPipelineImages];
	case PPTextureType::PPTexture:
		return &GetVkTexture(texture)->TexImage;
	case PPTextureType::SceneColor:
		return buffers->SceneColorImage();
	case PPTextureType::SceneFog:
		return &buffers->SceneFog;
	case PPTextureType::SceneNormal:
		return &buffers->SceneNormal;
	case PPTextureType::SceneDepth:
		return buffers->SceneDepthStencilImage();
	case PPTextureType::SwapChain:
		return nullptr;
	case PPTextureType::ShadowMap:
		return &Shadowmap;
	}
	I_FatalError("VkPPRenderState::GetTexture not implemented yet for this texture type");
}

VkPPTexture* VkTextureManager::GetVkTexture(PPTexture* texture)
{
	if (!texture->Backend)
		texture->Backend = std::make_unique<VkPPTexture>(fb, texture);
	return static_cast<VkPPTexture*>(texture->Backend.get());
}

VkFormat VkTextureManager::GetTextureFormat(PPTexture* texture)
{
	return GetVkTexture(texture)->Format;
}
