#include "render/vulkan/hardware_texture.h"

#include <algorithm>
#include <cstring>

#include "render/vulkan/command_buffers.h"
#include "render/vulkan/postprocess.h"
#include "render/vulkan/render_buffers.h"
#include "render/vulkan/texture_managers.h"
#include "render/vulkan/vulkan_device.h"
#include "render/vulkan/wrapper/errors.h"
#include "render/vulkan/wrapper/resource_builders.h"
#include "textures/textures.h"

// Staging memory that may wait for the next frame's end before it is freed;
// past it the uploads so far are run and their buffers freed at once.
constexpr size_t MaxPendingStagingBytes = 64 * 1024 * 1024;

VkHardwareTexture::VkHardwareTexture(VulkanRenderDevice* fb, int bytesPerTexel) : fb(fb), mTexelsize(bytesPerTexel)
{
	fb->GetTextureManager()->AddTexture(this);
}

VkHardwareTexture::~VkHardwareTexture()
{
	if (fb != nullptr)
		fb->GetTextureManager()->RemoveTexture(this);
}

void VkHardwareTexture::Unmap()
{
	if (mMappedBuffer != nullptr)
	{
		vmaUnmapMemory(fb->GetDevice()->Allocator, mImage.Image->allocation);
		mMappedBuffer = nullptr;
	}
}

void VkHardwareTexture::Reset()
{
	if (fb == nullptr)
		return;
	if (mImage.Image)
		Unmap();
	mImage.Reset(fb);
	mDepthStencil.Reset(fb);
}

int VkHardwareTexture::GetMipLevels(int width, int height)
{
	int levels = 1;
	while (width > 1 || height > 1)
	{
		width = std::max(width >> 1, 1);
		height = std::max(height >> 1, 1);
		levels++;
	}
	return levels;
}

VkTextureImage* VkHardwareTexture::GetImage(FTexture* texture, int translation, int flags)
{
	if (!mImage.Image)
		CreateImage(texture, translation, flags);
	return &mImage;
}

void VkHardwareTexture::CreateImage(FTexture* texture, int translation, int flags)
{
	if (!texture->isHardwareCanvas())
	{
		FTextureBuffer buffer = texture->CreateTexBuffer(translation, flags | TexBuf_ProcessData);
		if ((flags & TexBuf_Indexed) != 0)
			CreateTexture(buffer.Width, buffer.Height, 1, VK_FORMAT_R8_UNORM, buffer.Pixels, false);
		else
			CreateTexture(buffer.Width, buffer.Height, 4, VK_FORMAT_B8G8R8A8_UNORM, buffer.Pixels, true);
		return;
	}

	const VkFormat format = texture->HdrCanvas ? VK_FORMAT_R32G32B32A32_SFLOAT : VK_FORMAT_R8G8B8A8_UNORM;
	VulkanDevice* device = fb->GetDevice();
	mImage.Image = ImageBuilder()
					   .Format(format)
					   .Size(texture->GetTexelWidth(), texture->GetTexelHeight())
					   .Usage(VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT | VK_IMAGE_USAGE_SAMPLED_BIT)
					   .DebugName("VkHardwareTexture.mImage")
					   .Create(device);
	mImage.View = ImageViewBuilder()
					  .Image(mImage.Image.get(), format)
					  .DebugName("VkHardwareTexture.mImageView")
					  .Create(device);
	VkImageTransition()
		.AddImage(&mImage, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL, true)
		.Execute(fb->GetCommands()->GetTransferCommands());
}

void VkHardwareTexture::CreateTexture(int width, int height, int pixelSize, VkFormat format, const void* pixels,
	bool mipmap)
{
	if (width <= 0 || height <= 0)
		VulkanError("Trying to create zero size texture");

	VulkanDevice* device = fb->GetDevice();
	const size_t totalSize = size_t(width) * size_t(height) * size_t(pixelSize);
	auto stagingBuffer = BufferBuilder()
							 .Size(totalSize)
							 .Usage(VK_BUFFER_USAGE_TRANSFER_SRC_BIT, VMA_MEMORY_USAGE_CPU_ONLY)
							 .DebugName("VkHardwareTexture.mStagingBuffer")
							 .Create(device);
	void* data = stagingBuffer->Map(0, totalSize);
	if (data == nullptr)
		VulkanError("Could not map texture staging buffer");
	memcpy(data, pixels, totalSize);
	stagingBuffer->Unmap();

	mImage.Image = ImageBuilder()
					   .Format(format)
					   .Size(width, height, mipmap ? GetMipLevels(width, height) : 1)
					   .Usage(VK_IMAGE_USAGE_TRANSFER_SRC_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT |
						   VK_IMAGE_USAGE_SAMPLED_BIT)
					   .DebugName("VkHardwareTexture.mImage")
					   .Create(device);
	mImage.View = ImageViewBuilder()
					  .Image(mImage.Image.get(), format)
					  .DebugName("VkHardwareTexture.mImageView")
					  .Create(device);

	VkCommandBufferManager* commands = fb->GetCommands();
	VulkanCommandBuffer* cmd = commands->GetTransferCommands();
	VkImageTransition().AddImage(&mImage, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, true).Execute(cmd);

	VkBufferImageCopy region = {};
	region.imageSubresource.aspectMask = VK_IMAGE_ASPECT_COLOR_BIT;
	region.imageSubresource.layerCount = 1;
	region.imageExtent = {uint32_t(width), uint32_t(height), 1};
	cmd->copyBufferToImage(stagingBuffer->buffer, mImage.Image->image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &region);

	if (mipmap)
		mImage.GenerateMipmaps(cmd);
	else
		VkImageTransition().AddImage(&mImage, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL, false).Execute(cmd);

	DeletionList* deletions = commands->TransferDeleteList();
	deletions->AddSized(std::move(stagingBuffer));
	if (deletions->TotalBytes > MaxPendingStagingBytes)
		commands->WaitForCommands(false, true);
}

VkTextureImage* VkHardwareTexture::GetDepthStencil(FTexture* texture)
{
	if (mDepthStencil.View)
		return &mDepthStencil;

	VulkanDevice* device = fb->GetDevice();
	const VkFormat format = fb->GetBuffers()->SceneDepthStencilFormat;
	mDepthStencil.Image = ImageBuilder()
							  .Size(texture->GetTexelWidth(), texture->GetTexelHeight())
							  .Samples(VK_SAMPLE_COUNT_1_BIT)
							  .Format(format)
							  .Usage(VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT)
							  .DebugName("VkHardwareTexture.DepthStencil")
							  .Create(device);
	mDepthStencil.AspectMask = VK_IMAGE_ASPECT_DEPTH_BIT | VK_IMAGE_ASPECT_STENCIL_BIT;
	mDepthStencil.View = ImageViewBuilder()
							 .Image(mDepthStencil.Image.get(), format, mDepthStencil.AspectMask)
							 .DebugName("VkHardwareTexture.DepthStencilView")
							 .Create(device);
	VkImageTransition()
		.AddImage(&mDepthStencil, VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL, true)
		.Execute(fb->GetCommands()->GetTransferCommands());
	return &mDepthStencil;
}

void VkHardwareTexture::AllocateBuffer(int width, int height, int bytesPerTexel)
{
	// A texture that outlived its device has nowhere to make an image.
	if (fb == nullptr)
		return;
	if (mImage.Image && (mImage.Image->width != width || mImage.Image->height != height ||
							mTexelsize != bytesPerTexel))
		Reset();

	if (mImage.Image)
		return;

	const VkFormat format = bytesPerTexel == 4 ? VK_FORMAT_B8G8R8A8_UNORM : VK_FORMAT_R8_UNORM;
	VulkanDevice* device = fb->GetDevice();
	mImage.Image = ImageBuilder()
					   .Format(format)
					   .Size(width, height)
					   .LinearTiling()
					   .Usage(VK_IMAGE_USAGE_SAMPLED_BIT, VMA_MEMORY_USAGE_UNKNOWN,
						   VMA_ALLOCATION_CREATE_DEDICATED_MEMORY_BIT | VMA_ALLOCATION_CREATE_MAPPED_BIT)
					   .MemoryType(VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT,
						   VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT |
							   VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT)
					   .DebugName("VkHardwareTexture.mImage")
					   .Create(device);
	mTexelsize = bytesPerTexel;
	mImage.View = ImageViewBuilder()
					  .Image(mImage.Image.get(), format)
					  .DebugName("VkHardwareTexture.mImageView")
					  .Create(device);
	VkImageTransition()
		.AddImage(&mImage, VK_IMAGE_LAYOUT_GENERAL, true)
		.Execute(fb->GetCommands()->GetTransferCommands());

	// A linear image's rows are as far apart as the driver lays them out,
	// which is not the width when it pads them; the texels need not start
	// at the allocation's start either.
	VkImageSubresource subresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0};
	VkSubresourceLayout layout = {};
	vkGetImageSubresourceLayout(device->Device, mImage.Image->image, &subresource, &layout);
	bufferpitch = int(layout.rowPitch / VkDeviceSize(bytesPerTexel));
	mBufferOffset = layout.offset;
}

uint8_t* VkHardwareTexture::MapBuffer()
{
	if (mMappedBuffer == nullptr && fb != nullptr && mImage.Image && mImage.Image->allocation != nullptr)
	{
		void* data = nullptr;
		if (vmaMapMemory(fb->GetDevice()->Allocator, mImage.Image->allocation, &data) == VK_SUCCESS)
			mMappedBuffer = static_cast<uint8_t*>(data);
	}
	return mMappedBuffer != nullptr ? mMappedBuffer + mBufferOffset : nullptr;
}

unsigned VkHardwareTexture::CreateTexture(uint8_t* pixels, int width, int height, int, bool mipmap, const char*)
{
	if (pixels != nullptr)
	{
		CreateTexture(width, height, mTexelsize, mTexelsize == 4 ? VK_FORMAT_B8G8R8A8_UNORM : VK_FORMAT_R8_UNORM,
			pixels, mipmap);
	}
	return 0;
}

void VkHardwareTexture::CreateWipeTexture(int width, int height, const char* name)
{
	const VkFormat format = VK_FORMAT_B8G8R8A8_UNORM;
	VulkanDevice* device = fb->GetDevice();
	mImage.Image = ImageBuilder()
					   .Format(format)
					   .Size(width, height)
					   .Usage(VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_SAMPLED_BIT)
					   .DebugName(name)
					   .Create(device);
	mTexelsize = 4;
	mImage.View = ImageViewBuilder().Image(mImage.Image.get(), format).DebugName(name).Create(device);

	VkRenderBuffers* buffers = fb->GetBuffers();
	if (buffers->GetWidth() > 0 && buffers->GetHeight() > 0)
	{
		fb->GetPostprocess()->BlitCurrentToImage(&mImage, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL);
	}
	else
	{
		VulkanCommandBuffer* cmd = fb->GetCommands()->GetTransferCommands();
		VkImageTransition().AddImage(&mImage, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, true).Execute(cmd);
		VkClearColorValue black = {};
		black.float32[3] = 1.0f;
		VkImageSubresourceRange range = {};
		range.aspectMask = VK_IMAGE_ASPECT_COLOR_BIT;
		range.levelCount = 1;
		range.layerCount = 1;
		cmd->clearColorImage(mImage.Image->image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, &black, 1, &range);
		VkImageTransition().AddImage(&mImage, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL, false).Execute(cmd);
	}
}
