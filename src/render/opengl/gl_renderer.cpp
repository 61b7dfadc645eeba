#include "render/opengl/gl_renderer.h"

#include "render/opengl/gl_hardware_texture.h"
#include "render/opengl/gl_shader.h"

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
	delete mShaderManager;
	mShaderManager = nullptr;
	delete mSamplerManager;
	mSamplerManager = nullptr;
}

}
