#include "render/opengl/renderer.h"

#include "render/opengl/frame_buffer.h"

#include "render/opengl/debug.h"
#include "render/opengl/hardware_texture.h"
#include "render/opengl/render_buffers.h"
#include "render/opengl/render_state.h"
#include "render/opengl/shader.h"
#include "render/opengl/shader_program.h"
#include "textures/textures.h"

namespace OpenGLRenderer
{

FGLRenderer* glRenderer = nullptr;

void FGLRenderer::Initialize()
{
	mScreenBuffers = new FGLRenderBuffers;
	mSaveBuffers = new FGLRenderBuffers;
	mBuffers = mScreenBuffers;
	glGenVertexArrays(1, &mVAOID);
	glBindVertexArray(mVAOID);
	FGLDebug::LabelObject(GL_VERTEX_ARRAY, mVAOID, "FGLRenderer.mVAOID");
	mFBID = 0;
	mOldFBID = 0;
	mShaderManager = new FShaderManager;
	mSamplerManager = new FSamplerManager;
	mPresentShader = new FPresentShader;
	mPresent3dCheckerShader = new FPresent3DCheckerShader;
	mPresent3dColumnShader = new FPresent3DColumnShader;
	mPresent3dRowShader = new FPresent3DRowShader;
	mShadowMapShader = new FShadowMapShader;
}

FGLRenderer::~FGLRenderer()
{
	// Every texture's GPU copy goes while the context still exists.
	TexMan.FlushAll();
	delete mPresentShader;
	delete mPresent3dCheckerShader;
	delete mPresent3dColumnShader;
	delete mPresent3dRowShader;
	delete mShadowMapShader;
	mPresentShader = nullptr;
	mPresent3dCheckerShader = nullptr;
	mPresent3dColumnShader = nullptr;
	mPresent3dRowShader = nullptr;
	mShadowMapShader = nullptr;
	delete mShaderManager;
	mShaderManager = nullptr;
	delete mSamplerManager;
	mSamplerManager = nullptr;
	// Their destructors leave GL alone once the context is gone.
	delete mScreenBuffers;
	delete mSaveBuffers;
	mScreenBuffers = mSaveBuffers = mBuffers = nullptr;
	if (!glContextAvailable)
	{
		return;
	}
	if (mFBID != 0)
	{
		glDeleteFramebuffers(1, &mFBID);
	}
	if (mVAOID != 0)
	{
		glBindVertexArray(0);
		glDeleteVertexArrays(1, &mVAOID);
	}
}

void FGLRenderer::BeginFrame()
{
	const IntRect& screen = framebuffer->screenViewport;
	const IntRect& scene = framebuffer->sceneViewport;
	mScreenBuffers->Setup(screen.width, screen.height, scene.width, scene.height);
	// The save picture is always this small.
	mSaveBuffers->Setup(216, 162, 216, 162);
}

bool FGLRenderer::StartOffscreen()
{
	const bool first = mFBID == 0;
	if (first)
	{
		glGenFramebuffers(1, &mFBID);
	}
	glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &mOldFBID);
	glBindFramebuffer(GL_FRAMEBUFFER, mFBID);
	if (first)
	{
		FGLDebug::LabelObject(GL_FRAMEBUFFER, mFBID, "OffscreenFB");
	}
	return true;
}

void FGLRenderer::EndOffscreen()
{
	glBindFramebuffer(GL_FRAMEBUFFER, GLuint(mOldFBID));
}

void FGLRenderer::BindToFrameBuffer(FTexture* texture)
{
	auto* hardware = static_cast<FHardwareTexture*>(texture->GetHardwareTexture(0, 0));
	if (hardware == nullptr)
	{
		return;
	}
	hardware->BindOrCreate(texture, 0, 0, 0, 0);
	FHardwareTexture::Unbind(0);
	glRenderState.ClearLastMaterial();
	hardware->BindToFrameBuffer(texture->GetTexelWidth(), texture->GetTexelHeight());
}

}
