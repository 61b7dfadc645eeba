#pragma once
// The images every draw of the backend can rely on and the samplers for
// them: a null texture bound where a material has none, the shadow map and
// the lightmap of set 0, and the scene samplers by clamp mode. The
// hardware textures of the game's pictures come with the texture upload
// code, which also rebuilds the shadow map on a quality change.

#include <memory>

#include "render/vulkan/texture_image.h"
#include "render/vulkan/wrapper/objects.h"
#include "utility/tarray.h"

class VulkanRenderDevice;

class VkSamplerManager
{
public:
	explicit VkSamplerManager(VulkanRenderDevice* fb);
	~VkSamplerManager();
	VkSamplerManager(const VkSamplerManager&) = delete;
	VkSamplerManager& operator=(const VkSamplerManager&) = delete;

	VulkanSampler* Get(int clampMode) const { return mSamplers[clampMode].get(); }

	std::unique_ptr<VulkanSampler> ShadowmapSampler;
	std::unique_ptr<VulkanSampler> LightmapSampler;

private:
	void CreateHWSamplers();

	VulkanRenderDevice* fb = nullptr;
	std::unique_ptr<VulkanSampler> mSamplers[10];
};

class VkTextureManager
{
public:
	explicit VkTextureManager(VulkanRenderDevice* fb);
	~VkTextureManager();
	VkTextureManager(const VkTextureManager&) = delete;
	VkTextureManager& operator=(const VkTextureManager&) = delete;

	void BeginFrame() {}
	void Deinit() {}

	// Texture size and layer count; three half floats (red, green, blue)
	// per texel, layer after layer.
	void SetLightmap(int size, int count, const TArray<uint16_t>& data);

	VkTextureImage Shadowmap;
	VkTextureImage Lightmap;
	std::unique_ptr<VulkanImage> NullTexture;
	std::unique_ptr<VulkanImageView> NullTextureView;

private:
	void CreateNullTexture();
	void CreateShadowmap();

	VulkanRenderDevice* fb = nullptr;
};
