#include "render/postprocess/shader_tables.h"

const MaterialShaderEntry MaterialShaderTable[] = {
	{"Default", "shaders/glsl/func_normal.fp", "shaders/glsl/material_normal.fp", ""},
	{"Warp 1", "shaders/glsl/func_warp1.fp", "shaders/glsl/material_normal.fp", ""},
	{"Warp 2", "shaders/glsl/func_warp2.fp", "shaders/glsl/material_normal.fp", ""},
	{"Specular", "shaders/glsl/func_specular.fp", "shaders/glsl/material_specular.fp", "#define SPECULAR\n#define NORMALMAP\n"},
	{"PBR", "shaders/glsl/func_pbr.fp", "shaders/glsl/material_pbr.fp", "#define PBR\n#define NORMALMAP\n"},
	{"Paletted", "shaders/glsl/func_paletted.fp", "shaders/glsl/material_nolight.fp", "#define PALETTE_EMULATION\n"},
	{"No Texture", "shaders/glsl/func_notexture.fp", "shaders/glsl/material_normal.fp", "#define NO_LAYERS\n"},
	{"Basic Fuzz", "shaders/glsl/fuzz_standard.fp", "shaders/glsl/material_normal.fp", ""},
	{"Smooth Fuzz", "shaders/glsl/fuzz_smooth.fp", "shaders/glsl/material_normal.fp", ""},
	{"Swirly Fuzz", "shaders/glsl/fuzz_swirly.fp", "shaders/glsl/material_normal.fp", ""},
	{"Translucent Fuzz", "shaders/glsl/fuzz_smoothtranslucent.fp", "shaders/glsl/material_normal.fp", ""},
	{"Jagged Fuzz", "shaders/glsl/fuzz_jagged.fp", "shaders/glsl/material_normal.fp", ""},
	{"Noise Fuzz", "shaders/glsl/fuzz_noise.fp", "shaders/glsl/material_normal.fp", ""},
	{"Smooth Noise Fuzz", "shaders/glsl/fuzz_smoothnoise.fp", "shaders/glsl/material_normal.fp", ""},
	{"Software Fuzz", "shaders/glsl/fuzz_software.fp", "shaders/glsl/material_normal.fp", ""},
	{nullptr, nullptr, nullptr, nullptr},
};

const EffectShaderEntry EffectShaderTable[MAX_EFFECTS] = {
	{"fogboundary", "shaders/glsl/main.vp", "shaders/glsl/fogboundary.fp", nullptr, nullptr, "#define NO_ALPHATEST\n"},
	{"spheremap", "shaders/glsl/main.vp", "shaders/glsl/main.fp", "shaders/glsl/func_normal.fp",
		"shaders/glsl/material_normal.fp", "#define SPHEREMAP\n#define NO_ALPHATEST\n"},
	{"burn", "shaders/glsl/main.vp", "shaders/glsl/burn.fp", nullptr, nullptr, "#define SIMPLE\n#define NO_ALPHATEST\n"},
	{"stencil", "shaders/glsl/main.vp", "shaders/glsl/stencil.fp", nullptr, nullptr,
		"#define SIMPLE\n#define NO_ALPHATEST\n"},
	{"dithertrans", "shaders/glsl/main.vp", "shaders/glsl/main.fp", "shaders/glsl/func_normal.fp",
		"shaders/glsl/material_normal.fp", "#define NO_ALPHATEST\n#define DITHERTRANS\n"},
};

FString ShaderSkipDefines(unsigned skips)
{
	static const struct
	{
		unsigned skip;
		const char* define;
	} defines[] = {
		{SKIP_FOG, "#define NO_FOG\n"},
		{SKIP_2D, "#define NO_2D\n"},
		{SKIP_SCENE, "#define ONLY_2D\n"},
		{SKIP_DYNAMIC_LIGHTS, "#define NO_DYNAMIC_LIGHTS\n"},
		{SKIP_LAYERS, "#define NO_LAYERS\n"},
		{SKIP_SURFACE_EFFECTS, "#define PLAIN_SURFACE\n"},
		{SKIP_LIGHTMAP, "#define NO_LIGHTMAP\n"},
	};
	FString text;
	for (const auto& entry : defines)
	{
		if ((skips & entry.skip) != 0) text += entry.define;
	}
	return text;
}
