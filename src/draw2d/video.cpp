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
