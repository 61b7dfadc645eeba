#pragma once
// Effects that work on a pyramid of reduced copies of the scene: the camera
// exposure that measures the scene's brightness, the bloom that adds its
// blurred bright parts back, and the blurred background behind menus.

#include <vector>

#include "console/cvars.h"
#include "render/postprocess/resources.h"

struct PPExtractUniforms
{
	float Scale[2];
	float Offset[2];

	static std::vector<PPUniformField> Fields();
};

struct PPBlurUniforms
{
	float SampleWeights[8];

	static std::vector<PPUniformField> Fields();
};

struct PPExposureCombineUniforms
{
	float ExposureBase;
	float ExposureMin;
	float ExposureScale;
	float ExposureSpeed;

	static std::vector<PPUniformField> Fields();
};

struct PPBloomLevel
{
	IntRect Viewport;
	PPTexture LevelTexture;
	PPTexture ScratchTexture;
};

class PPBloom
{
public:
	PPBloom();

	void UpdateTextures(int width, int height);
	void RenderBloom(PPRenderState* state, int sceneWidth, int sceneHeight, int fixedcm);
	void RenderBlur(PPRenderState* state, int sceneWidth, int sceneHeight, float gameBlurAmount);

	static void ComputeBlurSamples(int sampleCount, float blurAmount, float* sampleWeights);
	static float ComputeBlurGaussian(float n, float theta);

	static constexpr int NumBloomLevels = 4;
	PPBloomLevel levels[NumBloomLevels];
	int BuiltWidth = 0;
	int BuiltHeight = 0;

	PPShader BloomCombine;
	PPShader BloomExtract;
	PPShader BlurVertical;
	PPShader BlurHorizontal;

private:
	void BlurStep(PPRenderState* state, const PPBlurUniforms& uniforms, PPTexture& input, PPTexture& output,
		IntRect viewport, bool vertical);
	void BlurLevel(PPRenderState* state, const PPBlurUniforms& uniforms, PPBloomLevel& level);
	void CombineInto(PPRenderState* state, PPBloomLevel& from, PPBloomLevel& to);
	// Blurs the first levelCount levels down to the smallest and back up,
	// each combined into the next; the result is in the first level.
	void BlurAcrossLevels(PPRenderState* state, const PPBlurUniforms& uniforms, int levelCount);
};

struct PPLuminanceLevel
{
	IntRect Viewport;
	PPTexture Texture;
};

class PPCameraExposure
{
public:
	PPCameraExposure();

	void Render(PPRenderState* state, int sceneWidth, int sceneHeight);
	void UpdateTextures(int width, int height);

	PPTexture ExposureTexture;
	// Pointers, so that the textures keep their place on the resource list
	// while the chain grows.
	std::vector<std::unique_ptr<PPLuminanceLevel>> levels;
	bool ChainRebuilt = true;
	PPShader ExposureExtract;
	PPShader ExposureAverage;
	PPShader ExposureCombine;
};

EXTERN_CVAR(Bool, gl_bloom)
EXTERN_CVAR(Float, gl_bloom_amount)
EXTERN_CVAR(Float, gl_menu_blur)
