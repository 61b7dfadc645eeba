#pragma once
// The Vulkan side of the post-processing effects that both hardware
// backends share: VkPostprocess moves pictures between the scene images and
// the two pipeline images of the render buffers and runs the effects and
// the present pass; VkPPRenderState draws one step of an effect as one
// full-screen triangle in a render pass of its own.

#include <functional>

#include "draw2d/frame_buffer.h"
#include "render/postprocess/final_passes.h"
#include "render/postprocess/resources.h"
#include "render/vulkan/wrapper/objects.h"

class VulkanRenderDevice;
class VkPPRenderPassSetup;
struct VkTextureImage;

class VkPPRenderState : public PPRenderState
{
public:
	explicit VkPPRenderState(VulkanRenderDevice* fb);

	void PushGroup(const FString& name) override;
	void PopGroup() override;
	void Draw() override;

	// One full-screen triangle through the setup's pipeline into the
	// framebuffer, in a render pass of its own.
	void RenderScreenQuad(VkPPRenderPassSetup* passSetup, VulkanDescriptorSet* descriptorSet,
		VulkanFramebuffer* framebuffer, int framebufferWidth, int framebufferHeight, int x, int y, int width,
		int height, const void* pushConstants, uint32_t pushConstantsSize, bool stencilTest);

private:
	VulkanRenderDevice* fb = nullptr;
};

// The present shader's push constants for a present into a picture of the
// render buffers' size: gamma and colour settings (neutral without
// applyGamma), the part of the picture the screen viewport covers, flipped
// for the swap chain, the dither scale of gl_dither_bpc, and HDR output
// when the swap chain is extended-sRGB-linear.
PPPresentUniforms VkPresentUniforms(const IntRect& screenViewport, int bufferWidth, int bufferHeight, bool applyGamma,
	bool screenshot, bool hdrSwapChain);

class VkPostprocess
{
public:
	explicit VkPostprocess(VulkanRenderDevice* fb);
	~VkPostprocess();
	VkPostprocess(const VkPostprocess&) = delete;
	VkPostprocess& operator=(const VkPostprocess&) = delete;

	// Points the render state at the current pipeline image and the
	// pipeline depth-stencil: the 2D layer and the after-bloom drawing go
	// there.
	void SetActiveRenderTarget();
	void PostProcessScene(int fixedcm, float flash, const std::function<void()>& afterBloom);
	// The scene's colour into pipeline image 0: resolved when multisampled.
	void BlitSceneToPostprocess();
	// The scene images back to their attachment layouts; with the flag
	// their contents may be dropped.
	void ImageTransitionScene(bool undefinedSrcLayout);
	// The current pipeline image scaled into another image, which is left
	// in the given layout (screen captures and wipe pictures).
	void BlitCurrentToImage(VkTextureImage* image, VkImageLayout finalLayout);
	// The last pass: into the swap chain within the box, or, for a
	// screenshot, unflipped into the next pipeline image.
	void DrawPresentTexture(const IntRect& box, bool applyGamma, bool screenshot);

	// Whether the frame's picture and 2D layer may be drawn straight into
	// the swap chain image, the present pass left out: the settings leave
	// the picture alone, the screen's buffers are in use, and the swap
	// chain is of the letterbox's size in an 8-bit unsigned-normalised
	// format, the present pass's own output there, with images that may be
	// read back.
	bool CanDrawTwoDToOutput();
	// Points the render state at the frame's swap chain image (rows top
	// down) and the pipeline depth-stencil: the 2D layer of a frame drawn
	// straight into it goes there.
	void SetOutputRenderTarget(VkTextureImage* output);
	// The software renderer's picture (rows top down, of the output's size)
	// into the output through the present program's picture copy, an 8-bit
	// one through its palette; every texel of the output is written.
	void DrawSoftwarePicture(VkTextureImage* picture, VkTextureImage* palette, VkTextureImage* output);
	// A picture of the swap chain's kind (rows top down, the buffers' size)
	// into the current pipeline image, which holds its rows the other way
	// up: what was drawn straight into the window, for the steps that read
	// the pipeline image.
	void CopyToPipeline(VkTextureImage* source);
	void AmbientOccludeScene(float m5);
	void BlurScene(float amount);
	void ClearTonemapPalette();
	void UpdateShadowMap();
	void NextEye(int) {}

	// Which of the two pipeline images holds the current picture.
	int mCurrentPipelineImage = 0;

	// Resolves and blits of the scene into the pipeline; the tests read them.
	int SceneResolves = 0;
	int SceneBlits = 0;

private:
	VulkanRenderPass* ClearOnlyRenderPass(VkFormat format);

	VulkanRenderDevice* fb = nullptr;
	std::unique_ptr<VulkanRenderPass> mClearOnlyRenderPass;
	VkFormat mClearOnlyFormat = VK_FORMAT_UNDEFINED;
	// The present program built for the software renderer's picture, true
	// colour and 8-bit.
	PPShader mPictureShader;
	PPShader mPalettedPictureShader;
};
