#pragma once
// The Vulkan backend's frame buffer. It chooses the GPU and makes the
// logical device when constructed (every failure a CVulkanError, on which
// the window layer falls back to OpenGL), makes one of each manager in
// InitializeState, and ends each frame with the 2D layer, the present pass,
// one submission, presentation and a full wait for the GPU.

#include <memory>
#include <vector>

#include "console/cvars.h"
#include "platform/sdl_video.h"
#include "render/vulkan/wrapper/device.h"
#include "render/vulkan/wrapper/surface.h"

class VkCommandBufferManager;
class VkBufferManager;
class VkSamplerManager;
class VkTextureManager;
class VkFramebufferManager;
class VkShaderManager;
class VkRenderBuffers;
class VkPostprocess;
class VkDescriptorSetManager;
class VkRenderPassManager;
class VkRaytrace;
class VkRenderState;

class VulkanRenderDevice : public SystemBaseFrameBuffer
{
public:
	// Chooses the device that vk_device names among the ranked ones that
	// can draw and present to the surface, and makes its logical device.
	VulkanRenderDevice(void* hMonitor, bool fullscreen, std::shared_ptr<VulkanSurface> surface);
	~VulkanRenderDevice() override;
	VulkanRenderDevice(const VulkanRenderDevice&) = delete;
	VulkanRenderDevice& operator=(const VulkanRenderDevice&) = delete;

	void InitializeState() override;
	bool IsVulkanDevice() override { return true; }
	bool CompileNextShader() override;
	void Update() override;
	void SetVSync(bool vsync) override { mVSync = vsync; }
	IVertexBuffer* CreateVertexBuffer() override;
	IIndexBuffer* CreateIndexBuffer() override;
	IDataBuffer* CreateDataBuffer(int bindingpoint, bool ssbo, bool needsresize) override;
	// Textures, materials and what belongs to them: the level's mesh for
	// ray queries, its lightmap, the samplers of the filter settings.
	IHardwareTexture* CreateHardwareTexture(int numchannels) override;
	FMaterial* CreateMaterial(FGameTexture* tex, int scaleflags) override;
	// Uploads the material's layers now rather than at their first draw.
	void PrecacheMaterial(FMaterial* mat, int translation) override;
	void StartPrecaching() override;
	void SetTextureFilterMode() override;
	void SetLevelMesh(hwrenderer::LevelMesh* mesh) override;
	// Empties the array, which the level no longer needs once uploaded.
	void InitLightmap(int size, int count, TArray<uint16_t>& data) override;
	void BeginFrame() override;
	FRenderState* RenderState() override;
	int BackendKind() override { return 1; }
	int CpuRasterizerThreads() override;
	const char* DeviceName() override;
	void WaitForCommands(bool finish) override;
	void SetSaveBuffers(bool yes) override;
	// Without a step that reads the picture, the frame's swap chain image is
	// acquired and the 2D list so far, the picture and the frame's later 2D
	// lists go straight into it; no present pass copies a pipeline image.
	bool ShowSoftwarePictureInOnePass(FGameTexture* picture, bool paletted) override;
	void Draw2D() override;

	// Forwarded to the post-processing and the render buffers.
	void UpdatePalette() override;
	void UpdateShadowMap() override;
	void BlurScene(float amount) override;
	void AmbientOccludeScene(float m5) override;
	void SetSceneRenderTarget(bool useSSAO) override;
	void ImageTransitionScene(bool unknown) override;
	void SetActiveRenderTarget() override;
	void PostProcessScene(bool swscene, int fixedcm, float flash, const std::function<void()>& afterBloom) override;
	// RGB rows of the current pipeline image scaled to width x height,
	// bottom row first; nothing for an empty size.
	void CopyScreenToBuffer(int width, int height, uint8_t* data) override;
	TArray<uint8_t> GetScreenshotBuffer(int& pitch, ESSType& colorType, float& gamma) override;
	// Draws a camera's view into the canvas texture, then returns to the
	// scene's targets.
	void RenderTextureView(FCanvasTexture* texture, std::function<void(IntRect&)> renderFunc) override;
	// Captures of the screen before and after a change, owned by the caller.
	FTexture* WipeStartScreen() override;
	FTexture* WipeEndScreen() override;

	bool RaytracingEnabled();
	void PrintStartupLog();

	// Ends a frame's drawing straight into its swap chain image: what the
	// image holds is copied into the current pipeline image, where the
	// steps that read the picture (the menu's blur, the captures) and the
	// rest of the frame's full way find it.
	void LeaveOnePassFrame();
	// The frame draws straight into its swap chain image, from the software
	// picture to its end or LeaveOnePassFrame.
	bool DrawsIntoFrameImage() const { return mOnePassFrame; }
	bool UsesScreenBuffers() const { return mActiveRenderBuffers == mScreenBuffers.get(); }

	VulkanDevice* GetDevice() const { return mDevice.get(); }
	VkCommandBufferManager* GetCommands() const { return mCommandBufferManager.get(); }
	VkBufferManager* GetBufferManager() const { return mBufferManager.get(); }
	VkSamplerManager* GetSamplerManager() const { return mSamplerManager.get(); }
	VkTextureManager* GetTextureManager() const { return mTextureManager.get(); }
	VkFramebufferManager* GetFramebufferManager() const { return mFramebufferManager.get(); }
	VkShaderManager* GetShaderManager() const { return mShaderManager.get(); }
	VkRenderBuffers* GetBuffers() const { return mActiveRenderBuffers; }
	VkPostprocess* GetPostprocess() const { return mPostprocess.get(); }
	VkDescriptorSetManager* GetDescriptorSetManager() const { return mDescriptorSetManager.get(); }
	VkRenderPassManager* GetRenderPassManager() const { return mRenderPassManager.get(); }
	VkRaytrace* GetRaytrace() const { return mRaytrace.get(); }
	VkRenderState* GetRenderState() const { return mRenderState.get(); }

	bool mVSync = false;

private:
	std::shared_ptr<VulkanDevice> mDevice;
	std::unique_ptr<VkCommandBufferManager> mCommandBufferManager;
	std::unique_ptr<VkBufferManager> mBufferManager;
	std::unique_ptr<VkSamplerManager> mSamplerManager;
	std::unique_ptr<VkTextureManager> mTextureManager;
	std::unique_ptr<VkFramebufferManager> mFramebufferManager;
	std::unique_ptr<VkShaderManager> mShaderManager;
	std::unique_ptr<VkRenderBuffers> mScreenBuffers;
	std::unique_ptr<VkRenderBuffers> mSaveBuffers;
	std::unique_ptr<VkPostprocess> mPostprocess;
	std::unique_ptr<VkDescriptorSetManager> mDescriptorSetManager;
	std::unique_ptr<VkRenderPassManager> mRenderPassManager;
	std::unique_ptr<VkRaytrace> mRaytrace;
	std::unique_ptr<VkRenderState> mRenderState;
	VkRenderBuffers* mActiveRenderBuffers = nullptr;
	bool mOnePassFrame = false;
	// The frame last presented was drawn straight into its image, and the
	// pipeline image does not hold what it showed.
	bool mLastFrameOnePass = false;

	// Between frames, after one drawn straight into its image, what it
	// showed back into the current pipeline image, for the wipe's start
	// picture and the screenshots.
	void RestoreShownFrame();
};

// The names of the devices the last render device could use, best first:
// the index is the value of vk_device that selects one. Names rather than
// the device records, which point into an instance that may be gone.
struct VulkanCompatibleDeviceName
{
	std::string deviceName;
};
extern std::vector<VulkanCompatibleDeviceName> CompatibleDeviceList;

// Makes the render device on a surface; a test puts a failing maker here to
// see the video driver fall back to OpenGL.
extern DFrameBuffer* (*CreateVulkanDevice)(bool fullscreen, std::shared_ptr<VulkanSurface> surface);
// Brings Vulkan up on the window: instance with the platform's extensions,
// surface and render device. Throws CVulkanError on the first step that fails.
DFrameBuffer* CreateVulkanFrameBuffer(bool fullscreen);

EXTERN_CVAR(Int, vk_submit_size)
EXTERN_CVAR(Bool, vk_raytrace)
EXTERN_CVAR(Bool, vk_debug)
EXTERN_CVAR(Int, vk_device)
EXTERN_CVAR(Bool, vk_hdr)
EXTERN_CVAR(Bool, vk_exclusivefullscreen)
