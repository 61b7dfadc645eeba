#pragma once
// The render device as the rest of the engine sees it: the virtual screen
// size, the viewports that map it into the window, the scene clear colour,
// the frame-rate limiter and the operations every backend offers. The
// OpenGL and Vulkan devices override most of them; the base gives each
// operation the behaviour of a device that cannot do it.

#include <cstdint>
#include <functional>
#include <utility>

#include "textures/png_file.h"
#include "utility/tarray.h"

class F2DDrawer;
class FGameTexture;
class FMaterial;
class FTexture;
class FCanvasTexture;
class IHardwareTexture;
class IVertexBuffer;
class IIndexBuffer;
class IDataBuffer;
class FRenderState;
class DCanvas;
namespace hwrenderer { class LevelMesh; }
class FFlatVertexBuffer;
class FSkyVertexBuffer;
class HWViewpointBuffer;
class FLightBuffer;
class BoneBuffer;
class IShadowMap;

struct IntRect
{
	int left = 0;
	int top = 0;
	int width = 0;
	int height = 0;
};

struct DoubleRect
{
	double left = 0;
	double top = 0;
	double width = 0;
	double height = 0;
};

class DFrameBuffer
{
public:
	// The client size of the window; the virtual screen is its scaled size.
	DFrameBuffer(int clientWidth, int clientHeight);
	virtual ~DFrameBuffer();
	DFrameBuffer(const DFrameBuffer&) = delete;
	DFrameBuffer& operator=(const DFrameBuffer&) = delete;

	virtual void InitializeState() = 0;
	virtual bool IsVulkanDevice() { return false; }
	virtual bool DrawsSoftwareDirect() { return false; }
	// Two programs per user shader and 52 built-in ones.
	virtual int GetShaderCount();
	// True once nothing is left to compile.
	virtual bool CompileNextShader() { return true; }
	virtual void SetLevelMesh(hwrenderer::LevelMesh*) {}
	virtual DCanvas* GetDirectCanvas() { return nullptr; }
	virtual void Update();
	virtual void UpdatePalette() {}
	virtual bool IsFullscreen() = 0;
	virtual void ToggleFullscreen(bool) {}
	virtual void SetVSync(bool) {}
	virtual void SetTextureFilterMode() {}
	// A backend texture of 1 (palette indices) or 4 (BGRA) bytes per texel;
	// a device without a GPU backend makes none.
	virtual IHardwareTexture* CreateHardwareTexture(int /*bytesPerTexel*/) { return nullptr; }
	virtual void PrecacheMaterial(FMaterial*, int /*translation*/) {}
	virtual FMaterial* CreateMaterial(FGameTexture* texture, int scaleFlags);
	virtual void BeginFrame() {}
	virtual void SetWindowSize(int, int) {}
	virtual void StartPrecaching() {}
	virtual FRenderState* RenderState() { return nullptr; }
	// Size of the window's drawable area in pixels.
	virtual int GetClientWidth() = 0;
	virtual int GetClientHeight() = 0;
	virtual void BlurScene(float) {}
	virtual void InitLightmap(int /*size*/, int /*count*/, TArray<uint16_t>& /*data*/) {}
	virtual IVertexBuffer* CreateVertexBuffer() { return nullptr; }
	virtual IIndexBuffer* CreateIndexBuffer() { return nullptr; }
	virtual IDataBuffer* CreateDataBuffer(int /*bindingPoint*/, bool /*storage*/, bool /*resizable*/) { return nullptr; }
	virtual bool CanvasTextureIsFlipped() { return true; }
	// 0 none, 1 Vulkan, 2 OpenGL.
	virtual int BackendKind() { return 0; }
	// Threads the device draws with on the CPU; 0 on a GPU. Threads of the
	// engine's own that run beside them leave them room.
	virtual int CpuRasterizerThreads() { return 0; }
	virtual const char* DeviceName() { return "Unknown"; }
	virtual void AmbientOccludeScene(float) {}
	virtual void FirstEye() {}
	virtual void NextEye(int) {}
	virtual void SetSceneRenderTarget(bool) {}
	virtual void UpdateShadowMap() {}
	virtual void WaitForCommands(bool) {}
	virtual void SetSaveBuffers(bool) {}
	virtual void ImageTransitionScene(bool) {}
	// width x height bytes of the screen; a device that cannot read its
	// picture back gives zeros.
	virtual void CopyScreenToBuffer(int width, int height, uint8_t* buffer);
	virtual bool SavePicIsFlipped() { return false; }
	virtual void RenderTextureView(FCanvasTexture*, std::function<void(IntRect&)>) {}
	virtual void SetActiveRenderTarget() {}
	// Captures of the screen before and after a change, for the wipes; null
	// when the device cannot capture.
	virtual FTexture* WipeStartScreen() { return nullptr; }
	virtual FTexture* WipeEndScreen() { return nullptr; }
	virtual void PostProcessScene(bool swscene, int fixedColormap, float flash, const std::function<void()>& afterBloom);
	// Offered the software renderer's picture of the screen's size (palette
	// indices or true colour): true when no post-processing step would read
	// it, and the device has then drawn the 2D list queued so far and the
	// picture over it straight into the frame it presents, where the
	// frame's later 2D lists (Draw2D) go too. False: the caller draws and
	// post-processes the picture itself, as on a device without this way.
	virtual bool ShowSoftwarePictureInOnePass(FGameTexture* /*picture*/, bool /*paletted*/) { return false; }
	virtual void Draw2D() {}
	// With bounds: everything lies in them. Without: the virtual screen is
	// letterboxed into the client area and the 3D view takes its window.
	virtual void SetViewportRects(IntRect* bounds);
	// Where the 3D view lies on the screen, in screen pixels from the top
	// left; set by the view layout whenever it changes. An empty window is
	// the whole screen.
	void SetSceneWindow(int left, int top, int windowWidth, int windowHeight);
	// The last frame as rows of pixels, top row first, with the distance
	// between rows, the pixel layout and the gamma to record; empty when the
	// device cannot read its picture back.
	virtual TArray<uint8_t> GetScreenshotBuffer(int& pitch, ESSType& colorType, float& gamma);

	// Size of the window in its own (pointer) coordinates; not a device
	// operation, but where the platform layer answers it.
	virtual void GetWindowSize(int& windowWidth, int& windowHeight)
	{
		windowWidth = outputLetterbox.width;
		windowHeight = outputLetterbox.height;
	}

	int GetWidth() const { return width; }
	int GetHeight() const { return height; }
	// The client size changed: the virtual size follows.
	void SetSize(int clientWidth, int clientHeight);
	void SetClearColor(int paletteIndex);
	int ScreenToWindowX(int x) const;
	int ScreenToWindowY(int y) const;
	// Window coordinates (of the pointer) to virtual-screen coordinates, in
	// place, through the letterbox.
	void ScaleCoordsFromWindow(int16_t& x, int16_t& y) const;
	// Sleeps until the next frame is due under vid_maxfps.
	void FPSLimit();

	// Buffers the 2D code no longer draws with. A pipelined GPU may still read
	// them for frames already submitted, so they are only deleted once those
	// frames are done (ReleaseQueuedBuffers).
	void QueueBufferRelease(IVertexBuffer* vertexBuffer, IIndexBuffer* indexBuffer);
	void ReleaseQueuedBuffers();
	unsigned QueuedBufferCount() const { return releaseQueue.Size(); }

	int capabilityFlags = 0;
	float shaderLanguageVersion = 0;
	// Render state of the hardware scene renderer.
	int sceneRenderState[3] = {};
	unsigned uniformBufferAlignment = 256;
	unsigned maxUniformBlockSize = 65536;
	const char* vendorString = nullptr;
	FFlatVertexBuffer* flatVertices = nullptr;
	FSkyVertexBuffer* skyVertices = nullptr;
	HWViewpointBuffer* viewpoints = nullptr;
	FLightBuffer* lights = nullptr;
	BoneBuffer* bones = nullptr;
	IShadowMap* shadowMap = nullptr;
	int gameScreenWidth = 0;
	int gameScreenHeight = 0;
	IntRect screenViewport;
	IntRect sceneViewport;
	IntRect outputLetterbox;
	IntRect sceneWindow = {0, 0, 0, 0};
	float sceneClearColor[4] = {0, 0, 0, 255};
	// Counted by the scene renderer from 1.
	int frameCount = 1;
	// The stencil value the scene's portals count from: one more per nested
	// portal being drawn.
	int stencilValue = 0;
	// Stacked-sector portals of the floor and the ceiling being drawn; a
	// plane does not open the opposite kind inside one.
	int instack[2] = {};
	// Milliseconds since the first frame, written by the display loop.
	int64_t frameTime = 0;
	// Microseconds of the frame-rate limiter's last wake-up.
	int64_t lastFrameTime = 0;

protected:
	int width = 0;
	int height = 0;

private:
	TArray<std::pair<IVertexBuffer*, IIndexBuffer*>> releaseQueue;
};

// The device that stands in from the screen's first set-up until video
// starts: it draws nothing and has no window.
class DDummyFrameBuffer : public DFrameBuffer
{
public:
	using DFrameBuffer::DFrameBuffer;
	void InitializeState() override {}
	void Update() override {}
	bool IsFullscreen() override { return false; }
	int GetClientWidth() override { return 0; }
	int GetClientHeight() override { return 0; }
};

// The current device: a DDummyFrameBuffer from V_InitScreen on, the real one
// from V_Init2 until shut-down; null before and while they change hands.
extern DFrameBuffer* activeFrameBuffer;

// Width and height of the virtual screen; 0 when there is no device.
int ScreenWidth();
int ScreenHeight();
