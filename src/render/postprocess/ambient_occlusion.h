#pragma once
// Screen-space ambient occlusion, which darkens creases and corners of the
// 3D scene while it is drawn, and the pass that fills the dynamic lights'
// shadow map from the level's line tree.

#include <vector>

#include "console/cvars.h"
#include "render/postprocess/resources.h"

struct PPLinearDepthUniforms
{
	int32_t SampleIndex;
	float LinearizeDepthA;
	float LinearizeDepthB;
	float InverseDepthRangeA;
	float InverseDepthRangeB;
	float Padding0;
	float Padding1;
	float Padding2;
	float Scale[2];
	float Offset[2];

	static std::vector<PPUniformField> Fields();
};

struct PPSSAOUniforms
{
	float UVToViewA[2];
	float UVToViewB[2];
	float InvFullResolution[2];
	float NDotVBias;
	float NegInvR2;
	float RadiusToScreen;
	float AOMultiplier;
	float AOStrength;
	int32_t SampleIndex;
	float Padding0;
	float Padding1;
	float Scale[2];
	float Offset[2];

	static std::vector<PPUniformField> Fields();
};

struct PPDepthBlurUniforms
{
	float BlurSharpness;
	float PowExponent;
	float Padding0;
	float Padding1;

	static std::vector<PPUniformField> Fields();
};

struct PPAmbientCombineUniforms
{
	int32_t SampleCount;
	int32_t DebugMode;
	int32_t Padding1;
	int32_t Padding2;
	float Scale[2];
	float Offset[2];

	static std::vector<PPUniformField> Fields();
};

struct PPShadowMapUniforms
{
	float ShadowmapQuality;
	int32_t NodesCount;
	float Padding0;
	float Padding1;

	static std::vector<PPUniformField> Fields();
};

class PPAmbientOcclusion
{
public:
	PPAmbientOcclusion();

	void Render(PPRenderState* state, float m5, int sceneWidth, int sceneHeight);
	void CreateShaders();
	void UpdateTextures(int width, int height);

	int HalfWidth = 0;
	int HalfHeight = 0;
	int BuiltQuality = -1;
	int BuiltWidth = 0;
	int BuiltHeight = 0;

	PPShader LinearDepth;
	PPShader LinearDepthMultisample;
	PPShader Occlusion;
	PPShader OcclusionMultisample;
	PPShader DepthBlurVertical;
	PPShader DepthBlurHorizontal;
	PPShader Combine;
	PPShader CombineMultisample;

	PPTexture DepthTexture;
	PPTexture OcclusionTexture;
	PPTexture OcclusionScratch;

	static constexpr int NumAmbientRandomTextures = 3;
	PPTexture AmbientRandomTexture[NumAmbientRandomTextures];
};

class PPShadowMap
{
public:
	PPShadowMap();

	void Update(PPRenderState* state);

	PPShader ShadowMap;
};

// The node count of the level's line tree held by the frame buffer's shadow
// map; the scene side, which owns that tree, fills it in. Without it the
// pass sees an empty tree.
extern int (*PPShadowMapNodeCount)();

EXTERN_CVAR(Int, gl_ssao)
EXTERN_CVAR(Int, gl_ssao_debug)
EXTERN_CVAR(Float, gl_ssao_bias)
EXTERN_CVAR(Float, gl_ssao_blur)
EXTERN_CVAR(Float, gl_ssao_exponent)
EXTERN_CVAR(Int, gl_multisample)
EXTERN_CVAR(Int, gl_shadowmap_quality)
