#pragma once
// One block of viewpoint uniforms per view drawn in a frame (the main view,
// each portal and mirror, each 2D pass), in a uniform buffer that doubles
// when a frame needs more blocks.

#include "utility/matrix.h"
#include "utility/tarray.h"
#include "utility/vectors.h"

class FRenderState;
class IDataBuffer;

// The shaders' "ViewpointUBO", in std140 layout.
struct HWViewpointUniforms
{
	VSMatrix ProjectionMatrix;
	VSMatrix ViewMatrix;
	VSMatrix NormalViewMatrix;
	FVector4 uCameraPos;
	FVector4 uClipLine;
	float uGlobVis = 1.f;
	int uPalLightLevels = 0;
	int uViewHeight = 0;
	float uClipHeight = 0.f;
	float uClipHeightDirection = 0.f;
	int uShadowmapFilter = 1;
	int uLightBlendMode = 0;

	// No line portal clips the view.
	static constexpr float NoClipLine = -10000000.0f;
};
static_assert(sizeof(HWViewpointUniforms) == 252, "the viewpoint block is read by the shaders as 252 bytes");

class HWViewpointBuffer
{
public:
	explicit HWViewpointBuffer(int pipelineCount = 1);
	~HWViewpointBuffer();
	HWViewpointBuffer(const HWViewpointBuffer&) = delete;
	HWViewpointBuffer& operator=(const HWViewpointBuffer&) = delete;

	void Clear();
	void CheckSize();
	int Bind(FRenderState& state, unsigned index);
	void Set2D(FRenderState& state, int width, int height, int paletteLightLevels = 0);
	int SetViewpoint(FRenderState& state, HWViewpointUniforms* block);

	IDataBuffer* currentBuffer = nullptr;
	IDataBuffer* pipelineBuffers[2] = {};
	int pipelineCount = 1;
	int pipelinePosition = 0;
	int capacity = 100;
	int blockAlign = 256;
	int uploadIndex = 0;
	int lastBoundIndex = -1;
	int byteSize = 0;
	TArray<bool> clipPlaneFlags;

private:
	int Upload(FRenderState& state, const HWViewpointUniforms& block, bool clipPlane);
};
