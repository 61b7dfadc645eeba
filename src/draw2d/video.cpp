#include "draw2d/video.h"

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
