#include "render/opengl/render_buffers.h"

#include <algorithm>

#include "console/cvars.h"
#include "render/opengl/capabilities.h"
#include "render/opengl/debug.h"
#include "render/postprocess/ambient_occlusion.h"
#include "render/postprocess/framework.h"
#include "utility/engine_errors.h"
#include "utility/printf.h"

namespace OpenGLRenderer
{

namespace
{

// Saves the active unit, unit 0's texture and the frame-buffer binding
// around the making of surfaces outside Setup.
class SavedBindings
{
public:
	SavedBindings()
	{
		glGetIntegerv(GL_ACTIVE_TEXTURE, &activeTex);
		glActiveTexture(GL_TEXTURE0);
		glGetIntegerv(GL_TEXTURE_BINDING_2D, &textureBinding);
		glGetIntegerv(GL_FRAMEBUFFER_BINDING, &frameBufferBinding);
	}
	~SavedBindings()
	{
		glBindFramebuffer(GL_FRAMEBUFFER, GLuint(frameBufferBinding));
		glBindTexture(GL_TEXTURE_2D, GLuint(textureBinding));
		glActiveTexture(GLenum(activeTex));
	}
	SavedBindings(const SavedBindings&) = delete;
	SavedBindings& operator=(const SavedBindings&) = delete;

private:
	GLint activeTex = 0;
	GLint textureBinding = 0;
	GLint frameBufferBinding = 0;
};

void BlitWhole(int width, int height)
{
	glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

void InvalidateReadBuffer(bool colorAndDepth)
{
	if ((gl.flags & GLCAP_INVALIDATE) == 0)
	{
		return;
	}
	const GLenum attachments[2] = {GL_COLOR_ATTACHMENT0, GL_DEPTH_STENCIL_ATTACHMENT};
	glInvalidateFramebuffer(GL_READ_FRAMEBUFFER, colorAndDepth ? 2 : 1, attachments);
}

void UnbindFrameBuffers()
{
	glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
	glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
}

} // namespace

FGLRenderBuffers::FGLRenderBuffers()
{
	glGetIntegerv(GL_MAX_SAMPLES, &mMaxSamples);
}

FGLRenderBuffers::~FGLRenderBuffers()
{
	if (!glContextAvailable)
	{
		return;
	}
	ClearScene();
	ClearPipeline();
	ClearEyeBuffers();
	ClearShadowMap();
	DeleteTexture(mDitherTexture);
}

void FGLRenderBuffers::ClearScene()
{
	// Names of objects a set-up did not make are 0 and stay so.
	DeleteFrameBuffer(mSceneFB);
	DeleteFrameBuffer(mSceneDataFB);
	DeleteTexture(mSceneMultisampleTex);
	DeleteTexture(mSceneFogTex);
	DeleteTexture(mSceneNormalTex);
	DeleteTexture(mSceneDepthStencilTex);
	DeleteRenderBuffer(mSceneMultisampleBuf);
	DeleteRenderBuffer(mSceneDepthStencilBuf);
}

void FGLRenderBuffers::ClearPipeline()
{
	DeleteRenderBuffer(mPipelineDepthStencilBuf);
	for (int i = 0; i < NumPipelineTextures; i++)
	{
		DeleteFrameBuffer(mPipelineFB[i]);
		DeleteTexture(mPipelineTexture[i]);
	}
}

void FGLRenderBuffers::ClearEyeBuffers()
{
	for (PPGLFrameBuffer& frameBuffer : mEyeFBs)
	{
		DeleteFrameBuffer(frameBuffer);
	}
	for (PPGLTexture& texture : mEyeTextures)
	{
		DeleteTexture(texture);
	}
	mEyeTextures.Clear();
	mEyeFBs.Clear();
}

void FGLRenderBuffers::ClearShadowMap()
{
	DeleteFrameBuffer(mShadowMapFB);
	DeleteTexture(mShadowMapTexture);
	mCurrentShadowMapSize = 0;
}

void FGLRenderBuffers::DeleteTexture(PPGLTexture& texture)
{
	if (texture.handle != 0)
	{
		glDeleteTextures(1, &texture.handle);
	}
	texture.handle = 0;
}

void FGLRenderBuffers::DeleteRenderBuffer(PPGLRenderBuffer& buffer)
{
	if (buffer.handle != 0)
	{
		glDeleteRenderbuffers(1, &buffer.handle);
	}
	buffer.handle = 0;
}

void FGLRenderBuffers::DeleteFrameBuffer(PPGLFrameBuffer& buffer)
{
	if (buffer.handle != 0)
	{
		glDeleteFramebuffers(1, &buffer.handle);
	}
	buffer.handle = 0;
}

void FGLRenderBuffers::Setup(int width, int height, int sceneWidth, int sceneHeight)
{
	if (width < 1 || height < 1)
	{
		I_FatalError("Requested invalid render buffer sizes: screen = %dx%d", width, height);
	}

	const int samples = gl_multisample < 0 ? 0 : std::min(*gl_multisample, mMaxSamples);
	const bool needsSceneTextures = gl_ssao != 0;

	GLint activeTex = 0;
	GLint textureBinding = 0;
	glGetIntegerv(GL_ACTIVE_TEXTURE, &activeTex);
	glActiveTexture(GL_TEXTURE0);
	glGetIntegerv(GL_TEXTURE_BINDING_2D, &textureBinding);

	if (width != mWidth || height != mHeight)
	{
		CreatePipeline(width, height);
	}
	if (width != mWidth || height != mHeight || samples != mSamples || needsSceneTextures != mSceneUsesTextures)
	{
		CreateScene(width, height, samples, needsSceneTextures);
	}

	mWidth = width;
	mHeight = height;
	mSamples = samples;
	mSceneUsesTextures = needsSceneTextures;
	mSceneWidth = sceneWidth;
	mSceneHeight = sceneHeight;

	// A resize may have deleted the texture that was bound; binding its
	// name again would be an error.
	glBindTexture(GL_TEXTURE_2D, glIsTexture(GLuint(textureBinding)) ? GLuint(textureBinding) : 0);
	glActiveTexture(GLenum(activeTex));
	glBindRenderbuffer(GL_RENDERBUFFER, 0);
	glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void FGLRenderBuffers::CreatePipeline(int width, int height)
{
	ClearPipeline();
	ClearEyeBuffers();
	mPipelineDepthStencilBuf = CreateRenderBuffer("PipelineDepthStencil", GL_DEPTH24_STENCIL8, width, height);
	for (int i = 0; i < NumPipelineTextures; i++)
	{
		mPipelineTexture[i] = Create2DTexture("PipelineTexture", GL_RGBA16F, width, height);
		mPipelineFB[i] = CreateFrameBuffer("PipelineFB", mPipelineTexture[i], mPipelineDepthStencilBuf);
	}
}

void FGLRenderBuffers::CreateScene(int width, int height, int samples, bool needsSceneTextures)
{
	ClearScene();
	if (samples > 1)
	{
		if (needsSceneTextures)
		{
			mSceneMultisampleTex = Create2DMultisampleTexture("SceneMultisample", GL_RGBA16F, width, height, samples, false);
			mSceneDepthStencilTex = Create2DMultisampleTexture("SceneDepthStencil", GL_DEPTH24_STENCIL8, width, height, samples, false);
			mSceneFogTex = Create2DMultisampleTexture("SceneFog", GL_RGBA8, width, height, samples, false);
			mSceneNormalTex = Create2DMultisampleTexture("SceneNormal", GL_RGB10_A2, width, height, samples, false);
			mSceneFB = CreateFrameBuffer("SceneFB", mSceneMultisampleTex, {}, {}, mSceneDepthStencilTex, true);
			mSceneDataFB = CreateFrameBuffer("SceneGBufferFB", mSceneMultisampleTex, mSceneFogTex, mSceneNormalTex,
				mSceneDepthStencilTex, true);
		}
		else
		{
			mSceneMultisampleBuf = CreateRenderBuffer("SceneMultisample", GL_RGBA16F, width, height, samples);
			mSceneDepthStencilBuf = CreateRenderBuffer("SceneDepthStencil", GL_DEPTH24_STENCIL8, width, height, samples);
			mSceneFB = CreateFrameBuffer("SceneFB", mSceneMultisampleBuf, mSceneDepthStencilBuf);
			mSceneDataFB = CreateFrameBuffer("SceneGBufferFB", mSceneMultisampleBuf, mSceneDepthStencilBuf);
		}
	}
	else
	{
		if (needsSceneTextures)
		{
			mSceneDepthStencilTex = Create2DTexture("SceneDepthStencil", GL_DEPTH24_STENCIL8, width, height);
			mSceneFogTex = Create2DTexture("SceneFog", GL_RGBA8, width, height);
			mSceneNormalTex = Create2DTexture("SceneNormal", GL_RGB10_A2, width, height);
			mSceneFB = CreateFrameBuffer("SceneFB", mPipelineTexture[0], {}, {}, mSceneDepthStencilTex, false);
			mSceneDataFB = CreateFrameBuffer("SceneGBufferFB", mPipelineTexture[0], mSceneFogTex, mSceneNormalTex,
				mSceneDepthStencilTex, false);
		}
		else
		{
			mSceneDepthStencilBuf = CreateRenderBuffer("SceneDepthStencil", GL_DEPTH24_STENCIL8, width, height);
			mSceneFB = CreateFrameBuffer("SceneFB", mPipelineTexture[0], mSceneDepthStencilBuf);
			mSceneDataFB = CreateFrameBuffer("SceneGBufferFB", mPipelineTexture[0], mSceneDepthStencilBuf);
		}
	}
}

void FGLRenderBuffers::CreateEyeBuffers(int eye)
{
	if (int(mEyeFBs.Size()) > eye)
	{
		return;
	}
	SavedBindings saved;
	while (int(mEyeFBs.Size()) <= eye)
	{
		PPGLTexture texture = Create2DTexture("EyeTexture", GL_RGBA16F, mWidth, mHeight);
		mEyeTextures.Push(texture);
		mEyeFBs.Push(CreateFrameBuffer("EyeFB", texture));
	}
}

void FGLRenderBuffers::CreateShadowMap()
{
	if (mShadowMapTexture.handle != 0 && gl_shadowmap_quality == mCurrentShadowMapSize)
	{
		return;
	}
	DeleteFrameBuffer(mShadowMapFB);
	DeleteTexture(mShadowMapTexture);
	SavedBindings saved;
	mShadowMapTexture = Create2DTexture("ShadowMap", GL_R32F, gl_shadowmap_quality, 1024);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
	mShadowMapFB = CreateFrameBuffer("ShadowMapFB", mShadowMapTexture);
	mCurrentShadowMapSize = gl_shadowmap_quality;
}

PPGLTexture FGLRenderBuffers::Create2DTexture(const char* name, GLuint format, int width, int height,
	const void* data)
{
	PPGLTexture texture;
	texture.Width = width;
	texture.Height = height;
	glGenTextures(1, &texture.handle);
	glBindTexture(GL_TEXTURE_2D, texture.handle);
	FGLDebug::LabelObject(GL_TEXTURE, texture.handle, name);

	GLenum dataFormat;
	GLenum dataType;
	switch (format)
	{
	case GL_RGBA8: dataFormat = GL_RGBA; dataType = GL_UNSIGNED_BYTE; break;
	case GL_RGB10_A2: dataFormat = GL_RGBA; dataType = GL_UNSIGNED_INT_10_10_10_2; break;
	case GL_RGBA16: dataFormat = GL_RGBA; dataType = GL_UNSIGNED_SHORT; break;
	case GL_DEPTH_COMPONENT24: dataFormat = GL_DEPTH_COMPONENT; dataType = GL_FLOAT; break;
	case GL_R16F:
	case GL_R32F: dataFormat = GL_RED; dataType = GL_FLOAT; break;
	case GL_RG16F:
	case GL_RG32F: dataFormat = GL_RG; dataType = GL_FLOAT; break;
	case GL_RGBA16F:
	case GL_RGBA32F: dataFormat = GL_RGBA; dataType = GL_FLOAT; break;
	case GL_STENCIL_INDEX8: dataFormat = GL_STENCIL_INDEX; dataType = GL_INT; break;
	case GL_RGBA16_SNORM: dataFormat = GL_RGBA; dataType = GL_SHORT; break;
	case GL_DEPTH24_STENCIL8: dataFormat = GL_DEPTH_STENCIL; dataType = GL_UNSIGNED_INT_24_8; break;
	default: I_FatalError("Unknown format passed to FGLRenderBuffers.Create2DTexture");
	}

	glTexImage2D(GL_TEXTURE_2D, 0, GLint(format), width, height, 0, dataFormat, dataType, data);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
	return texture;
}

PPGLTexture FGLRenderBuffers::Create2DMultisampleTexture(const char* name, GLuint format, int width, int height,
	int samples, bool fixedSampleLocations)
{
	PPGLTexture texture;
	texture.Width = width;
	texture.Height = height;
	glGenTextures(1, &texture.handle);
	glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, texture.handle);
	FGLDebug::LabelObject(GL_TEXTURE, texture.handle, name);
	glTexImage2DMultisample(GL_TEXTURE_2D_MULTISAMPLE, samples, format, width, height, fixedSampleLocations);
	glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, 0);
	return texture;
}

PPGLRenderBuffer FGLRenderBuffers::CreateRenderBuffer(const char* name, GLuint format, int width, int height)
{
	PPGLRenderBuffer buffer;
	glGenRenderbuffers(1, &buffer.handle);
	glBindRenderbuffer(GL_RENDERBUFFER, buffer.handle);
	FGLDebug::LabelObject(GL_RENDERBUFFER, buffer.handle, name);
	glRenderbufferStorage(GL_RENDERBUFFER, format, width, height);
	return buffer;
}

PPGLRenderBuffer FGLRenderBuffers::CreateRenderBuffer(const char* name, GLuint format, int width, int height,
	int samples)
{
	if (samples <= 1)
	{
		return CreateRenderBuffer(name, format, width, height);
	}
	PPGLRenderBuffer buffer;
	glGenRenderbuffers(1, &buffer.handle);
	glBindRenderbuffer(GL_RENDERBUFFER, buffer.handle);
	FGLDebug::LabelObject(GL_RENDERBUFFER, buffer.handle, name);
	glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, width, height);
	return buffer;
}

PPGLFrameBuffer FGLRenderBuffers::CreateFrameBuffer(const char* name, PPGLTexture colorbuffer)
{
	PPGLFrameBuffer frameBuffer;
	glGenFramebuffers(1, &frameBuffer.handle);
	glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer.handle);
	FGLDebug::LabelObject(GL_FRAMEBUFFER, frameBuffer.handle, name);
	glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colorbuffer.handle, 0);
	if (CheckFrameBufferCompleteness())
	{
		ClearFrameBuffer(false, false);
	}
	return frameBuffer;
}

PPGLFrameBuffer FGLRenderBuffers::CreateFrameBuffer(const char* name, PPGLTexture colorbuffer,
	PPGLRenderBuffer depthstencil)
{
	PPGLFrameBuffer frameBuffer;
	glGenFramebuffers(1, &frameBuffer.handle);
	glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer.handle);
	FGLDebug::LabelObject(GL_FRAMEBUFFER, frameBuffer.handle, name);
	glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colorbuffer.handle, 0);
	glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthstencil.handle);
	if (CheckFrameBufferCompleteness())
	{
		ClearFrameBuffer(true, true);
	}
	return frameBuffer;
}

PPGLFrameBuffer FGLRenderBuffers::CreateFrameBuffer(const char* name, PPGLRenderBuffer colorbuffer,
	PPGLRenderBuffer depthstencil)
{
	PPGLFrameBuffer frameBuffer;
	glGenFramebuffers(1, &frameBuffer.handle);
	glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer.handle);
	FGLDebug::LabelObject(GL_FRAMEBUFFER, frameBuffer.handle, name);
	glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorbuffer.handle);
	glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthstencil.handle);
	if (CheckFrameBufferCompleteness())
	{
		ClearFrameBuffer(true, true);
	}
	return frameBuffer;
}

PPGLFrameBuffer FGLRenderBuffers::CreateFrameBuffer(const char* name, PPGLTexture colorbuffer0,
	PPGLTexture colorbuffer1, PPGLTexture colorbuffer2, PPGLTexture depthstencil, bool multisample)
{
	PPGLFrameBuffer frameBuffer;
	glGenFramebuffers(1, &frameBuffer.handle);
	glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer.handle);
	FGLDebug::LabelObject(GL_FRAMEBUFFER, frameBuffer.handle, name);
	const GLenum target = multisample ? GL_TEXTURE_2D_MULTISAMPLE : GL_TEXTURE_2D;
	glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, target, colorbuffer0.handle, 0);
	if (colorbuffer1.handle != 0)
	{
		glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, target, colorbuffer1.handle, 0);
	}
	if (colorbuffer2.handle != 0)
	{
		glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT2, target, colorbuffer2.handle, 0);
	}
	glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, target, depthstencil.handle, 0);
	if (CheckFrameBufferCompleteness())
	{
		ClearFrameBuffer(true, true);
	}
	return frameBuffer;
}

bool FGLRenderBuffers::CheckFrameBufferCompleteness()
{
	const GLenum result = glCheckFramebufferStatus(GL_FRAMEBUFFER);
	if (result == GL_FRAMEBUFFER_COMPLETE)
	{
		return true;
	}
	if (gl_debug_level > 0)
	{
		FString error = "glCheckFramebufferStatus failed: ";
		switch (result)
		{
		case GL_FRAMEBUFFER_UNDEFINED: error += "GL_FRAMEBUFFER_UNDEFINED"; break;
		case GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT: error += "GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT"; break;
		case GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT: error += "GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT"; break;
		case GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER: error += "GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER"; break;
		case GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER: error += "GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER"; break;
		case GL_FRAMEBUFFER_UNSUPPORTED: error += "GL_FRAMEBUFFER_UNSUPPORTED"; break;
		case GL_FRAMEBUFFER_INCOMPLETE_MULTISAMPLE: error += "GL_FRAMEBUFFER_INCOMPLETE_MULTISAMPLE"; break;
		case GL_FRAMEBUFFER_INCOMPLETE_LAYER_TARGETS: error += "GL_FRAMEBUFFER_INCOMPLETE_LAYER_TARGETS"; break;
		default: error.AppendFormat("error code %d", int(result)); break;
		}
		Printf("%s\n", error.GetChars());
	}
	return false;
}

void FGLRenderBuffers::ClearFrameBuffer(bool stencil, bool depth)
{
	const GLboolean scissorEnabled = glIsEnabled(GL_SCISSOR_TEST);
	GLint stencilValue = 0;
	GLdouble depthValue = 0;
	glGetIntegerv(GL_STENCIL_CLEAR_VALUE, &stencilValue);
	GLfloat depthFloat = 0;
	glGetFloatv(GL_DEPTH_CLEAR_VALUE, &depthFloat);
	depthValue = depthFloat;
	glDisable(GL_SCISSOR_TEST);
	glClearColor(0, 0, 0, 0);
	glClearDepth(0.0);
	glClearStencil(0);
	GLenum flags = GL_COLOR_BUFFER_BIT;
	if (stencil) flags |= GL_STENCIL_BUFFER_BIT;
	if (depth) flags |= GL_DEPTH_BUFFER_BIT;
	glClear(flags);
	glClearStencil(stencilValue);
	glClearDepth(depthValue);
	if (scissorEnabled)
	{
		glEnable(GL_SCISSOR_TEST);
	}
}

void FGLRenderBuffers::BindSceneFB(bool sceneData)
{
	glBindFramebuffer(GL_FRAMEBUFFER, sceneData ? mSceneDataFB.handle : mSceneFB.handle);
}

void FGLRenderBuffers::BindSceneColorTexture(int index)
{
	glActiveTexture(GL_TEXTURE0 + index);
	if (mSamples > 1)
	{
		glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, mSceneMultisampleTex.handle);
	}
	else
	{
		glBindTexture(GL_TEXTURE_2D, mPipelineTexture[0].handle);
	}
}

void FGLRenderBuffers::BindSceneFogTexture(int index)
{
	glActiveTexture(GL_TEXTURE0 + index);
	glBindTexture(mSamples > 1 ? GL_TEXTURE_2D_MULTISAMPLE : GL_TEXTURE_2D, mSceneFogTex.handle);
}

void FGLRenderBuffers::BindSceneNormalTexture(int index)
{
	glActiveTexture(GL_TEXTURE0 + index);
	glBindTexture(mSamples > 1 ? GL_TEXTURE_2D_MULTISAMPLE : GL_TEXTURE_2D, mSceneNormalTex.handle);
}

void FGLRenderBuffers::BindSceneDepthTexture(int index)
{
	glActiveTexture(GL_TEXTURE0 + index);
	glBindTexture(mSamples > 1 ? GL_TEXTURE_2D_MULTISAMPLE : GL_TEXTURE_2D, mSceneDepthStencilTex.handle);
}

void FGLRenderBuffers::BlitSceneToTexture()
{
	mCurrentPipelineTexture = 0;
	// Without multisampling the scene already is in pipeline texture 0.
	if (mSamples <= 1)
	{
		return;
	}
	glBindFramebuffer(GL_READ_FRAMEBUFFER, mSceneFB.handle);
	glBindFramebuffer(GL_DRAW_FRAMEBUFFER, mPipelineFB[0].handle);
	BlitWhole(mWidth, mHeight);
	InvalidateReadBuffer(true);
	UnbindFrameBuffers();
}

void FGLRenderBuffers::BlitToEyeTexture(int eye, bool allowInvalidate)
{
	CreateEyeBuffers(eye);
	glBindFramebuffer(GL_READ_FRAMEBUFFER, mPipelineFB[mCurrentPipelineTexture].handle);
	glBindFramebuffer(GL_DRAW_FRAMEBUFFER, mEyeFBs[unsigned(eye)].handle);
	BlitWhole(mWidth, mHeight);
	if (allowInvalidate)
	{
		InvalidateReadBuffer(true);
	}
	UnbindFrameBuffers();
}

void FGLRenderBuffers::BlitFromEyeTexture(int eye)
{
	if (int(mEyeFBs.Size()) <= eye)
	{
		return;
	}
	glBindFramebuffer(GL_DRAW_FRAMEBUFFER, mPipelineFB[mCurrentPipelineTexture].handle);
	glBindFramebuffer(GL_READ_FRAMEBUFFER, mEyeFBs[unsigned(eye)].handle);
	BlitWhole(mWidth, mHeight);
	InvalidateReadBuffer(false);
	UnbindFrameBuffers();
}

void FGLRenderBuffers::BindEyeTexture(int eye, int textureUnit)
{
	CreateEyeBuffers(eye);
	glActiveTexture(GL_TEXTURE0 + textureUnit);
	glBindTexture(GL_TEXTURE_2D, mEyeTextures[unsigned(eye)].handle);
}

int FGLRenderBuffers::NextEye(int eyeCount)
{
	const int next = eyeCount > 0 ? (mCurrentEye + 1) % eyeCount : 0;
	if (next != mCurrentEye)
	{
		BlitToEyeTexture(mCurrentEye);
		mCurrentEye = next;
		BlitFromEyeTexture(mCurrentEye);
	}
	return mCurrentEye;
}

void FGLRenderBuffers::BindCurrentTexture(int index, int filter, int wrap)
{
	glActiveTexture(GL_TEXTURE0 + index);
	glBindTexture(GL_TEXTURE_2D, mPipelineTexture[mCurrentPipelineTexture].handle);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
}

void FGLRenderBuffers::BindCurrentFB()
{
	glBindFramebuffer(GL_FRAMEBUFFER, mPipelineFB[mCurrentPipelineTexture].handle);
}

void FGLRenderBuffers::BindNextFB()
{
	glBindFramebuffer(GL_FRAMEBUFFER, mPipelineFB[(mCurrentPipelineTexture + 1) % NumPipelineTextures].handle);
}

void FGLRenderBuffers::NextTexture()
{
	mCurrentPipelineTexture = (mCurrentPipelineTexture + 1) % NumPipelineTextures;
}

void FGLRenderBuffers::BindOutputFB()
{
	glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void FGLRenderBuffers::BindShadowMapFB()
{
	CreateShadowMap();
	glBindFramebuffer(GL_FRAMEBUFFER, mShadowMapFB.handle);
}

void FGLRenderBuffers::BindShadowMapTexture(int index)
{
	CreateShadowMap();
	glActiveTexture(GL_TEXTURE0 + index);
	glBindTexture(GL_TEXTURE_2D, mShadowMapTexture.handle);
}

void FGLRenderBuffers::BindDitherTexture(int textureUnit)
{
	// Made on its own unit, so that what another unit holds stays there.
	glActiveTexture(GL_TEXTURE0 + textureUnit);
	if (mDitherTexture.handle == 0)
	{
		// The thresholds of the presentation set, which both backends share.
		mDitherTexture =
			Create2DTexture("DitherTexture", GL_R32F, 8, 8, postprocessEffects.present.Dither.Data.get());
	}
	glBindTexture(GL_TEXTURE_2D, mDitherTexture.handle);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
}

}
