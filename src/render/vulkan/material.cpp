#include "render/vulkan/material.h"

#include <algorithm>

#include "render/scene/render_state.h"
#include "render/vulkan/descriptor_sets.h"
#include "render/vulkan/hardware_texture.h"
#include "render/vulkan/command_buffers.h"
#include "render/vulkan/texture_managers.h"
#include "render/vulkan/vulkan_device.h"
#include "render/vulkan/wrapper/pipeline_builders.h"
#include "textures/palette.h"
#include "textures/textures.h"

// The sets are as wide as the widest layout the scene programs declare, so
// that one pipeline layout serves every material of up to this many layers.
constexpr int MinTextureBindings = 11;

VkMaterial::VkMaterial(VulkanRenderDevice* fb, FGameTexture* tex, int scaleFlags) : FMaterial(tex, scaleFlags), fb(fb)
{
	fb->GetDescriptorSetManager()->AddMaterial(this);
}

VkMaterial::~VkMaterial()
{
	if (fb != nullptr)
		fb->GetDescriptorSetManager()->RemoveMaterial(this);
}

void VkMaterial::DeleteDescriptors()
{
	if (fb != nullptr)
	{
		DeletionList* deletions = fb->GetCommands()->DrawDeleteList();
		for (DescriptorEntry& entry : mDescriptorSets)
			deletions->Add(std::move(entry.descriptor));
	}
	mDescriptorSets.clear();
}

intptr_t VkMaterial::RemapKey(int translation)
{
	if (translation > 0 && (translation & 0x40000000) != 0)
		return translation;
	const FTranslationID id = FTranslationID::fromInt(translation);
	const unsigned table = unsigned(id.GetTable());
	const unsigned entry = unsigned(id.GetEntry());
	if (table >= GPalette.NumTranslationTables() || entry >= GPalette.NumTranslations(int(table)))
		return 0;
	return reinterpret_cast<intptr_t>(GPalette.TranslationToTable(translation));
}

int VkMaterial::EffectiveClampMode(int clampMode) const
{
	FGameTexture* base = Source();
	if (base->GetUseType() == TexUse_SWCanvas)
		return 5;
	if (base->GetTexture() != nullptr && base->GetTexture()->isHardwareCanvas())
		return 9;
	if (clampMode <= 3 && (base->GetWarpKind() != 0 || base->GetShaderIndex() > 14))
		return 0;
	return clampMode;
}

VulkanDescriptorSet* VkMaterial::GetDescriptorSet(const FMaterialState& state)
{
	const int translation = state.mTranslation;
	const intptr_t remap = RemapKey(translation);
	const int clampmode = EffectiveClampMode(state.mClampMode);

	for (const DescriptorEntry& entry : mDescriptorSets)
	{
		if (entry.clampmode == clampmode && entry.remap == remap)
			return entry.descriptor.get();
	}

	const int numLayers = NumLayers();
	VkDescriptorSetManager* descriptors = fb->GetDescriptorSetManager();
	VkTextureManager* textures = fb->GetTextureManager();
	VulkanSampler* sampler = fb->GetSamplerManager()->Get(clampmode);

	auto descriptor = descriptors->AllocateTextureDescriptorSet(std::max(numLayers, MinTextureBindings));
	descriptor->SetDebugName("VkHardwareTexture.mDescriptorSets");

	WriteDescriptors update;
	// A layer without a texture samples the null texture, as the unused
	// bindings do.
	auto writeLayer = [&](int binding, int layer, int layerTranslation, int createTranslation) {
		MaterialLayerInfo* info = nullptr;
		auto* texture = static_cast<VkHardwareTexture*>(GetLayer(layer, layerTranslation, &info));
		if (texture == nullptr || info == nullptr || info->LayerTex == nullptr)
		{
			update.AddCombinedImageSampler(descriptor.get(), binding, textures->NullTextureView.get(), sampler,
				VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL);
			return;
		}
		VkTextureImage* image = texture->GetImage(info->LayerTex, createTranslation, info->ScaleFlags);
		update.AddCombinedImageSampler(descriptor.get(), binding, image->View.get(), sampler, image->Layout);
	};

	MaterialLayerInfo* baseLayer = nullptr;
	GetLayer(0, translation, &baseLayer);
	writeLayer(0, 0, translation, translation);

	int nextBinding = 1;
	if (baseLayer != nullptr && (baseLayer->ScaleFlags & TexBuf_Indexed) != 0)
	{
		for (int i = 1; i < 3; i++)
		{
			if (i < numLayers)
				writeLayer(i, i, translation, 0);
			else
				update.AddCombinedImageSampler(descriptor.get(), i, textures->NullTextureView.get(), sampler,
					VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL);
		}
		nextBinding = 3;
	}
	else
	{
		for (int i = 1; i < numLayers; i++)
			writeLayer(i, i, 0, 0);
		nextBinding = numLayers;
	}

	for (int i = nextBinding; i < MinTextureBindings; i++)
	{
		update.AddCombinedImageSampler(descriptor.get(), i, textures->NullTextureView.get(), sampler,
			VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL);
	}

	update.Execute(fb->GetDevice());
	mDescriptorSets.push_back({clampmode, remap, std::move(descriptor)});
	return mDescriptorSets.back().descriptor.get();
}
