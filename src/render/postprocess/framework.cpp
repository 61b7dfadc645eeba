#include "render/postprocess/framework.h"

#include "console/cvars.h"
#include "render/postprocess/bloom.h"
#include "render/postprocess/custom_shaders.h"
#include "render/postprocess/final_passes.h"
#include "utility/stats.h"

void Postprocess::Pass1(PPRenderState* state, int fixedcm, int sceneWidth, int sceneHeight)
{
	exposure.Render(state, sceneWidth, sceneHeight);
	customShaders.Run(state, "beforebloom");
	bloom.RenderBloom(state, sceneWidth, sceneHeight, fixedcm);
}

void Postprocess::Pass2(PPRenderState* state, int fixedcm, float flash, int, int)
{
	tonemap.Render(state);
	colormap.Render(state, fixedcm, flash);
	lens.Render(state);
	fxaa.Render(state);
	customShaders.Run(state, "scene");
}

bool Postprocess::RunsAnyStep(int fixedcm, float flash) const
{
	// Camera exposure and bloom.
	if (gl_bloom)
	{
		return true;
	}
	if (gl_custompost)
	{
		for (const PostProcessShader& shader : postProcessShaderList)
		{
			if (shader.Enabled)
			{
				return true;
			}
		}
	}
	if (tonemap.Mode() != PPTonemap::None)
	{
		return true;
	}
	return PPColormap::Runs(fixedcm, flash) || gl_lens || gl_fxaa != 0;
}

FString gpuStatsText;
bool gpuStatsRequested = false;

Postprocess postprocessEffects;

class Stat_gpu : public FStat
{
public:
	Stat_gpu() : FStat("gpu") {}
	FString GetStats() override
	{
		gpuStatsRequested = true;
		return gpuStatsText;
	}
};

static Stat_gpu gpuStat;
