#pragma once
// The set of post-processing effects with the two passes a frame runs, one
// instance for both hardware backends, and the "gpu" statistic's text.

#include "render/postprocess/ambient_occlusion.h"
#include "render/postprocess/bloom.h"
#include "render/postprocess/custom_shaders.h"
#include "render/postprocess/final_passes.h"
#include "render/postprocess/resources.h"

class Postprocess
{
public:
	// Camera exposure, "beforebloom" shaders, bloom.
	void Pass1(PPRenderState* state, int fixedcm, int sceneWidth, int sceneHeight);
	// Tonemap, colour map, lens distortion, FXAA, "scene" shaders.
	void Pass2(PPRenderState* state, int fixedcm, float flash, int sceneWidth, int sceneHeight);
	// Whether the two passes or the present's "screen" shaders would run a
	// step for a frame of that colour map and flash, each step reading the
	// scene buffer; without one, a picture may go to the window directly.
	bool RunsAnyStep(int fixedcm, float flash) const;

	PPBloom bloom;
	PPLensDistort lens;
	PPFXAA fxaa;
	PPCameraExposure exposure;
	PPColormap colormap;
	PPTonemap tonemap;
	PPAmbientOcclusion ssao;
	PPPresent present;
	PPShadowMap shadowmap;
	PPCustomShaders customShaders;
};

extern Postprocess postprocessEffects;

// Filled by the backend's GPU timers; the "gpu" statistic asks for them by
// setting the flag and shows the text.
extern FString gpuStatsText;
extern bool gpuStatsRequested;
