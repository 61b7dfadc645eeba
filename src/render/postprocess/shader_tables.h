#pragma once
// The scene programs both hardware backends build: the built-in material
// shaders and the special effects, each with the engine-archive lumps its
// source is made of and the defines put in front of it.

#include "utility/fstring.h"

// Parts of a built-in material program that a draw can do without. A device
// that runs every branch of a fragment (llvmpipe and lavapipe do) pays for fog, dynamic
// lights, texture layers and the rest whether the draw uses them or not; a
// program built without the parts a draw leaves unused does less per
// fragment and draws the same picture.
enum EShaderSkips : unsigned
{
	SKIP_FOG = 1,              // fog off
	SKIP_2D = 2,               // a scene draw
	SKIP_SCENE = 4,            // a draw of the 2D layer
	SKIP_DYNAMIC_LIGHTS = 8,   // no light list
	SKIP_LAYERS = 16,          // no brightmap, detail or glow layer
	SKIP_SURFACE_EFFECTS = 32, // normal texture mode without clamping; no texture
	                           // colours, desaturation, gradient or glow
	SKIP_LIGHTMAP = 64,        // the level has no light map
	SKIP_ALL = 127,
};

// The defines that build a program without those parts.
FString ShaderSkipDefines(unsigned skips);

// One built-in material program: its name, material lump, light lump and
// defines. The table ends with an entry whose name is null.
struct MaterialShaderEntry
{
	const char* ShaderName;
	const char* gettexelfunc;
	const char* lightfunc;
	const char* Defines;
};
extern const MaterialShaderEntry MaterialShaderTable[];
constexpr int MaterialShaderCount = 15;
// The material programs that also get a variant without alpha testing.
constexpr int NoAlphaTestShaderCount = 6;

// One effect program: name, vertex lump, fragment lump, material lump and
// light lump (null when the effect has none), defines.
struct EffectShaderEntry
{
	const char* ShaderName;
	const char* vp;
	const char* fp1;
	const char* fp2;
	const char* fp3;
	const char* defines;
};
constexpr int MAX_EFFECTS = 5;
extern const EffectShaderEntry EffectShaderTable[MAX_EFFECTS];

// The names a material's texture layers go by in each kind of material
// program, as both backends declare them.
#define SHADER_MATERIAL_TEXTURE_ALIASES \
	"#if defined(SPECULAR)\n" \
	"#define normaltexture texture2\n" \
	"#define speculartexture texture3\n" \
	"#define brighttexture texture4\n" \
	"#define detailtexture texture5\n" \
	"#define glowtexture texture6\n" \
	"#elif defined(PBR)\n" \
	"#define normaltexture texture2\n" \
	"#define metallictexture texture3\n" \
	"#define roughnesstexture texture4\n" \
	"#define aotexture texture5\n" \
	"#define brighttexture texture6\n" \
	"#define detailtexture texture7\n" \
	"#define glowtexture texture8\n" \
	"#else\n" \
	"#define brighttexture texture2\n" \
	"#define detailtexture texture3\n" \
	"#define glowtexture texture4\n" \
	"#endif\n"

// Zero in place of the noise functions, which SPIR-V and some drivers lack
// and user shaders written for older engines call.
#define SHADER_NOISE_DEFINES \
	"#define noise1(unused) 0.0\n" \
	"#define noise2(unused) vec2(0)\n" \
	"#define noise3(unused) vec3(0)\n" \
	"#define noise4(unused) vec4(0)\n"

// The members of the viewpoint block, which must match HWViewpointUniforms
// byte for byte in both backends.
#define SHADER_VIEWPOINT_BLOCK \
	"{\n" \
	"	mat4 ProjectionMatrix;\n" \
	"	mat4 ViewMatrix;\n" \
	"	mat4 NormalViewMatrix;\n" \
	"	vec4 uCameraPos;\n" \
	"	vec4 uClipLine;\n" \
	"	float uGlobVis;\n" \
	"	int uPalLightLevels;\n" \
	"	int uViewHeight;\n" \
	"	float uClipHeight;\n" \
	"	float uClipHeightDirection;\n" \
	"	int uShadowmapFilter;\n" \
	"	int uLightBlendMode;\n" \
	"};\n"
