#pragma once
// The off-screen images of one output (the screen or savegame pictures):
// the multisampled scene images the 3D view draws into (colour,
// depth-stencil, normal, fog; without multisampling or ambient occlusion it
// draws into the first pipeline image instead, see SceneInPipeline) and the
// post-processing chain's two single-sampled pipeline images with their
// depth-stencil image. They are made again when the output's size or the
// multisample setting changes, always at the output's size; the scene's own
// size is only recorded.

#include "render/postprocess/resources.h"
#include "render/vulkan/texture_managers.h"
#include "render/vulkan/wrapper/objects.h"

class VulkanRenderDevice;
class VkPPRenderPassSetup;

// Which depth-stencil image a post-processing pass attaches.
enum class WhichDepthStencil
{
	None = 0,
	Scene = 1,
	Pipeline = 2,
};

class VkRenderBuffers
{
public:
	// Makes no image: the first BeginFrame does.
	explicit VkRenderBuffers(VulkanRenderDevice* fb);

	~VkRenderBuffers();
	VkRenderBuffers(const VkRenderBuffers&) = delete;
	VkRenderBuffers& operator=(const VkRenderBuffers&) = delete;

	// A minimised window gives an output of no pixels: the images of the
	// last size stay, so nothing of zero size is ever made.
	void BeginFrame(int width, int height, int sceneWidth, int sceneHeight);

	// The largest sample count of at most gl_multisample (and 64) that the
	// device can sample from colour, depth and stencil images; 1 for a
	// setting of 0 or less.
	VkSampleCountFlagBits GetBestSampleCount();

	// The framebuffer a post-processing pass writes its output through,
	// made on first use and kept with its image; its size in the two
	// out-parameters.
	VulkanFramebuffer* GetOutput(VkPPRenderPassSetup* passSetup, const PPOutput& output,
		WhichDepthStencil stencilTest, int& framebufferWidth, int& framebufferHeight);

	int GetWidth() const { return mWidth; }
	int GetHeight() const { return mHeight; }
	int GetSceneWidth() const { return mSceneWidth; }
	int GetSceneHeight() const { return mSceneHeight; }
	bool HasImages() const { return PipelineImage[0].Image != nullptr; }

	// Without multisampling or ambient occlusion the scene draws straight
	// into the first pipeline image, with the pipeline's depth-stencil, as
	// the OpenGL backend does: the copy of the whole scene into it was a
	// large share of a frame on a CPU device, where the copy also waits for
	// the scene's drawing to end. The pipeline's own depth-stencil, not the
	// scene's, because the render state keeps one framebuffer per image and
	// render pass, whatever depth view it was made with.
	bool SceneInPipeline() const;
	VkTextureImage* SceneColorImage() { return SceneInPipeline() ? &PipelineImage[0] : &SceneColor; }
	VkTextureImage* SceneDepthStencilImage()
	{
		return SceneInPipeline() ? &PipelineDepthStencil : &SceneDepthStencil;
	}

	VkTextureImage SceneColor;
	VkTextureImage SceneDepthStencil;
	VkTextureImage SceneNormal;
	VkTextureImage SceneFog;

	VkFormat PipelineDepthStencilFormat = VK_FORMAT_D24_UNORM_S8_UINT;
	VkFormat SceneDepthStencilFormat = VK_FORMAT_D24_UNORM_S8_UINT;
	VkFormat SceneNormalFormat = VK_FORMAT_A2R10G10B10_UNORM_PACK32;

	static constexpr int NumPipelineImages = 2;
	VkTextureImage PipelineDepthStencil;
	VkTextureImage PipelineImage[NumPipelineImages];

	int mWidth = 0;
	int mHeight = 0;
	int mSceneWidth = 0;
	int mSceneHeight = 0;
	VkSampleCountFlagBits mSamples = VK_SAMPLE_COUNT_1_BIT;

	// Images made since the buffers were; the tests read it.
	int ImagesCreated = 0;

private:
	void CreatePipeline(int width, int height);
	void CreateScene(int width, int height, VkSampleCountFlagBits samples);
	void CreatePipelineDepthStencil(int width, int height);
	void CreateSceneColor(int width, int height, VkSampleCountFlagBits samples);
	void CreateSceneDepthStencil(int width, int height, VkSampleCountFlagBits samples);
	void CreateSceneNormal(int width, int height, VkSampleCountFlagBits samples);
	void CreateSceneFog(int width, int height, VkSampleCountFlagBits samples);
	void CreateDepthStencil(VkTextureImage& image, VkFormat& format, int width, int height,
		VkSampleCountFlagBits samples, const char* name, const char* viewName, const char* depthViewName);

	VulkanRenderDevice* fb = nullptr;
};
