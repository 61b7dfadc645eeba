#pragma once
// The Vulkan side of one texture of the engine: an image uploaded from the
// texture's pixels (with a mipmap chain for true colour), a linear image the
// CPU writes every frame (the software renderer's picture), a render-target
// canvas with its depth-stencil image, or a capture of the screen for a
// wipe. Uploads go on the transfer command buffer, ahead of the draws of
// the same submission.

#include <cstdint>
#include <list>

#include "render/vulkan/texture_image.h"
#include "textures/hardware_texture.h"

class FTexture;
class VulkanRenderDevice;

class VkHardwareTexture : public IHardwareTexture
{
public:
	// Registers with the device's texture manager, which detaches the
	// texture when the device goes first.
	VkHardwareTexture(VulkanRenderDevice* fb, int bytesPerTexel = 4);
	~VkHardwareTexture() override;

	void AllocateBuffer(int width, int height, int bytesPerTexel) override;
	// The first texel of the buffer AllocateBuffer made; rows are
	// GetBufferPitch() texels apart. Null when there is no buffer or it
	// cannot be mapped.
	uint8_t* MapBuffer() override;
	// Uploads the pixels when there are any; a CPU-written buffer needs no
	// upload and passes null.
	unsigned CreateTexture(uint8_t* pixels, int width, int height, int unit, bool mipmap, const char* name) override;

	// Retires the images (the GPU may still use them); a detached texture
	// has nothing to retire.
	void Reset();

	// The image of the texture for a translation and scale flags, uploaded
	// on first request.
	VkTextureImage* GetImage(FTexture* texture, int translation, int flags);
	// The depth-stencil image of a canvas, made on first request.
	VkTextureImage* GetDepthStencil(FTexture* texture);
	void CreateTexture(int width, int height, int pixelSize, VkFormat format, const void* pixels, bool mipmap);
	// The current picture of the render buffers, scaled to width x height,
	// for a screen wipe; black while there is no picture yet.
	void CreateWipeTexture(int width, int height, const char* name);

	// 1 plus the number of halvings until both sides are 1.
	static int GetMipLevels(int width, int height);

	VulkanRenderDevice* fb = nullptr;
	std::list<VkHardwareTexture*>::iterator it;
	VkTextureImage mImage;
	int mTexelsize = 4;
	VkTextureImage mDepthStencil;
	uint8_t* mMappedBuffer = nullptr;

private:
	void CreateImage(FTexture* texture, int translation, int flags);
	void Unmap();
	// Where the texels of the CPU-written image start in its memory.
	VkDeviceSize mBufferOffset = 0;
};
