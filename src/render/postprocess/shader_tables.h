#pragma once
// The scene programs both hardware backends build: the built-in material
// shaders and the special effects, each with the engine-archive lumps its
// source is made of and the defines put in front of it.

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
