#include "render/scene/model_renderer.h"

#include <cstddef>

#include "draw2d/buffers.h"
#include "draw2d/frame_buffer.h"
#include "render/scene/draw_2d.h"
#include "render/scene/draw_info.h"
#include "models/models.h"
#include "render/scene/portal.h"
#include "render/scene/render_state.h"

namespace
{

// Odd when the picture is mirrored an odd number of times, which flips the
// winding of every face.
bool MirroredParity(bool mirrored)
{
	return ((portalState.mirrorCount ^ portalState.planeMirrorCount ^ int(mirrored)) & 1) != 0;
}

enum ECulling : int
{
	Cull_None = 0,
	Cull_CCW = 1,
	Cull_CW = 2,
};

// Depth functions of the render state.
enum EDepthFunction : int
{
	DF_Less = 0,
	DF_LEqual = 1,
};

bool CullsWorldModel(FRenderStyle style, int modelFlags)
{
	return (modelFlags & MDL_FORCECULLBACKFACES) ||
		(!(modelFlags & MDL_DONTCULLBACKFACES) && style != LegacyRenderStyles[STYLE_Normal]);
}

bool CullsHUDModel(FRenderStyle style, int modelFlags)
{
	return (modelFlags & MDL_FORCECULLBACKFACES) || style != LegacyRenderStyles[STYLE_Normal];
}

} // namespace

FModelVertexBuffer::FModelVertexBuffer(bool needsIndexBuffer, bool)
{
	if (activeFrameBuffer == nullptr)
	{
		return;
	}
	vertexBuffer = activeFrameBuffer->CreateVertexBuffer();
	indexBuffer = needsIndexBuffer ? activeFrameBuffer->CreateIndexBuffer() : nullptr;
	// Binding 1 reads the second frame of a blend from the same buffer.
	static const FVertexBufferAttribute format[] = {
		{0, 0, VertexFormat_Float3, int(offsetof(FModelVertex, x))},
		{0, 1, VertexFormat_Float2, int(offsetof(FModelVertex, u))},
		{0, 4, VertexFormat_Packed2101010, int(offsetof(FModelVertex, packedNormal))},
		{0, 6, VertexFormat_Float3, int(offsetof(FModelVertex, lu))},
		{0, 8, VertexFormat_UByte4Integer, int(offsetof(FModelVertex, boneselector))},
		{0, 7, VertexFormat_UByte4, int(offsetof(FModelVertex, boneweight))},
		{1, 3, VertexFormat_Float3, int(offsetof(FModelVertex, x))},
		{1, 5, VertexFormat_Packed2101010, int(offsetof(FModelVertex, packedNormal))},
	};
	if (vertexBuffer != nullptr)
	{
		vertexBuffer->SetFormat(2, 8, sizeof(FModelVertex), format);
	}
}

FModelVertexBuffer::~FModelVertexBuffer()
{
	delete indexBuffer;
	delete vertexBuffer;
}

FModelVertex* FModelVertexBuffer::LockVertexBuffer(unsigned count)
{
	if (vertexBuffer == nullptr)
	{
		return nullptr;
	}
	return static_cast<FModelVertex*>(vertexBuffer->Lock(unsigned(count * sizeof(FModelVertex))));
}

void FModelVertexBuffer::UnlockVertexBuffer()
{
	if (vertexBuffer != nullptr)
	{
		vertexBuffer->Unlock();
	}
}

unsigned* FModelVertexBuffer::LockIndexBuffer(unsigned count)
{
	if (indexBuffer == nullptr)
	{
		return nullptr;
	}
	return static_cast<unsigned*>(indexBuffer->Lock(unsigned(count * sizeof(unsigned))));
}

void FModelVertexBuffer::UnlockIndexBuffer()
{
	if (indexBuffer != nullptr)
	{
		indexBuffer->Unlock();
	}
}

void FHWModelRenderer::BeginDrawModel(FRenderStyle style, int modelFlags, const VSMatrix& objectToWorld, bool mirrored)
{
	state.SetDepthFunc(DF_LEqual);
	state.EnableTexture(true);
	if (CullsWorldModel(style, modelFlags))
	{
		state.SetCulling(MirroredParity(mirrored) ? Cull_CCW : Cull_CW);
	}
	state.SetModelMatrix(objectToWorld);
	state.EnableModelMatrix(true);
}

void FHWModelRenderer::EndDrawModel(FRenderStyle style, int modelFlags)
{
	state.SetBoneIndexBase(-1);
	state.EnableModelMatrix(false);
	state.SetDepthFunc(DF_Less);
	if (CullsWorldModel(style, modelFlags))
	{
		state.SetCulling(Cull_None);
	}
}

IModelVertexBuffer* FHWModelRenderer::CreateVertexBuffer(bool needsIndexBuffer, bool singleFrame)
{
	return new FModelVertexBuffer(needsIndexBuffer, singleFrame);
}

VSMatrix FHWModelRenderer::GetViewToWorldMatrix()
{
	VSMatrix result;
	drawInfo->viewUniforms.ViewMatrix.inverseMatrix(result);
	return result;
}

void FHWModelRenderer::BeginDrawHUDModel(FRenderStyle style, const VSMatrix& objectToWorld, bool mirrored,
	int modelFlags)
{
	state.SetDepthFunc(DF_LEqual);
	state.SetDepthClamp(true);
	// The weapon is seen from inside its own space: the winding is the
	// opposite of a world model's.
	if (CullsHUDModel(style, modelFlags))
	{
		state.SetCulling(MirroredParity(mirrored) ? Cull_CW : Cull_CCW);
	}
	state.SetModelMatrix(objectToWorld);
	state.EnableModelMatrix(true);
}

void FHWModelRenderer::EndDrawHUDModel(FRenderStyle style, int modelFlags)
{
	state.SetBoneIndexBase(-1);
	state.EnableModelMatrix(false);
	state.SetDepthFunc(DF_Less);
	if (CullsHUDModel(style, modelFlags))
	{
		state.SetCulling(Cull_None);
	}
}

void FHWModelRenderer::SetInterpolation(double interpolation)
{
	state.SetInterpolationFactor(float(interpolation));
}

void FHWModelRenderer::SetMaterial(FGameTexture* skin, bool clampNoFilter, FTranslationID translation)
{
	if (skin != nullptr)
	{
		state.SetMaterial(skin, UF_Skin, 0, clampNoFilter ? CLAMP_NOFILTER : CLAMP_NONE, translation.index(), -1);
	}
	state.SetLightIndex(modelLightIndex);
}

void FHWModelRenderer::DrawArrays(int start, int count)
{
	state.Draw(DT_Triangles, start, count);
}

void FHWModelRenderer::DrawElements(int numIndices, size_t offset)
{
	state.DrawIndexed(DT_Triangles, int(offset / sizeof(unsigned int)), numIndices);
}

void FHWModelRenderer::SetupFrame(FModel* model, unsigned frame1, unsigned frame2, unsigned, int boneStart)
{
	state.SetBoneIndexBase(boneStart);
	auto* buffers = model != nullptr ? dynamic_cast<FModelVertexBuffer*>(model->GetVertexBuffer(GetRendererType())) : nullptr;
	if (buffers != nullptr && buffers->vertexBuffer != nullptr)
	{
		state.SetVertexBuffer(buffers->vertexBuffer, int(frame1), int(frame2),
			buffers->indexBuffer != nullptr ? buffers->indexBuffer : state.mIndexBuffer);
	}
}
