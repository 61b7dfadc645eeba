#include "render/opengl/opengl_framebuffer.h"

#include <SDL.h>

#include "console/cvars.h"
#include "render/opengl/gl_buffers.h"
#include "render/opengl/gl_capabilities.h"
#include "render/opengl/gl_debug.h"
#include "render/opengl/gl_hardware_texture.h"
#include "render/opengl/gl_loader.h"
#include "render/opengl/gl_render_state.h"
#include "render/opengl/gl_renderer.h"

EXTERN_CVAR(Bool, vid_vsync)

namespace
{

// The video driver of the platform layer makes its frame buffer through
// this backend whenever the backend is part of the program.
const bool BackendInstalled = (Priv::CreateOpenGLFrameBuffer = [](bool fullscreen) -> DFrameBuffer* {
	return new OpenGLRenderer::OpenGLFrameBuffer(nullptr, fullscreen);
}, true);

bool firstInitialization = true;

}

namespace OpenGLRenderer
{

OpenGLFrameBuffer::OpenGLFrameBuffer(void* hMonitor, bool fullscreen) : SystemGLFrameBuffer(hMonitor, fullscreen)
{
	// The window's drawable size is the frame buffer's until the renderer
	// sets its own.
	SetSize(GetClientWidth(), GetClientHeight());
	SystemGLFrameBuffer::SetVSync(vid_vsync);
	FHardwareTexture::ClearLastBound();
	glRenderState.Reset();
	glRenderer = nullptr;
}

OpenGLFrameBuffer::~OpenGLFrameBuffer()
{
	if (SDL_GL_GetCurrentContext() != GLContext)
	{
		glContextAvailable = false;
	}
	delete glRenderer;
	glRenderer = nullptr;
	mDebug.reset();
	// The base deletes the context next.
	glContextAvailable = false;
}

void OpenGLFrameBuffer::InitializeState()
{
	const bool first = firstInitialization;
	if (first)
	{
		LoadGLFunctions();
		firstInitialization = false;
	}
	glContextAvailable = true;
	gl_LoadExtensions();
	capabilityFlags = int(gl.flags);
	shaderLanguageVersion = gl.glslversion;
	uniformBufferAlignment = unsigned(gl.uniformblockalignment);
	maxUniformBlockSize = unsigned(gl.maxuniformblock);
	vendorString = gl.vendorstring;
	if (first)
	{
		gl_PrintStartupLog();
	}

	delete glRenderer;
	glRenderer = new FGLRenderer(this);
	glRenderer->Initialize();

	mDebug = std::make_unique<FGLDebug>();
	mDebug->Update();
}

const char* OpenGLFrameBuffer::DeviceName()
{
	return gl.modelstring != nullptr ? gl.modelstring : "OpenGL";
}

void OpenGLFrameBuffer::SetTextureFilterMode()
{
	if (glRenderer != nullptr && glRenderer->mSamplerManager != nullptr)
	{
		glRenderer->mSamplerManager->SetTextureFilterMode();
	}
}

IHardwareTexture* OpenGLFrameBuffer::CreateHardwareTexture(int bytesPerTexel)
{
	return new FHardwareTexture(bytesPerTexel);
}

FRenderState* OpenGLFrameBuffer::RenderState()
{
	return &glRenderState;
}

IVertexBuffer* OpenGLFrameBuffer::CreateVertexBuffer()
{
	return new GLVertexBuffer;
}

IIndexBuffer* OpenGLFrameBuffer::CreateIndexBuffer()
{
	return new GLIndexBuffer;
}

IDataBuffer* OpenGLFrameBuffer::CreateDataBuffer(int bindingPoint, bool storage, bool)
{
	return new GLDataBuffer(bindingPoint, storage);
}

}
