#pragma once
// The frame buffer and the 2D drawer as the rest of the engine sees them.
// Both are null until video starts; the console and the HUD check for that.

#include <cstdint>
#include <utility>

#include "textures/png_file.h"
#include "utility/tarray.h"

class F2DDrawer;
class IHardwareTexture;
class IVertexBuffer;
class IIndexBuffer;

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
	DFrameBuffer(int width, int height) : width(width), height(height) {}
	virtual ~DFrameBuffer();
	DFrameBuffer(const DFrameBuffer&) = delete;
	DFrameBuffer& operator=(const DFrameBuffer&) = delete;

	// A backend texture of 1 (palette indices) or 4 (BGRA) bytes per texel;
	// a frame buffer without a GPU backend makes none.
	virtual IHardwareTexture* CreateHardwareTexture(int /*bytesPerTexel*/) { return nullptr; }
	// GPU buffers; a frame buffer without a GPU backend makes none.
	virtual IVertexBuffer* CreateVertexBuffer() { return nullptr; }
	virtual IIndexBuffer* CreateIndexBuffer() { return nullptr; }

	// Buffers the 2D code no longer draws with. A pipelined GPU may still read
	// them for frames already submitted, so they are only deleted once those
	// frames are done (ReleaseQueuedBuffers).
	void QueueBufferRelease(IVertexBuffer* vertexBuffer, IIndexBuffer* indexBuffer);
	void ReleaseQueuedBuffers();
	unsigned QueuedBufferCount() const { return releaseQueue.Size(); }

	int GetWidth() const { return width; }
	int GetHeight() const { return height; }
	void SetSize(int newWidth, int newHeight)
	{
		width = newWidth;
		height = newHeight;
	}

	// The last frame as rows of pixels, top row first, with the distance
	// between rows, the pixel layout and the gamma to record. A frame buffer
	// that cannot read its picture back gives an empty array.
	virtual TArray<uint8_t> GetScreenshotBuffer(int& pitch, ESSType& colorType, float& gamma)
	{
		pitch = 0;
		colorType = SST_RGB;
		gamma = 1.f;
		return TArray<uint8_t>();
	}

	virtual bool IsFullscreen() { return false; }
	virtual void ToggleFullscreen(bool) {}
	virtual void SetVSync(bool) {}
	virtual void SetWindowSize(int, int) {}
	// Size of the window's drawable area in pixels.
	virtual int GetClientWidth() { return width; }
	virtual int GetClientHeight() { return height; }
	// Window coordinates (of the pointer) to frame-buffer coordinates, in
	// place: the drawable area may be larger than the window on high-density
	// displays and the frame buffer smaller than the drawable area.
	void ScaleCoordsFromWindow(int16_t& x, int16_t& y);
	// Size of the window in its own (pointer) coordinates.
	virtual void GetWindowSize(int& windowWidth, int& windowHeight)
	{
		windowWidth = width;
		windowHeight = height;
	}

private:
	int width;
	int height;
	TArray<std::pair<IVertexBuffer*, IIndexBuffer*>> releaseQueue;
};

// The video driver: makes the frame buffer of the platform's window.
class IVideo
{
public:
	virtual ~IVideo() = default;
	virtual DFrameBuffer* CreateFrameBuffer() = 0;
	virtual void DumpAdapters() {}
};

extern DFrameBuffer* screen;
// The drawer of the screen: everything 2D that a frame draws goes through it.
extern F2DDrawer* drawer2D;
// The drawer of the screen, alive for the whole run; drawer2D points at it
// once video has started.
extern F2DDrawer screenDrawer;
// Scale of the 320x200 "clean" layout on the current screen, at least 1.
extern int CleanXfac;
extern int CleanYfac;
// The larger-text clean scale.
extern int CleanXfac_1;
extern int CleanYfac_1;
// Set whenever something that shapes the view window changes; the view
// set-up recomputes the window and clears it.
extern bool viewSizeChanged;

// Width over height of one output pixel; square pixels until the output
// scaling modes exist.
float ViewportPixelAspect();

// Width and height of the frame buffer; 0 when there is none.
int ScreenWidth();
int ScreenHeight();

// Recolours count BGRA texels through a luminosity translation (bit 30 set)
// and the text colour ramps. The ramps come with the font manager; until then
// the texels stay as they are.
void V_ApplyLuminosityTranslation(int translation, uint8_t* pixels, int count);
