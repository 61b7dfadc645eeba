#pragma once
// Every post-processing shader the effects describe, at every quality and
// variant they build (ambient occlusion 1 to 3, FXAA 1 to 4 with and
// without gather), as fresh descriptions with no backend object yet, and
// the lumps of the engine's shader folder they must cover between them.

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "console/cvars.h"
#include "render/postprocess/ambient_occlusion.h"
#include "render/postprocess/final_passes.h"
#include "render/postprocess/framework.h"

namespace testsupport
{

inline std::vector<std::unique_ptr<PPShader>> EveryPostProcessShader()
{
	Postprocess& effects = postprocessEffects;
	std::vector<std::unique_ptr<PPShader>> shaders;
	const auto add = [&](const PPShader& shader, const FString& defines) {
		shaders.push_back(std::make_unique<PPShader>(shader.FragmentShader, defines, shader.Uniforms, shader.Version));
		shaders.back()->VertexShader = shader.VertexShader;
	};
	for (const PPShader* shader : {&effects.bloom.BloomExtract, &effects.bloom.BloomCombine, &effects.bloom.BlurVertical,
			 &effects.bloom.BlurHorizontal, &effects.exposure.ExposureExtract, &effects.exposure.ExposureAverage,
			 &effects.exposure.ExposureCombine, &effects.tonemap.LinearShader, &effects.tonemap.ReinhardShader,
			 &effects.tonemap.HejlDawsonShader, &effects.tonemap.Uncharted2Shader, &effects.tonemap.PaletteShader,
			 &effects.colormap.ColormapShader, &effects.lens.Lens, &effects.present.Present, &effects.present.Checker3D,
			 &effects.present.Column3D, &effects.present.Row3D, &effects.shadowmap.ShadowMap})
	{
		add(*shader, shader->Defines);
	}
	const int ssao = gl_ssao, fxaa = gl_fxaa;
	for (int quality = 1; quality <= 3; quality++)
	{
		gl_ssao = quality;
		effects.ssao.CreateShaders();
		for (const PPShader* shader : {&effects.ssao.LinearDepth, &effects.ssao.LinearDepthMultisample,
				 &effects.ssao.Occlusion, &effects.ssao.OcclusionMultisample, &effects.ssao.DepthBlurVertical,
				 &effects.ssao.DepthBlurHorizontal, &effects.ssao.Combine, &effects.ssao.CombineMultisample})
		{
			add(*shader, shader->Defines);
		}
	}
	for (int quality = 1; quality <= 4; quality++)
	{
		gl_fxaa = quality;
		effects.fxaa.CreateShaders();
		add(effects.fxaa.FXAALuma, effects.fxaa.FXAALuma.Defines);
		add(effects.fxaa.FXAA, effects.fxaa.FXAA.Defines);
		// Where the shading language has gather (4.0 and up).
		FString gather = effects.fxaa.FXAA.Defines;
		gather.Substitute("FXAA_GATHER4_ALPHA 0", "FXAA_GATHER4_ALPHA 1");
		if (gather.Compare(effects.fxaa.FXAA.Defines) != 0) add(effects.fxaa.FXAA, gather);
	}
	gl_ssao = ssao;
	gl_fxaa = fxaa;
	// The next run describes them again for its own settings and device.
	effects.ssao.BuiltQuality = -1;
	effects.fxaa.BuiltQuality = -1;
	return shaders;
}

// The lumps under shaders/pp/ of the source folder.
inline std::set<std::string> PostProcessLumps(const std::filesystem::path& shaderFolder)
{
	std::set<std::string> files;
	for (const auto& entry : std::filesystem::directory_iterator(shaderFolder / "pp"))
	{
		files.insert("shaders/pp/" + entry.path().filename().string());
	}
	return files;
}

} // namespace testsupport
