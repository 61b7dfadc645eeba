#pragma once
// The OpenGL-only services of the frame buffer: shader and sampler
// managers, the present and shadow-map shaders, the one vertex-array object, the offscreen frame buffer for
// rendering into textures, and the light-map texture. One instance,
// reached through glRenderer while the OpenGL frame buffer runs.

#include "render/opengl/entry_points.h"

class FTexture;

namespace OpenGLRenderer
{

class FShaderManager;
class FSamplerManager;
class FPresentShader;
class FPresent3DCheckerShader;
class FPresent3DColumnShader;
class FPresent3DRowShader;
class FShadowMapShader;
class OpenGLFrameBuffer;

class FGLRenderer
{
public:
	explicit FGLRenderer(OpenGLFrameBuffer* frameBuffer) : framebuffer(frameBuffer) {}
	~FGLRenderer();
	FGLRenderer(const FGLRenderer&) = delete;
	FGLRenderer& operator=(const FGLRenderer&) = delete;

	// Creates the managers and the vertex-array object; the GL context must
	// be current.
	void Initialize();
	bool StartOffscreen();
	void EndOffscreen();
	// Makes the texture's GPU copy the colour target of the bound frame
	// buffer.
	void BindToFrameBuffer(FTexture* texture);

	OpenGLFrameBuffer* framebuffer;
	FShaderManager* mShaderManager = nullptr;
	FSamplerManager* mSamplerManager = nullptr;
	// Their programs are built on first use.
	FPresentShader* mPresentShader = nullptr;
	FPresent3DCheckerShader* mPresent3dCheckerShader = nullptr;
	FPresent3DColumnShader* mPresent3dColumnShader = nullptr;
	FPresent3DRowShader* mPresent3dRowShader = nullptr;
	FShadowMapShader* mShadowMapShader = nullptr;
	GLuint mFBID = 0;
	GLuint mVAOID = 0;
	GLint mOldFBID = 0;
};

extern FGLRenderer* glRenderer;

}
