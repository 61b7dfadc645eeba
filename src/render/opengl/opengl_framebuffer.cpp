#include "render/opengl/opengl_framebuffer.h"

namespace
{

// The video driver of the platform layer makes its frame buffer through
// this backend whenever the backend is part of the program.
const bool BackendInstalled = (Priv::CreateOpenGLFrameBuffer = [](bool fullscreen) -> DFrameBuffer* {
	return new OpenGLRenderer::OpenGLFrameBuffer(nullptr, fullscreen);
}, true);

}

namespace OpenGLRenderer
{

OpenGLFrameBuffer::OpenGLFrameBuffer(void* hMonitor, bool fullscreen) : SystemGLFrameBuffer(hMonitor, fullscreen)
{
	// The window's drawable size is the frame buffer's until the renderer
	// sets its own.
	SetSize(GetClientWidth(), GetClientHeight());
}

}
