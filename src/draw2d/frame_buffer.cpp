#include "draw2d/frame_buffer.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

#include "console/cvars.h"
#include "draw2d/buffers.h"
#include "draw2d/video.h"
#include "textures/material.h"
#include "textures/palette.h"

// With it, a windowed, unscaled view draws straight into the letterboxed
// window size instead of scaling a screen-sized picture.
CVAR(Bool, gl_scale_viewport, true, Archived)

DFrameBuffer* activeFrameBuffer = nullptr;

namespace
{
int64_t SteadyMicroseconds()
{
	return std::chrono::duration_cast<std::chrono::microseconds>(
		std::chrono::steady_clock::now().time_since_epoch())
		.count();
}
} // namespace

DFrameBuffer::DFrameBuffer(int clientWidth, int clientHeight)
{
	SetSize(clientWidth, clientHeight);
}

DFrameBuffer::~DFrameBuffer()
{
	ReleaseQueuedBuffers();
}

void DFrameBuffer::SetSize(int clientWidth, int clientHeight)
{
	width = ViewportScaledWidth(clientWidth, clientHeight);
	height = ViewportScaledHeight(clientWidth, clientHeight);
}

int DFrameBuffer::GetShaderCount()
{
	return int(UserShaderList.Size()) * 2 + 52;
}

FMaterial* DFrameBuffer::CreateMaterial(FGameTexture* texture, int scaleFlags)
{
	return new FMaterial(texture, scaleFlags);
}

void DFrameBuffer::Update()
{
	const int newWidth = std::max(ViewportScaledWidth(GetClientWidth(), GetClientHeight()), 320);
	const int newHeight = std::max(ViewportScaledHeight(GetClientWidth(), GetClientHeight()), 200);
	if (newWidth == width && newHeight == height)
	{
		return;
	}
	width = newWidth;
	height = newHeight;
	V_OutputResized(newWidth, newHeight);
}

void DFrameBuffer::CopyScreenToBuffer(int copyWidth, int copyHeight, uint8_t* buffer)
{
	if (copyWidth > 0 && copyHeight > 0)
	{
		memset(buffer, 0, size_t(copyWidth) * size_t(copyHeight));
	}
}

void DFrameBuffer::PostProcessScene(bool, int, float, const std::function<void()>& afterBloom)
{
	if (afterBloom)
	{
		afterBloom();
	}
}

void DFrameBuffer::SetSceneWindow(int left, int top, int windowWidth, int windowHeight)
{
	sceneWindow = {left, top, windowWidth, windowHeight};
}

void DFrameBuffer::SetViewportRects(IntRect* bounds)
{
	if (bounds != nullptr)
	{
		screenViewport = *bounds;
		sceneViewport = *bounds;
		outputLetterbox = *bounds;
		gameScreenWidth = bounds->width;
		gameScreenHeight = bounds->height;
		return;
	}

	int clientWidth = GetClientWidth();
	int clientHeight = GetClientHeight();
	// A window not shown yet has no size.
	if (clientWidth == 0 || clientHeight == 0)
	{
		clientWidth = 160;
		clientHeight = 120;
	}
	const float pixelAspect = ViewportPixelAspect();
	const float scale = std::min(float(clientHeight) / (pixelAspect * float(height)), float(clientWidth) / float(width));
	outputLetterbox.width = int(std::round(scale * float(width)));
	outputLetterbox.height = int(std::round(scale * pixelAspect * float(height)));
	outputLetterbox.left = (clientWidth - outputLetterbox.width) / 2;
	outputLetterbox.top = (clientHeight - outputLetterbox.height) / 2;

	screenViewport = {0, 0, width, height};
	sceneViewport = screenViewport;
	if (sceneWindow.width > 0 && sceneWindow.height > 0)
	{
		// A reduced view draws into its window only; the device counts the
		// viewport's rows from the bottom of the screen.
		sceneViewport = {sceneWindow.left, height - (sceneWindow.top + sceneWindow.height), sceneWindow.width,
			sceneWindow.height};
	}

	const bool unscaled = width == ViewportScaledWidth(width, height) &&
		height == ViewportScaledHeight(width, height) && pixelAspect == 1.0f;
	if (gl_scale_viewport && !IsFullscreen() && unscaled)
	{
		screenViewport.width = outputLetterbox.width;
		screenViewport.height = outputLetterbox.height;
		sceneViewport.left = int(std::round(float(sceneViewport.left) * scale));
		sceneViewport.top = int(std::round(float(sceneViewport.top) * scale * pixelAspect));
		sceneViewport.width = int(std::round(float(sceneViewport.width) * scale));
		sceneViewport.height = int(std::round(float(sceneViewport.height) * scale * pixelAspect));
	}
	gameScreenWidth = width;
	gameScreenHeight = height;
}

TArray<uint8_t> DFrameBuffer::GetScreenshotBuffer(int& pitch, ESSType& colorType, float& gamma)
{
	pitch = 0;
	colorType = SST_RGB;
	gamma = 1.f;
	return TArray<uint8_t>();
}

void DFrameBuffer::SetClearColor(int paletteIndex)
{
	const PalEntry color = GPalette.GameColors[paletteIndex & 255];
	sceneClearColor[0] = color.r / 255.f;
	sceneClearColor[1] = color.g / 255.f;
	sceneClearColor[2] = color.b / 255.f;
	sceneClearColor[3] = 1.f;
}

int DFrameBuffer::ScreenToWindowX(int x) const
{
	if (gameScreenWidth == 0)
	{
		return screenViewport.left;
	}
	return screenViewport.left + int(std::round(float(x) * float(screenViewport.width) / float(gameScreenWidth)));
}

int DFrameBuffer::ScreenToWindowY(int y) const
{
	const int top = screenViewport.top + screenViewport.height;
	if (gameScreenHeight == 0)
	{
		return top;
	}
	return top - int(std::round(float(y) * float(screenViewport.height) / float(gameScreenHeight)));
}

void DFrameBuffer::ScaleCoordsFromWindow(int16_t& x, int16_t& y) const
{
	const int windowX = x - outputLetterbox.left;
	const int windowY = y - outputLetterbox.top;
	x = int16_t(outputLetterbox.width != 0 ? windowX * width / outputLetterbox.width : 0);
	y = int16_t(outputLetterbox.height != 0 ? windowY * height / outputLetterbox.height : 0);
}

void DFrameBuffer::FPSLimit()
{
	if (vid_maxfps <= 0 || cl_capfps)
	{
		return;
	}
	const int64_t target = lastFrameTime + 1000000 / int64_t(vid_maxfps);
	for (;;)
	{
		const int64_t now = SteadyMicroseconds();
		const int64_t remaining = target - now;
		lastFrameTime = now;
		// Past a second the last frame was long ago (a pause, a load): the
		// next frame is due at once.
		if (remaining <= 0 || remaining > 1000000)
		{
			return;
		}
		// Sleeps overshoot; waking 2 ms early and then yielding keeps the
		// frame on time.
		std::this_thread::sleep_for(std::chrono::microseconds(remaining > 2000 ? remaining - 2000 : 0));
	}
}

void DFrameBuffer::QueueBufferRelease(IVertexBuffer* vertexBuffer, IIndexBuffer* indexBuffer)
{
	if (vertexBuffer == nullptr && indexBuffer == nullptr)
	{
		return;
	}
	releaseQueue.Push({vertexBuffer, indexBuffer});
}

void DFrameBuffer::ReleaseQueuedBuffers()
{
	for (const auto& [vertexBuffer, indexBuffer] : releaseQueue)
	{
		delete indexBuffer;
		delete vertexBuffer;
	}
	releaseQueue.Clear();
}

int ScreenWidth()
{
	return activeFrameBuffer != nullptr ? activeFrameBuffer->GetWidth() : 0;
}

int ScreenHeight()
{
	return activeFrameBuffer != nullptr ? activeFrameBuffer->GetHeight() : 0;
}
