#pragma once
// The model draw target both hardware backends use: it turns the model
// code's requests into render-state operations. A sprite or weapon layer
// drawn as a model builds one on the stack for the draw.

#include <cstddef>

#include "models/model.h"
#include "models/model_draw_target.h"
#include "utility/matrix.h"
#include "utility/render_style.h"

class FGameTexture;
class FRenderState;
class IIndexBuffer;
class IVertexBuffer;
struct HWDrawInfo;

// The GPU buffers of one model for one renderer: the frames' vertices and,
// for indexed models, the indices. The model owns it. A second vertex
// binding reads the frame blended with, so every frame of a model lives in
// the one buffer.
class FModelVertexBuffer : public IModelVertexBuffer
{
public:
	FModelVertexBuffer(bool needsIndexBuffer, bool singleFrame);
	~FModelVertexBuffer() override;
	FModelVertexBuffer(const FModelVertexBuffer&) = delete;
	FModelVertexBuffer& operator=(const FModelVertexBuffer&) = delete;

	FModelVertex* LockVertexBuffer(unsigned count) override;
	void UnlockVertexBuffer() override;
	unsigned* LockIndexBuffer(unsigned count) override;
	void UnlockIndexBuffer() override;

	IVertexBuffer* vertexBuffer = nullptr;
	IIndexBuffer* indexBuffer = nullptr;
};

class FHWModelRenderer : public FModelRenderer
{
public:
	FHWModelRenderer(HWDrawInfo* drawInfo, FRenderState& state, int lightIndex)
		: modelLightIndex(lightIndex), drawInfo(drawInfo), state(state)
	{
	}

	int GetRendererType() const override { return 0; }
	void BeginDrawModel(FRenderStyle style, int modelFlags, const VSMatrix& objectToWorld, bool mirrored) override;
	void EndDrawModel(FRenderStyle style, int modelFlags) override;
	IModelVertexBuffer* CreateVertexBuffer(bool needsIndexBuffer, bool singleFrame) override;
	VSMatrix GetViewToWorldMatrix() override;
	void BeginDrawHUDModel(FRenderStyle style, const VSMatrix& objectToWorld, bool mirrored, int modelFlags) override;
	void EndDrawHUDModel(FRenderStyle style, int modelFlags) override;
	void SetInterpolation(double interpolation) override;
	void SetMaterial(FGameTexture* skin, bool clampNoFilter, FTranslationID translation) override;
	void DrawArrays(int start, int count) override;
	void DrawElements(int numIndices, size_t offset) override;
	void SetupFrame(FModel* model, unsigned frame1, unsigned frame2, unsigned size, int boneStart) override;

private:
	int modelLightIndex;
	// Set to -1 by the callers and not read by the drawing.
	[[maybe_unused]] int reserved = -1;
	HWDrawInfo* drawInfo;
	FRenderState& state;
};
