#pragma once
// The last pass of every frame, which draws into the acquired swap-chain
// image. Until the scene and 2D targets and the post-processing programs
// exist, the pass clears the image to the scene clear colour and leaves it
// ready to present.

#include <memory>

#include "draw2d/frame_buffer.h"
#include "render/vulkan/wrapper/objects.h"

class VulkanRenderDevice;

class VkPostprocess
{
public:
	explicit VkPostprocess(VulkanRenderDevice* fb);
	~VkPostprocess();
	VkPostprocess(const VkPostprocess&) = delete;
	VkPostprocess& operator=(const VkPostprocess&) = delete;

	// Points the render state at the current pipeline image, into which the
	// 2D layer draws.
	void SetActiveRenderTarget();
	void DrawPresentTexture(const IntRect& box, bool applyGamma, bool screenshot);

private:
	VulkanRenderPass* PresentRenderPass(VkFormat format);

	VulkanRenderDevice* fb = nullptr;
	std::unique_ptr<VulkanRenderPass> mPresentRenderPass;
	VkFormat mPresentFormat = VK_FORMAT_UNDEFINED;
	int mCurrentPipelineImage = 0;
};
