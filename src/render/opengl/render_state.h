#pragma once
// The render state of the OpenGL backend: turns the fields of the render
// state record into GL state, shader uniforms and bindings at draw time,
// caching what it last sent so that unchanged state costs nothing.

#include "render/opengl/entry_points.h"
#include "render/scene/render_state.h"

namespace OpenGLRenderer
{

class FShader;
class GLVertexBuffer;

class FGLRenderState final : public FRenderState
{
public:
	FGLRenderState() { Reset(); }

	void Reset();
	// The bound buffers changed behind the state's back.
	void ResetVertexBuffer()
	{
		mCurrentVertexBuffer = nullptr;
		mCurrentIndexBuffer = nullptr;
		mCurrentVertexOffsets[0] = mCurrentVertexOffsets[1] = 0;
	}
	// Forgets the last material, so the next draw binds its textures again.
	void ClearLastMaterial() { mLastMaterial = nullptr; }
	bool Apply();
	void ApplyState();
	bool ApplyShader();
	void ApplyMaterial(FMaterial* material, int clampMode, int translation, int overrideShader);
	void ApplyBlendMode();
	void ApplyBuffers();
	void ToggleState(GLenum capability, bool on) { on ? glEnable(capability) : glDisable(capability); }

	void ClearScreen() override;
	void Draw(int primitive, int first, int count, bool apply = true) override;
	void DrawIndexed(int primitive, int first, int count, bool apply = true) override;
	bool SetDepthClamp(bool on) override;
	void SetDepthMask(bool on) override;
	void SetDepthFunc(int func) override;
	void SetDepthRange(float minimum, float maximum) override;
	void SetColorMask(bool r, bool g, bool b, bool a) override;
	void SetStencil(int offset, int operation, int flags = -1) override;
	void SetCulling(int mode) override;
	void EnableClipDistance(int number, bool on) override;
	void Clear(int targets) override;
	void EnableStencil(bool on) override;
	void SetScissor(int x, int y, int width, int height) override;
	void SetViewport(int x, int y, int width, int height) override;
	void EnableDepthTest(bool on) override;
	void EnableMultisampling(bool on) override;
	void EnableLineSmooth(bool on) override;
	void EnableDrawBuffers(int count, bool apply = false) override;
	EPassType GetPassType() const { return mPassType; }

	bool lastDepthClamp = true;
	float mGlossiness = 0;
	float mSpecularLevel = 0;
	float mShaderTimer = 0;
	int mEffectState = 0;
	int mTempTM = 0;
	FRenderStyle stRenderStyle;
	int stSrcBlend = -1;
	int stDstBlend = -1;
	int stBlendEquation = -1;
	bool stSplitEnabled = false;
	FShader* activeShader = nullptr;
	int mNumDrawBuffers = 1;
	FMaterial* mLastMaterial = nullptr;
	int mLastClamp = 0;
	int mLastTranslation = 0;
	int maxBoundMaterial = -1;
	size_t mLastLightBufferIndex = size_t(-1);
	size_t mLastBoneBufferIndex = size_t(-1);
	IVertexBuffer* mCurrentVertexBuffer = nullptr;
	int mCurrentVertexOffsets[2] = {};
	IIndexBuffer* mCurrentIndexBuffer = nullptr;
	// The device holds a light map for the level on display.
	bool levelHasLightmap = false;

private:
	// A draw whose shader or blend mode cannot be applied draws nothing.
	bool mSkipDraw = false;
};

extern FGLRenderState glRenderState;

}
