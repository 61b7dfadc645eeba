#pragma once
// A material as the Vulkan device draws it: the texture descriptor set
// (set 2 of the scene programs) for each clamp mode and translation it was
// drawn with, made on first use and kept until the texture sets are reset
// (a filter change, the start of precaching) or the material goes.

#include <cstdint>
#include <list>
#include <memory>

#include "render/vulkan/wrapper/objects.h"
#include "textures/material.h"
#include "utility/tarray.h"

struct FMaterialState;
class VulkanRenderDevice;

class VkMaterial : public FMaterial
{
public:
	// Registers with the descriptor set manager, which detaches the material
	// when the device goes first.
	VkMaterial(VulkanRenderDevice* fb, FGameTexture* tex, int scaleFlags);
	~VkMaterial() override;

	// Retires the sets through the draw deletion list.
	void DeleteDescriptors() override;

	// The set for the draw's clamp mode and translation; the layers'
	// images are uploaded as the set is made.
	VulkanDescriptorSet* GetDescriptorSet(const FMaterialState& state);

	// What a translation selects among the palette's remap tables: the
	// table's address, the translation itself for the luminosity form, or
	// 0 for none.
	static intptr_t RemapKey(int translation);
	// The clamp mode the sampler is chosen by: canvases and warped or
	// custom-shaded textures override the draw's.
	int EffectiveClampMode(int clampMode) const;

	struct DescriptorEntry
	{
		int clampmode;
		intptr_t remap;
		std::unique_ptr<VulkanDescriptorSet> descriptor;
	};

	VulkanRenderDevice* fb = nullptr;
	std::list<VkMaterial*>::iterator it;
	std::vector<DescriptorEntry> mDescriptorSets;
};
