#include "render/opengl/gl_renderer.h"

#include "render/opengl/gl_hardware_texture.h"
#include "render/opengl/gl_shader.h"
#include "textures/textures.h"

namespace OpenGLRenderer
{

FGLRenderer* glRenderer = nullptr;

void FGLRenderer::Initialize()
{
	mShaderManager = new FShaderManager;
	mSamplerManager = new FSamplerManager;
}

FGLRenderer::~FGLRenderer()
{
	// Every texture's GPU copy goes while the context still exists.
	TexMan.FlushAll();
	delete mShaderManager;
	mShaderManager = nullptr;
	delete mSamplerManager;
	mSamplerManager = nullptr;
}

}
