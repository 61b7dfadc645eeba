#pragma once
// The OpenGL side of a post-processing pass: the GL texture behind a
// texture description, and the render state that turns one pass (shader,
// inputs, uniforms, viewport, blend, output) into GL calls on the current
// render buffers.

#include "render/opengl/render_buffers.h"
#include "render/postprocess/framework.h"

namespace OpenGLRenderer
{

class FShaderProgram;

class PPGLTextureBackend : public PPTextureBackend
{
public:
	~PPGLTextureBackend() override
	{
		if (!glContextAvailable) return;
		FGLRenderBuffers::DeleteTexture(Tex);
		FGLRenderBuffers::DeleteFrameBuffer(FB);
	}

	PPGLTexture Tex;
	PPGLFrameBuffer FB;
};

class GLPPRenderState : public PPRenderState
{
public:
	explicit GLPPRenderState(FGLRenderBuffers* buffers) : buffers(buffers) {}

	void PushGroup(const FString& name) override;
	void PopGroup() override;
	void Draw() override;

	static PPGLTextureBackend* GetGLTexture(PPTexture* texture);
	static FShaderProgram* GetGLShader(PPShader* shader);

private:
	FGLRenderBuffers* buffers;
};

}
