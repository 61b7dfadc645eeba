#include "render/opengl/opengl_framebuffer.h"

namespace OpenGLRenderer
{

OpenGLFrameBuffer::OpenGLFrameBuffer(void* hMonitor, bool fullscreen) : SystemGLFrameBuffer(hMonitor, fullscreen)
{
	// The window's drawable size is the frame buffer's until the renderer
	// sets its own.
	SetSize(GetClientWidth(), GetClientHeight());
}

}
