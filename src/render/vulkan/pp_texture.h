#pragma once
// The Vulkan object behind a post-processing texture: one image, uploaded
// from the texture's data when it has any (lookup tables, noise), else a
// render target of the effects. The staging buffer of an upload stays with
// the texture until it is reset.

#include <list>
#include <memory>

#include "render/postprocess/resources.h"
#include "render/vulkan/texture_image.h"
#include "render/vulkan/wrapper/objects.h"

class VulkanRenderDevice;

class VkPPTexture : public PPTextureBackend
{
public:
	// Registers with the device's texture manager, which detaches the
	// texture when the device goes first.
	VkPPTexture(VulkanRenderDevice* fb, PPTexture* texture);
	~VkPPTexture() override;

	void Reset();

	// The image format of a post-processing format code, and its bytes per
	// texel; codes without a row of their own are RGBA8.
	static VkFormat FormatOf(PPPixelFormat format, int& texelSize);

	VulkanRenderDevice* fb = nullptr;
	std::list<VkPPTexture*>::iterator it;
	VkTextureImage TexImage;
	std::unique_ptr<VulkanBuffer> Staging;
	VkFormat Format = VK_FORMAT_UNDEFINED;
};
