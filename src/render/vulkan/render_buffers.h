#pragma once
// The scene's targets of one output (the screen or savegame pictures): the
// size they must have this frame, the formats of their depth-stencil and
// normal images, which the render passes are made for, and the two
// pipeline images the 2D layer and the post-processing steps draw into.
// The scene's own images come with the post-processing.

#include "render/vulkan/texture_managers.h"
#include "render/vulkan/wrapper/objects.h"

class VulkanRenderDevice;

class VkRenderBuffers
{
public:
	// D24S8 where the device has it for depth-stencil attachments, else
	// D32S8; the normal image's packed format where it can be sampled and
	// drawn into, else R8G8B8A8.
	explicit VkRenderBuffers(VulkanRenderDevice* fb);

	~VkRenderBuffers();
	VkRenderBuffers(const VkRenderBuffers&) = delete;
	VkRenderBuffers& operator=(const VkRenderBuffers&) = delete;

	// Makes the pipeline images again when the output's size changed; the
	// passes and pipelines made for the old ones go with them.
	void BeginFrame(int width, int height, int sceneWidth, int sceneHeight);

	int GetWidth() const { return mWidth; }
	int GetHeight() const { return mHeight; }

	static constexpr int NumPipelineImages = 2;
	VkTextureImage PipelineImage[NumPipelineImages];

	int mWidth = 0;
	int mHeight = 0;
	int mSceneWidth = 0;
	int mSceneHeight = 0;
	int mSamples = 1;

	VkFormat PipelineDepthStencilFormat = VK_FORMAT_D24_UNORM_S8_UINT;
	VkFormat SceneDepthStencilFormat = VK_FORMAT_D24_UNORM_S8_UINT;
	VkFormat SceneNormalFormat = VK_FORMAT_A2R10G10B10_UNORM_PACK32;

private:
	void CreatePipeline(int width, int height);

	VulkanRenderDevice* fb = nullptr;
};
