#pragma once
// Every off-screen surface of one output: the scene frame buffers (with or
// without multisampling, with or without the extra textures ambient
// occlusion reads), the two pipeline textures post-processing runs through
// in turn, the eyes of stereo rendering, the shadow map and the present
// step's dither texture.

#include "render/opengl/entry_points.h"
#include "utility/tarray.h"

namespace OpenGLRenderer
{

struct PPGLTexture
{
	int32_t Width = -1;
	int32_t Height = -1;
	GLuint handle = 0;
};

struct PPGLFrameBuffer
{
	GLuint handle = 0;
};

struct PPGLRenderBuffer
{
	GLuint handle = 0;
};

class FGLRenderBuffers
{
public:
	FGLRenderBuffers();
	~FGLRenderBuffers();
	FGLRenderBuffers(const FGLRenderBuffers&) = delete;
	FGLRenderBuffers& operator=(const FGLRenderBuffers&) = delete;

	// Every frame; GL objects are only made again when a size, the sample
	// count or the need for scene textures changed.
	void Setup(int width, int height, int sceneWidth, int sceneHeight);

	void BindSceneFB(bool sceneData);
	void BindSceneColorTexture(int index);
	void BindSceneFogTexture(int index);
	void BindSceneNormalTexture(int index);
	void BindSceneDepthTexture(int index);
	void BlitSceneToTexture();

	void BindCurrentTexture(int index, int filter = GL_NEAREST, int wrap = GL_CLAMP_TO_EDGE);
	void BindCurrentFB();
	void BindNextFB();
	void NextTexture();
	void BindOutputFB();

	void BlitToEyeTexture(int eye, bool allowInvalidate = true);
	void BlitFromEyeTexture(int eye);
	void BindEyeTexture(int eye, int textureUnit);
	int NextEye(int eyeCount);
	int& CurrentEye() { return mCurrentEye; }

	void BindShadowMapFB();
	void BindShadowMapTexture(int index);
	void BindDitherTexture(int textureUnit);

	int GetWidth() const { return mWidth; }
	int GetHeight() const { return mHeight; }
	int GetSceneWidth() const { return mSceneWidth; }
	int GetSceneHeight() const { return mSceneHeight; }
	int GetSamples() const { return mSamples; }
	int GetMaxSamples() const { return mMaxSamples; }
	bool SceneUsesTextures() const { return mSceneUsesTextures; }
	int CurrentPipelineIndex() const { return mCurrentPipelineTexture; }
	GLuint PipelineTextureHandle(int index) const { return mPipelineTexture[index].handle; }
	GLuint PipelineFrameBufferHandle(int index) const { return mPipelineFB[index].handle; }
	GLuint SceneFrameBufferHandle() const { return mSceneFB.handle; }
	GLuint SceneDataFrameBufferHandle() const { return mSceneDataFB.handle; }
	GLuint SceneDepthStencilTextureHandle() const { return mSceneDepthStencilTex.handle; }
	unsigned EyeCount() const { return mEyeFBs.Size(); }

	// Clears the bound frame buffer's colour to 0, and stencil and depth to 0
	// when asked, leaving the scissor and the clear values as they were.
	static void ClearFrameBuffer(bool stencil, bool depth);

	// Creators, also used for the backends of post-processing textures.
	static PPGLTexture Create2DTexture(const char* name, GLuint format, int width, int height,
		const void* data = nullptr);
	static PPGLTexture Create2DMultisampleTexture(const char* name, GLuint format, int width, int height,
		int samples, bool fixedSampleLocations);
	static PPGLRenderBuffer CreateRenderBuffer(const char* name, GLuint format, int width, int height);
	static PPGLRenderBuffer CreateRenderBuffer(const char* name, GLuint format, int width, int height, int samples);
	static PPGLFrameBuffer CreateFrameBuffer(const char* name, PPGLTexture colorbuffer);
	static PPGLFrameBuffer CreateFrameBuffer(const char* name, PPGLTexture colorbuffer,
		PPGLRenderBuffer depthstencil);
	static PPGLFrameBuffer CreateFrameBuffer(const char* name, PPGLRenderBuffer colorbuffer,
		PPGLRenderBuffer depthstencil);
	static PPGLFrameBuffer CreateFrameBuffer(const char* name, PPGLTexture colorbuffer0, PPGLTexture colorbuffer1,
		PPGLTexture colorbuffer2, PPGLTexture depthstencil, bool multisample);
	static bool CheckFrameBufferCompleteness();
	static void DeleteTexture(PPGLTexture& texture);
	static void DeleteRenderBuffer(PPGLRenderBuffer& buffer);
	static void DeleteFrameBuffer(PPGLFrameBuffer& buffer);

private:
	void ClearScene();
	void ClearPipeline();
	void ClearEyeBuffers();
	void ClearShadowMap();
	void CreateScene(int width, int height, int samples, bool needsSceneTextures);
	void CreatePipeline(int width, int height);
	void CreateEyeBuffers(int eye);
	void CreateShadowMap();

	int mWidth = 0;
	int mHeight = 0;
	int mSamples = 0;
	int mMaxSamples = 0;
	int mSceneWidth = 0;
	int mSceneHeight = 0;

	static constexpr int NumPipelineTextures = 2;
	int mCurrentPipelineTexture = 0;

	PPGLRenderBuffer mPipelineDepthStencilBuf;
	PPGLTexture mSceneMultisampleTex;
	PPGLTexture mSceneDepthStencilTex;
	PPGLTexture mSceneFogTex;
	PPGLTexture mSceneNormalTex;
	PPGLRenderBuffer mSceneMultisampleBuf;
	PPGLRenderBuffer mSceneDepthStencilBuf;
	PPGLFrameBuffer mSceneFB;
	PPGLFrameBuffer mSceneDataFB;
	bool mSceneUsesTextures = false;

	PPGLTexture mPipelineTexture[NumPipelineTextures];
	PPGLFrameBuffer mPipelineFB[NumPipelineTextures];

	TArray<PPGLTexture> mEyeTextures;
	TArray<PPGLFrameBuffer> mEyeFBs;
	int mCurrentEye = 0;

	PPGLTexture mShadowMapTexture;
	PPGLFrameBuffer mShadowMapFB;
	int mCurrentShadowMapSize = 0;

	PPGLTexture mDitherTexture;
};

}
