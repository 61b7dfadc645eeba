#include "draw2d/video.h"

#include "console/cvars.h"
#include "draw2d/buffers.h"
#include "draw2d/drawer2d.h"
#include "textures/hardware_texture.h"

DFrameBuffer* screen = nullptr;
F2DDrawer* drawer2D = nullptr;
F2DDrawer screenDrawer;
int CleanXfac = 1;
int CleanYfac = 1;
int CleanXfac_1 = 1;
int CleanYfac_1 = 1;
bool viewSizeChanged = false;

// A forced aspect ratio: 0 measures the screen, 1..6 pick one.
CUSTOM_CVAR(Int, vid_aspect, 0, Archived | GlobalSection)
{
	viewSizeChanged = true;
}

// The user-interface scale; 0 picks one from the screen size.
CUSTOM_CVAR(Int, uiscale, 0, Archived | NoInitialCallback)
{
	if (self < 0)
	{
		self = 0;
		return;
	}
	viewSizeChanged = true;
}

// The translucency of styles that ask for it instead of their own alpha.
// Below a quarter such things would vanish; above 1 is not translucency.
CUSTOM_CVAR(Float, transsouls, 0.75f, Archived)
{
	if (self < 0.25f)
	{
		self = 0.25f;
	}
	else if (self > 1.0f)
	{
		self = 1.0f;
	}
}

float ViewportPixelAspect()
{
	return 1.0f;
}

DFrameBuffer::~DFrameBuffer()
{
	ReleaseQueuedBuffers();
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
	return screen != nullptr ? screen->GetWidth() : 0;
}

int ScreenHeight()
{
	return screen != nullptr ? screen->GetHeight() : 0;
}

void V_ApplyLuminosityTranslation(int /*translation*/, uint8_t* /*pixels*/, int /*count*/)
{
}

namespace
{
IHardwareTexture* CreateScreenHardwareTexture(int bytesPerTexel)
{
	return screen != nullptr ? screen->CreateHardwareTexture(bytesPerTexel) : nullptr;
}

// The texture layer sits below this one and reaches the screen through its
// hooks, which are filled as soon as the drawing layer is part of the program.
const bool textureHooksInstalled = [] {
	TextureBackendHooks.CreateHardwareTexture = CreateScreenHardwareTexture;
	TextureBackendHooks.ApplyLuminosityTranslation = V_ApplyLuminosityTranslation;
	return true;
}();
} // namespace
void DFrameBuffer::ScaleCoordsFromWindow(int16_t& x, int16_t& y)
{
	int windowWidth = 0;
	int windowHeight = 0;
	GetWindowSize(windowWidth, windowHeight);
	// A minimised window reports no size.
	if (windowWidth <= 0 || windowHeight <= 0)
		return;
	x = int16_t(int64_t(x) * width / windowWidth);
	y = int16_t(int64_t(y) * height / windowHeight);
}
