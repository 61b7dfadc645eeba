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

	// The context's state, buffers and shaders come with the rest of the
	// backend.
	void InitializeState() override {}
	int BackendKind() override { return 2; }
};

}
