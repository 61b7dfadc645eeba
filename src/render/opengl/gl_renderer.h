#pragma once
// The OpenGL-only services of the frame buffer: shader and sampler
// managers. One instance, reached through glRenderer while the OpenGL frame
// buffer runs.

namespace OpenGLRenderer
{

class FShaderManager;
class FSamplerManager;
class OpenGLFrameBuffer;

class FGLRenderer
{
public:
	explicit FGLRenderer(OpenGLFrameBuffer* frameBuffer) : framebuffer(frameBuffer) {}
	~FGLRenderer();
	FGLRenderer(const FGLRenderer&) = delete;
	FGLRenderer& operator=(const FGLRenderer&) = delete;

	// Creates the managers; the GL context must be current.
	void Initialize();

	OpenGLFrameBuffer* framebuffer;
	FShaderManager* mShaderManager = nullptr;
	FSamplerManager* mSamplerManager = nullptr;
};

extern FGLRenderer* glRenderer;

}
