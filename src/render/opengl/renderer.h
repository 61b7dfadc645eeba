#pragma once
// The OpenGL-only services of the frame buffer: shader and sampler
// managers, the present and shadow-map shaders, the one vertex-array object, the offscreen frame buffer for
// rendering into textures, and the light-map texture. One instance,
// reached through glRenderer while the OpenGL frame buffer runs.

#include <functional>

#include "draw2d/frame_buffer.h"
#include "render/opengl/entry_points.h"

class FTexture;
struct PPPresentUniforms;

namespace OpenGLRenderer
{

class FShaderManager;
class FSamplerManager;
class FGLRenderBuffers;
class FPresentShaderBase;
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

	// Creates the render buffers, the managers and the vertex-array object;
	// the GL context must be current.
	void Initialize();
	bool StartOffscreen();
	void EndOffscreen();
	// Makes the texture's GPU copy the colour target of the bound frame
	// buffer.
	void BindToFrameBuffer(FTexture* texture);
	// Sizes both render-buffer sets for the frame.
	void BeginFrame();

	// The screen-covering triangle of the flat vertex buffer.
	void RenderScreenQuad();
	void PostProcessScene(int fixedColormap, float flash, const std::function<void()>& afterBloom);
	void AmbientOccludeScene(float m5);
	void BlurScene(float amount);
	void ClearTonemapPalette();
	// Draws the 2D layer into each eye and presents the frame.
	void Flush();
	// The 2D layer, then the current pipeline texture into the rectangle
	// (the letterbox, borders cleared, when none is given).
	void CopyToBackbuffer(const IntRect* bounds, bool applyGamma);
	void ClearBorders();
	// Whether the 2D layer may be drawn straight into the window, the present
	// pass left out: one eye, the screen's buffers, a letterbox that is the
	// screen itself (no scaling or offset), neutral present values and no
	// post-processing step that would read the scene buffer.
	bool CanDrawTwoDToOutput() const;
	// The window's letterbox into the current pipeline texture, which then
	// holds what was drawn straight into the window: the frame being drawn,
	// or with shownFrame the one last presented.
	void CopyOutputToPipeline(bool shownFrame = false);
	// The software renderer's picture (rows top down) through the present
	// program's picture copy into the bound frame buffer's letterbox, an
	// 8-bit one through its palette layer; false when the picture has no
	// texture to draw or is not of the letterbox's size.
	bool DrawSoftwarePicture(FGameTexture* picture, bool paletted);
	void DrawPresentTexture(const IntRect& box, bool applyGamma);
	void PresentStereo();
	void PresentAnaglyph(bool red, bool green, bool blue);
	void PresentSideBySide(int mode);
	void PresentTopBottom();
	void PresentQuadStereo();
	void PresentColumnInterleaved();
	void PresentRowInterleaved();
	void PresentCheckerInterleaved();
	bool QuadStereoCheckInitialRenderContextState();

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
	// The current set is one of the two below, never owned through it.
	FGLRenderBuffers* mBuffers = nullptr;
	FGLRenderBuffers* mScreenBuffers = nullptr;
	FGLRenderBuffers* mSaveBuffers = nullptr;

private:
	void PresentToBackbuffer(const IntRect* bounds, bool applyGamma);
	void FillPresentValues(FPresentShaderBase* shader, bool applyGamma);
	void DrawEye(int eye, const IntRect& box);
	void PrepareInterleavedPresent(FPresentShaderBase& shader);
	void PresentInterleaved(FPresentShaderBase& shader, bool rows);
};

// The present shader's values for one copy: the grading of PresentGrading
// and the part of the render buffer the screen covers.
PPPresentUniforms PresentValues(bool applyGamma, float uvScaleX, float uvScaleY);

extern FGLRenderer* glRenderer;

}

// Takes the quad-buffered stereo mode out of the menu's "VRMode" list when
// the context cannot show it.
void UpdateVRModes();
