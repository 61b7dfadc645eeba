#pragma once
// The draw target the model formats draw through: a renderer turns these
// requests into its own operations (render/scene/model_renderer.h holds the
// one both hardware backends use).

#include <cstddef>

#include "textures/palette.h"
#include "utility/matrix.h"
#include "utility/render_style.h"

class FGameTexture;
class FModel;
class IModelVertexBuffer;

class FModelRenderer
{
public:
	virtual ~FModelRenderer() = default;
	// The index into each model's per-renderer buffer table.
	virtual int GetRendererType() const = 0;
	virtual void BeginDrawModel(FRenderStyle style, int modelFlags, const VSMatrix& objectToWorld, bool mirrored) = 0;
	virtual void EndDrawModel(FRenderStyle style, int modelFlags) = 0;
	virtual IModelVertexBuffer* CreateVertexBuffer(bool needsIndexBuffer, bool singleFrame) = 0;
	virtual VSMatrix GetViewToWorldMatrix() = 0;
	virtual void BeginDrawHUDModel(FRenderStyle style, const VSMatrix& objectToWorld, bool mirrored, int modelFlags) = 0;
	virtual void EndDrawHUDModel(FRenderStyle style, int modelFlags) = 0;
	virtual void SetInterpolation(double interpolation) = 0;
	// clampNoFilter: the skin is drawn without filtering or repeat.
	virtual void SetMaterial(FGameTexture* skin, bool clampNoFilter, FTranslationID translation) = 0;
	virtual void DrawArrays(int start, int count) = 0;
	// offset: in bytes into the index buffer.
	virtual void DrawElements(int numIndices, size_t offset) = 0;
	virtual void SetupFrame(FModel* model, unsigned frame1, unsigned frame2, unsigned size, int boneStart) = 0;
};
