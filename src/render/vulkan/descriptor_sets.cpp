#include "render/vulkan/descriptor_sets.h"

#include "render/vulkan/command_buffers.h"
#include "render/vulkan/hardware_buffers.h"
#include "render/vulkan/material.h"
#include "render/vulkan/raytrace.h"
#include "render/vulkan/render_passes.h"
#include "render/vulkan/texture_managers.h"
#include "render/vulkan/vulkan_device.h"
#include "render/vulkan/wrapper/pipeline_builders.h"

// Bytes of one viewpoint record as the shaders' ViewpointUBO reads it.
constexpr size_t ViewpointBlockSize = 252;

VkDescriptorSetManager::VkDescriptorSetManager(VulkanRenderDevice* fb) : fb(fb)
{
	CreateHWBufferSetLayout();
	CreateFixedSetLayout();
	CreateHWBufferPool();
	CreateFixedSetPool();
}

VkDescriptorSetManager::~VkDescriptorSetManager()
{
	Deinit();
	NullTextureDescriptorSet.reset();
	FixedSet.reset();
	HWBufferSet.reset();
	TextureDescriptorPools.clear();
	PPDescriptorPool.reset();
	FixedDescriptorPool.reset();
	HWBufferDescriptorPool.reset();
	TextureSetLayouts.clear();
	FixedSetLayout.reset();
	HWBufferSetLayout.reset();
}

void VkDescriptorSetManager::Init()
{
	Initialized = true;
	UpdateFixedSet();
	UpdateHWBufferSet();
}

void VkDescriptorSetManager::Deinit()
{
	while (!Materials.empty())
		RemoveMaterial(Materials.back());
}

void VkDescriptorSetManager::AddMaterial(VkMaterial* material)
{
	material->it = Materials.insert(Materials.end(), material);
}

void VkDescriptorSetManager::RemoveMaterial(VkMaterial* material)
{
	material->DeleteDescriptors();
	material->fb = nullptr;
	Materials.erase(material->it);
}

void VkDescriptorSetManager::BeginFrame()
{
	UpdateFixedSet();
	UpdateHWBufferSet();
}

void VkDescriptorSetManager::CreateHWBufferSetLayout()
{
	const VkShaderStageFlags both = VK_SHADER_STAGE_VERTEX_BIT | VK_SHADER_STAGE_FRAGMENT_BIT;
	HWBufferSetLayout = DescriptorSetLayoutBuilder()
		.AddBinding(0, VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER_DYNAMIC, 1, both)
		.AddBinding(1, VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER_DYNAMIC, 1, both)
		.AddBinding(2, VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER_DYNAMIC, 1, both)
		.AddBinding(3, VK_DESCRIPTOR_TYPE_STORAGE_BUFFER, 1, VK_SHADER_STAGE_FRAGMENT_BIT)
		.AddBinding(4, VK_DESCRIPTOR_TYPE_STORAGE_BUFFER, 1, VK_SHADER_STAGE_VERTEX_BIT)
		.DebugName("VkDescriptorSetManager.HWBufferSetLayout")
		.Create(fb->GetDevice());
}

void VkDescriptorSetManager::CreateFixedSetLayout()
{
	DescriptorSetLayoutBuilder builder;
	builder.AddBinding(0, VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, 1, VK_SHADER_STAGE_FRAGMENT_BIT);
	builder.AddBinding(1, VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, 1, VK_SHADER_STAGE_FRAGMENT_BIT);
	if (fb->RaytracingEnabled())
		builder.AddBinding(2, VK_DESCRIPTOR_TYPE_ACCELERATION_STRUCTURE_KHR, 1, VK_SHADER_STAGE_FRAGMENT_BIT);
	builder.DebugName("VkDescriptorSetManager.FixedSetLayout");
	FixedSetLayout = builder.Create(fb->GetDevice());
}

void VkDescriptorSetManager::CreateHWBufferPool()
{
	HWBufferDescriptorPool = DescriptorPoolBuilder()
		.AddPoolSize(VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER_DYNAMIC, 3 * 10)
		.AddPoolSize(VK_DESCRIPTOR_TYPE_STORAGE_BUFFER, 2 * 10)
		.MaxSets(10)
		.DebugName("VkDescriptorSetManager.HWBufferDescriptorPool")
		.Create(fb->GetDevice());
}

void VkDescriptorSetManager::CreateFixedSetPool()
{
	DescriptorPoolBuilder builder;
	builder.AddPoolSize(VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, 2 * 10);
	if (fb->RaytracingEnabled())
		builder.AddPoolSize(VK_DESCRIPTOR_TYPE_ACCELERATION_STRUCTURE_KHR, 1 * 10);
	builder.MaxSets(10);
	builder.DebugName("VkDescriptorSetManager.FixedDescriptorPool");
	FixedDescriptorPool = builder.Create(fb->GetDevice());
}

std::unique_ptr<VulkanDescriptorSet> VkDescriptorSetManager::AllocateWithRetry(VulkanDescriptorPool* pool,
	VulkanDescriptorSetLayout* layout)
{
	// Every set of the pool may still be held by frames the GPU has not
	// finished; waiting for them frees their sets.
	auto set = pool->allocateIfAvailable(layout);
	if (!set)
	{
		fb->GetCommands()->WaitForCommands(false, false);
		set = pool->allocate(layout);
	}
	return set;
}

void VkDescriptorSetManager::UpdateFixedSet()
{
	if (FixedSet)
		fb->GetCommands()->DrawDeleteList()->Add(std::move(FixedSet));
	FixedSet = AllocateWithRetry(FixedDescriptorPool.get(), FixedSetLayout.get());

	VkTextureManager* textures = fb->GetTextureManager();
	VkSamplerManager* samplers = fb->GetSamplerManager();
	WriteDescriptors update;
	update.AddCombinedImageSampler(FixedSet.get(), 0, textures->Shadowmap.View.get(), samplers->ShadowmapSampler.get(),
		VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL);
	update.AddCombinedImageSampler(FixedSet.get(), 1, textures->Lightmap.View.get(), samplers->LightmapSampler.get(),
		VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL);
	if (fb->RaytracingEnabled())
		update.AddAccelerationStructure(FixedSet.get(), 2, fb->GetRaytrace()->GetAccelStruct());
	update.Execute(fb->GetDevice());
}

void VkDescriptorSetManager::UpdateHWBufferSet()
{
	BufferSetUpdates++;
	// A buffer resized while the shared buffers are still being made: Init
	// writes the set once they all exist.
	if (!Initialized)
		return;
	if (HWBufferSet)
		fb->GetCommands()->DrawDeleteList()->Add(std::move(HWBufferSet));
	HWBufferSet = AllocateWithRetry(HWBufferDescriptorPool.get(), HWBufferSetLayout.get());

	VkBufferManager* buffers = fb->GetBufferManager();
	WriteDescriptors update;
	update.AddBuffer(HWBufferSet.get(), 0, VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER_DYNAMIC,
		buffers->ViewpointDataBuffer->DeviceBuffer(), 0, ViewpointBlockSize);
	update.AddBuffer(HWBufferSet.get(), 1, VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER_DYNAMIC,
		buffers->MatrixStreamBuffer->UniformBuffer()->DeviceBuffer(), 0, sizeof(MatricesUBO));
	update.AddBuffer(HWBufferSet.get(), 2, VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER_DYNAMIC,
		buffers->DataStreamBuffer->UniformBuffer()->DeviceBuffer(), 0, buffers->DataStreamBuffer->BlockSize());
	update.AddBuffer(HWBufferSet.get(), 3, VK_DESCRIPTOR_TYPE_STORAGE_BUFFER, buffers->LightDataBuffer->DeviceBuffer());
	update.AddBuffer(HWBufferSet.get(), 4, VK_DESCRIPTOR_TYPE_STORAGE_BUFFER, buffers->BoneDataBuffer->DeviceBuffer());
	update.Execute(fb->GetDevice());
}

VulkanDescriptorSetLayout* VkDescriptorSetManager::GetTextureSetLayout(int numLayers)
{
	if (TextureSetLayouts.size() < size_t(numLayers))
		TextureSetLayouts.resize(size_t(numLayers));

	auto& layout = TextureSetLayouts[size_t(numLayers) - 1];
	if (layout)
		return layout.get();

	DescriptorSetLayoutBuilder builder;
	for (int i = 0; i < numLayers; i++)
		builder.AddBinding(i, VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, 1, VK_SHADER_STAGE_FRAGMENT_BIT);
	builder.DebugName("VkDescriptorSetManager.TextureSetLayout");
	layout = builder.Create(fb->GetDevice());
	return layout.get();
}

std::unique_ptr<VulkanDescriptorSet> VkDescriptorSetManager::AllocateTextureDescriptorSet(int numLayers)
{
	if (TextureDescriptorSetsLeft == 0 || TextureDescriptorsLeft < numLayers)
	{
		TextureDescriptorSetsLeft = 1000;
		TextureDescriptorsLeft = 2000;
		TextureDescriptorPools.push_back(DescriptorPoolBuilder()
			.AddPoolSize(VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, TextureDescriptorsLeft)
			.MaxSets(TextureDescriptorSetsLeft)
			.DebugName("VkDescriptorSetManager.TextureDescriptorPool")
			.Create(fb->GetDevice()));
	}

	TextureDescriptorSetsLeft--;
	TextureDescriptorsLeft -= numLayers;
	return TextureDescriptorPools.back()->allocate(GetTextureSetLayout(numLayers));
}

VulkanDescriptorSet* VkDescriptorSetManager::GetNullTextureDescriptorSet()
{
	if (!NullTextureDescriptorSet)
	{
		NullTextureDescriptorSet = AllocateTextureDescriptorSet(11);

		VkTextureManager* textures = fb->GetTextureManager();
		WriteDescriptors update;
		for (int i = 0; i < 11; i++)
		{
			update.AddCombinedImageSampler(NullTextureDescriptorSet.get(), i, textures->NullTextureView.get(),
				fb->GetSamplerManager()->Get(4), VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL);
		}
		update.Execute(fb->GetDevice());
	}
	return NullTextureDescriptorSet.get();
}

void VkDescriptorSetManager::ResetHWTextureSets()
{
	for (VkMaterial* material : Materials)
		material->DeleteDescriptors();

	DeletionList* deletions = fb->GetCommands()->DrawDeleteList();
	// The null set goes before its pool: the set frees itself into it.
	if (NullTextureDescriptorSet)
		deletions->Add(std::move(NullTextureDescriptorSet));
	for (auto& pool : TextureDescriptorPools)
		deletions->Add(std::move(pool));
	TextureDescriptorPools.clear();
	TextureDescriptorSetsLeft = 0;
	TextureDescriptorsLeft = 0;
}

std::unique_ptr<VulkanDescriptorSet> VkDescriptorSetManager::AllocatePPDescriptorSet(VulkanDescriptorSetLayout* layout)
{
	if (PPDescriptorPool)
	{
		auto set = PPDescriptorPool->allocateIfAvailable(layout);
		if (set)
			return set;
		fb->GetCommands()->DrawDeleteList()->Add(std::move(PPDescriptorPool));
	}

	PPDescriptorPool = DescriptorPoolBuilder()
		.AddPoolSize(VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, 200)
		.AddPoolSize(VK_DESCRIPTOR_TYPE_STORAGE_BUFFER, 4)
		.MaxSets(100)
		.DebugName("PPDescriptorPool")
		.Create(fb->GetDevice());
	return PPDescriptorPool->allocate(layout);
}

VulkanDescriptorSet* VkDescriptorSetManager::GetInput(VkPPRenderPassSetup* passSetup,
	const TArray<PPTextureInput>& textures, bool bindShadowMapBuffers)
{
	std::unique_ptr<VulkanDescriptorSet> descriptors = AllocatePPDescriptorSet(passSetup->DescriptorLayout.get());
	descriptors->SetDebugName("VkPostprocess.descriptors");

	WriteDescriptors write;
	VkImageTransition imageTransition;
	for (unsigned int index = 0; index < textures.Size(); index++)
	{
		const PPTextureInput& input = textures[index];
		VulkanSampler* sampler = fb->GetSamplerManager()->Get(input.Filter, input.Wrap);
		VkTextureImage* texture = fb->GetTextureManager()->GetTexture(input.Type, input.Texture);
		write.AddCombinedImageSampler(descriptors.get(), int(index),
			texture->DepthOnlyView ? texture->DepthOnlyView.get() : texture->View.get(), sampler,
			VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL);
		imageTransition.AddImage(texture, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL, false);
	}

	if (bindShadowMapBuffers)
	{
		VkBufferManager* buffers = fb->GetBufferManager();
		write.AddBuffer(descriptors.get(), 4, VK_DESCRIPTOR_TYPE_STORAGE_BUFFER,
			buffers->ShadowNodesDataBuffer->DeviceBuffer());
		write.AddBuffer(descriptors.get(), 5, VK_DESCRIPTOR_TYPE_STORAGE_BUFFER,
			buffers->ShadowLinesDataBuffer->DeviceBuffer());
		write.AddBuffer(descriptors.get(), 6, VK_DESCRIPTOR_TYPE_STORAGE_BUFFER,
			buffers->ShadowLightsDataBuffer->DeviceBuffer());
	}

	write.Execute(fb->GetDevice());
	imageTransition.Execute(fb->GetCommands()->GetDrawCommands());

	VulkanDescriptorSet* set = descriptors.get();
	fb->GetCommands()->DrawDeleteList()->Add(std::move(descriptors));
	return set;
}

VulkanDescriptorSet* VkDescriptorSetManager::GetImageInput(VkPPRenderPassSetup* passSetup,
	VkTextureImage* const* images, int count)
{
	std::unique_ptr<VulkanDescriptorSet> descriptors = AllocatePPDescriptorSet(passSetup->DescriptorLayout.get());
	descriptors->SetDebugName("VkPostprocess.imageDescriptors");
	VulkanSampler* sampler = fb->GetSamplerManager()->Get(PPFilterMode::Nearest, PPWrapMode::Clamp);
	WriteDescriptors write;
	for (int index = 0; index < count; index++)
		write.AddCombinedImageSampler(descriptors.get(), index, images[index]->View.get(), sampler, images[index]->Layout);
	write.Execute(fb->GetDevice());

	VulkanDescriptorSet* set = descriptors.get();
	fb->GetCommands()->DrawDeleteList()->Add(std::move(descriptors));
	return set;
}
