#include "render/vulkan/pp_texture.h"

#include <cstring>

#include "render/vulkan/command_buffers.h"
#include "render/vulkan/texture_managers.h"
#include "render/vulkan/vulkan_device.h"
#include "render/vulkan/wrapper/errors.h"
#include "render/vulkan/wrapper/resource_builders.h"
#include "utility/engine_errors.h"

VkFormat VkPPTexture::FormatOf(PPPixelFormat format, int& texelSize)
{
	switch (format)
	{
	case PPPixelFormat::RGBA16F:
		texelSize = 8;
		return VK_FORMAT_R16G16B16A16_SFLOAT;
	case PPPixelFormat::R32F:
		texelSize = 4;
		return VK_FORMAT_R32_SFLOAT;
	case PPPixelFormat::RG16F:
		texelSize = 4;
		return VK_FORMAT_R16G16_SFLOAT;
	case PPPixelFormat::RGBA16_SNORM:
		texelSize = 8;
		return VK_FORMAT_R16G16B16A16_SNORM;
	default:
		texelSize = 4;
		return VK_FORMAT_R8G8B8A8_UNORM;
	}
}

VkPPTexture::VkPPTexture(VulkanRenderDevice* fb, PPTexture* texture) : fb(fb)
{
	VulkanDevice* device = fb->GetDevice();
	int texelSize = 4;
	const VkFormat format = FormatOf(texture->Format, texelSize);

	ImageBuilder builder;
	builder.Size(texture->Width, texture->Height);
	builder.Format(format);
	if (texture->Data)
		builder.Usage(VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_SAMPLED_BIT);
	else
		builder.Usage(VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT | VK_IMAGE_USAGE_SAMPLED_BIT);
	builder.DebugName("VkPPTexture");
	if (!builder.IsFormatSupported(device))
		I_FatalError("Vulkan device does not support the image format required by a postprocess texture\n");
	TexImage.Image = builder.Create(device);
	Format = format;
	TexImage.View = ImageViewBuilder().Image(TexImage.Image.get(), format).DebugName("VkPPTextureView").Create(device);

	VulkanCommandBuffer* cmd = fb->GetCommands()->GetTransferCommands();
	if (texture->Data)
	{
		const size_t totalsize = size_t(texture->Width) * size_t(texture->Height) * size_t(texelSize);
		Staging = BufferBuilder()
					  .Size(totalsize)
					  .Usage(VK_BUFFER_USAGE_TRANSFER_SRC_BIT, VMA_MEMORY_USAGE_CPU_ONLY)
					  .DebugName("VkPPTextureStaging")
					  .Create(device);

		VkImageTransition().AddImage(&TexImage, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, true).Execute(cmd);

		void* data = Staging->Map(0, totalsize);
		if (data == nullptr)
			VulkanError("Could not map the postprocess texture's staging buffer");
		memcpy(data, texture->Data.get(), totalsize);
		Staging->Unmap();

		VkBufferImageCopy region = {};
		region.imageSubresource.aspectMask = VK_IMAGE_ASPECT_COLOR_BIT;
		region.imageSubresource.layerCount = 1;
		region.imageExtent = {uint32_t(texture->Width), uint32_t(texture->Height), 1};
		cmd->copyBufferToImage(Staging->buffer, TexImage.Image->image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1,
			&region);

		VkImageTransition().AddImage(&TexImage, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL, false).Execute(cmd);
	}
	else
	{
		VkImageTransition().AddImage(&TexImage, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL, true).Execute(cmd);
	}

	fb->GetTextureManager()->AddPPTexture(this);
}

VkPPTexture::~VkPPTexture()
{
	if (fb != nullptr)
		fb->GetTextureManager()->RemovePPTexture(this);
}

void VkPPTexture::Reset()
{
	if (fb == nullptr)
		return;
	TexImage.Reset(fb);
	if (Staging)
		fb->GetCommands()->DrawDeleteList()->AddSized(std::move(Staging));
}
