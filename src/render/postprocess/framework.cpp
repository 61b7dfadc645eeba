#include "render/postprocess/framework.h"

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
