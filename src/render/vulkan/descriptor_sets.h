#pragma once
// Descriptor set layouts, pools and the long-lived sets of the backend.
// The scene programs see set 0 (shadow map, lightmap and, with ray
// queries, the acceleration structure), set 1 (viewpoint, matrix and
// stream blocks, light and bone buffers) and set 2 (a material's
// textures). Sets 0 and 1 are made again each frame; the old ones wait on
// the deletion list until the GPU is done with them.

#include <list>
#include <memory>
#include <vector>

#include "render/postprocess/resources.h"
#include "render/vulkan/wrapper/objects.h"

class VulkanRenderDevice;
class VkMaterial;
class VkPPRenderPassSetup;
struct VkTextureImage;

class VkDescriptorSetManager
{
public:
	explicit VkDescriptorSetManager(VulkanRenderDevice* fb);
	~VkDescriptorSetManager();
	VkDescriptorSetManager(const VkDescriptorSetManager&) = delete;
	VkDescriptorSetManager& operator=(const VkDescriptorSetManager&) = delete;

	void Init();
	void Deinit();
	void BeginFrame();
	void UpdateFixedSet();
	// Also called when a buffer the set points at was replaced.
	void UpdateHWBufferSet();

	VulkanDescriptorSetLayout* GetHWBufferSetLayout() { return HWBufferSetLayout.get(); }
	VulkanDescriptorSetLayout* GetFixedSetLayout() { return FixedSetLayout.get(); }
	VulkanDescriptorSetLayout* GetTextureSetLayout(int numLayers);
	VulkanDescriptorSet* GetHWBufferDescriptorSet() { return HWBufferSet.get(); }
	VulkanDescriptorSet* GetFixedDescriptorSet() { return FixedSet.get(); }

	std::unique_ptr<VulkanDescriptorSet> AllocateTextureDescriptorSet(int numLayers);
	VulkanDescriptorSet* GetNullTextureDescriptorSet();
	// Drops every material's texture sets, the texture pools and the null
	// set: the samplers they were written with are about to go.
	void ResetHWTextureSets();

	void AddMaterial(VkMaterial* material);
	// Drops the material's sets and detaches it from the device.
	void RemoveMaterial(VkMaterial* material);

	std::unique_ptr<VulkanDescriptorSet> AllocatePPDescriptorSet(VulkanDescriptorSetLayout* layout);
	// The set of one post-processing step: its textures in bindings from 0,
	// each moved to the shader-read layout, and the shadow map's three
	// storage buffers in bindings 4 to 6. It lives until the next full wait.
	VulkanDescriptorSet* GetInput(VkPPRenderPassSetup* passSetup, const TArray<PPTextureInput>& textures,
		bool bindShadowMapBuffers);
	// A step's set of images of the backend's own, in bindings from 0, read
	// in the layouts they are in (a CPU-written image stays in the general
	// one) through nearest, clamped samplers; it lives until the next full
	// wait.
	VulkanDescriptorSet* GetImageInput(VkPPRenderPassSetup* passSetup, VkTextureImage* const* images, int count);

	// What the newest texture pool can still hand out, and how many pools
	// there are.
	int TextureSetsLeft() const { return TextureDescriptorSetsLeft; }
	int TextureDescriptorsLeftInPool() const { return TextureDescriptorsLeft; }
	size_t TexturePoolCount() const { return TextureDescriptorPools.size(); }
	// Times set 1 was written; the tests read it.
	int BufferSetUpdates = 0;

private:
	void CreateHWBufferSetLayout();
	void CreateFixedSetLayout();
	void CreateHWBufferPool();
	void CreateFixedSetPool();
	std::unique_ptr<VulkanDescriptorSet> AllocateWithRetry(VulkanDescriptorPool* pool,
		VulkanDescriptorSetLayout* layout);

	VulkanRenderDevice* fb = nullptr;
	bool Initialized = false;

	std::unique_ptr<VulkanDescriptorSetLayout> HWBufferSetLayout;
	std::unique_ptr<VulkanDescriptorSetLayout> FixedSetLayout;
	std::vector<std::unique_ptr<VulkanDescriptorSetLayout>> TextureSetLayouts;

	std::unique_ptr<VulkanDescriptorPool> HWBufferDescriptorPool;
	std::unique_ptr<VulkanDescriptorPool> FixedDescriptorPool;
	std::unique_ptr<VulkanDescriptorPool> PPDescriptorPool;

	int TextureDescriptorSetsLeft = 0;
	int TextureDescriptorsLeft = 0;
	std::vector<std::unique_ptr<VulkanDescriptorPool>> TextureDescriptorPools;

	std::unique_ptr<VulkanDescriptorSet> HWBufferSet;
	std::unique_ptr<VulkanDescriptorSet> FixedSet;
	std::unique_ptr<VulkanDescriptorSet> NullTextureDescriptorSet;

	std::list<VkMaterial*> Materials;
};
