// The frame buffers the video driver may make (Priv::CreateOpenGLFrameBuffer,
// Priv::CreateVulkanFrameBuffer), chosen here for the whole program. The
// Vulkan device finds its physical device and queue but draws nothing yet:
// offered to the video driver it would make and drop a Vulkan window and
// device at every start before OpenGL opens. So only OpenGL is offered, and
// the driver opens it at once.

#include "console/cvars.h"
#include "console/printf.h"
#include "platform/sdl_video.h"
#include "render/opengl/frame_buffer.h"

// The back end a user prefers, kept in the configuration; while only OpenGL
// is offered above, the choice does not read it.
CUSTOM_CVAR(Int, vid_preferbackend, 1, Archived | GlobalSection | NoInitialCallback)
{
	Printf(self == 1 ? "Selecting Vulkan backend...\n" : "Selecting OpenGL backend...\n");
	Printf("Changing the video backend requires a restart for Velmor.\n");
}

namespace
{

const bool FrameBufferMakersFilled = (Priv::CreateOpenGLFrameBuffer = [](bool fullscreen) -> DFrameBuffer* {
	return new OpenGLRenderer::OpenGLFrameBuffer(nullptr, fullscreen);
}, true);

} // namespace
