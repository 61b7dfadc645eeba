#include "draw2d/video.h"

#include "textures/hardware_texture.h"

DFrameBuffer* screen = nullptr;
F2DDrawer* drawer2D = nullptr;
int CleanXfac = 1;
int CleanYfac = 1;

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
