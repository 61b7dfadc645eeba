#include "platform/hook_fills.h"

#include "draw2d/video.h"
#include "platform/sdl_video.h"

void InstallPlatformHooks()
{
	VideoStartup.InitGraphics = &I_InitGraphics;
}
