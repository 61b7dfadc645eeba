#pragma once
// The frame buffer of an OpenGL window; its base creates the window and the
// context.

#include "platform/sdl_video.h"

namespace OpenGLRenderer
{

class OpenGLFrameBuffer : public SystemGLFrameBuffer
{
public:
	OpenGLFrameBuffer(void* hMonitor, bool fullscreen);
};

}
