#pragma once
// The frame buffer of an OpenGL window; its base creates the window and the
// context. It owns the shared GPU data of the hardware renderer and the
// OpenGL-only services, makes the backend's buffers, textures and render
// state for the rest of the engine, and runs the frame: begin, draw, swap.

#include <memory>

#include "console/cvars.h"
#include "platform/sdl_video.h"
#include "render/scene/shadow_map.h"

namespace OpenGLRenderer
{

class FGLDebug;

class OpenGLFrameBuffer : public SystemGLFrameBuffer
{
public:
	OpenGLFrameBuffer(void* hMonitor, bool fullscreen);
	~OpenGLFrameBuffer() override;

	void InitializeState() override;
	bool CompileNextShader() override;
	void Update() override;
	void UpdatePalette() override;
	void SetVSync(bool vsync) override;
	int BackendKind() override { return 2; }
	int CpuRasterizerThreads() override;
	const char* DeviceName() override;
	bool SavePicIsFlipped() override { return true; }
	void SetTextureFilterMode() override;
	IHardwareTexture* CreateHardwareTexture(int bytesPerTexel) override;
	void PrecacheMaterial(FMaterial* material, int translation) override;
	void BeginFrame() override;
	FRenderState* RenderState() override;
	void BlurScene(float amount) override;
	void InitLightmap(int size, int count, TArray<uint16_t>& data) override;
	IVertexBuffer* CreateVertexBuffer() override;
	IIndexBuffer* CreateIndexBuffer() override;
	IDataBuffer* CreateDataBuffer(int bindingPoint, bool storage, bool resizable) override;
	void AmbientOccludeScene(float m5) override;
	void FirstEye() override;
	void NextEye(int eyeCount) override;
	void SetSceneRenderTarget(bool useSSAO) override;
	void UpdateShadowMap() override;
	void WaitForCommands(bool) override;
	void SetSaveBuffers(bool yes) override;
	void CopyScreenToBuffer(int width, int height, uint8_t* buffer) override;
	void RenderTextureView(FCanvasTexture* texture, std::function<void(IntRect&)> renderFunction) override;
	FTexture* WipeStartScreen() override;
	FTexture* WipeEndScreen() override;
	void PostProcessScene(bool swscene, int fixedColormap, float flash, const std::function<void()>& afterBloom) override;
	bool ShowSoftwarePictureInOnePass(FGameTexture* picture, bool paletted) override;
	void Draw2D() override;
	void SetViewportRects(IntRect* bounds) override;
	TArray<uint8_t> GetScreenshotBuffer(int& pitch, ESSType& colorType, float& gamma) override;

	// The end of a frame: present and advance the pipeline.
	void Swap();
	// Ends a frame whose picture went straight to the window: what is there
	// is copied into the current pipeline texture, where the steps that read
	// the picture (the menu's blur, the captures) and the rest of the frame's
	// full way find it.
	void LeaveOnePassFrame();

private:
	FTexture* CaptureScreen(const char* name);

public:

	std::unique_ptr<FGLDebug> mDebug;
	IShadowMap mShadowMap;
	int camtexcount = 0;
	// Fixed by InitializeState for the frame buffer's life.
	int mPipelineNbr = 1;
	int mPipelineType = 0;
	unsigned mLightmapTexture = 0;
	bool vrModesUpdated = false;
	// From a software picture drawn straight into the window to the end of
	// its frame or LeaveOnePassFrame: the 2D layer goes to the window too,
	// and no present pass copies the pipeline texture there.
	bool onePassFrame = false;
	// The frame last presented was one such, until the next one ends.
	bool lastFrameOnePass = false;
};

}

EXTERN_CVAR(Bool, gl_finishbeforeswap)
