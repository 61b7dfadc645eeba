#pragma once
// The device-wide images and the samplers. The texture manager keeps the
// null texture bound where a material has none, the shadow map and the
// lightmap array of set 0, and the lists of live hardware and
// post-process textures, which it detaches when the device goes; it also
// finds the image behind a post-processing texture reference. The sampler
// manager owns the scene samplers (one per clamp mode, remade when a
// filter setting changes), the shadow-map and lightmap samplers and the
// post-processing samplers.

#include <list>
#include <memory>

#include "render/postprocess/resources.h"
#include "render/vulkan/texture_image.h"
#include "render/vulkan/wrapper/objects.h"
#include "utility/tarray.h"

class VulkanRenderDevice;
class VkHardwareTexture;
class VkPPTexture;

// The anisotropy a mipmapped scene sampler gets, 0 for none: none where the
// device did not enable anisotropic sampling, where it rasterizes on the
// CPU, or where the setting asks for no more than 1; else the setting, at
// most the device's limit. A CPU device's anisotropic filter walks every
// texel under a pixel's footprint, which on floors seen at a slant cost
// lavapipe hundreds of milliseconds a frame.
float SceneSamplerAnisotropy(bool deviceEnabled, VkPhysicalDeviceType type, float deviceLimit, float requested);

class VkSamplerManager
{
public:
	explicit VkSamplerManager(VulkanRenderDevice* fb);
	~VkSamplerManager();
	VkSamplerManager(const VkSamplerManager&) = delete;
	VkSamplerManager& operator=(const VkSamplerManager&) = delete;

	// The scene sampler of a clamp mode (0 to 9).
	VulkanSampler* Get(int clampMode) const { return mSamplers[clampMode].get(); }
	// The post-processing sampler of the pair, made on first request.
	VulkanSampler* Get(PPFilterMode filter, PPWrapMode wrap);

	// The scene samplers again, for the filter settings as they are now.
	void ResetHWSamplers();

	std::unique_ptr<VulkanSampler> ShadowmapSampler;
	std::unique_ptr<VulkanSampler> LightmapSampler;

private:
	void CreateHWSamplers();
	void DeleteHWSamplers();
	void CreateShadowmapSampler();
	void CreateLightmapSampler();

	VulkanRenderDevice* fb = nullptr;
	std::unique_ptr<VulkanSampler> mSamplers[10];
	std::unique_ptr<VulkanSampler> mPPSamplers[4];
};

class VkTextureManager
{
public:
	explicit VkTextureManager(VulkanRenderDevice* fb);
	~VkTextureManager();
	VkTextureManager(const VkTextureManager&) = delete;
	VkTextureManager& operator=(const VkTextureManager&) = delete;

	// Makes the shadow map again when its quality setting changed.
	void BeginFrame();
	// Detaches every hardware and post-process texture, retiring its images.
	void Deinit();

	void AddTexture(VkHardwareTexture* texture);
	void RemoveTexture(VkHardwareTexture* texture);
	void AddPPTexture(VkPPTexture* texture);
	void RemovePPTexture(VkPPTexture* texture);

	// Texture size and layer count; three half floats (red, green, blue)
	// per texel, layer after layer. Data that does not fit the sizes, or
	// sizes the device cannot make, leave the current lightmap with a
	// warning.
	void SetLightmap(int size, int count, const TArray<uint16_t>& data);

	// The image a post-processing step reads or writes for a texture
	// reference; null for the swap chain, which the caller draws into.
	VkTextureImage* GetTexture(const PPTextureType& type, PPTexture* texture);
	VkPPTexture* GetVkTexture(PPTexture* texture);
	VkFormat GetTextureFormat(PPTexture* texture);

	// The shadow map's width for the quality setting: one of 128 texels
	// makes no sense to sample and one past what the device or memory takes
	// cannot be made.
	int ShadowmapWidth() const;

	VkTextureImage Shadowmap;
	VkTextureImage Lightmap;
	std::unique_ptr<VulkanImage> NullTexture;
	std::unique_ptr<VulkanImageView> NullTextureView;

	size_t TextureCount() const { return Textures.size(); }
	size_t PPTextureCount() const { return PPTextures.size(); }

private:
	void CreateNullTexture();
	void CreateShadowmap();
	void CreateLightmap();

	VulkanRenderDevice* fb = nullptr;
	std::list<VkHardwareTexture*> Textures;
	std::list<VkPPTexture*> PPTextures;
};
