#pragma once
// Full-screen shaders that mods add to the chain through GLDEFS
// "postprocess" blocks: the definitions, one runnable instance per
// definition with its generated uniform block and GLSL prolog, and the
// runs of one target ("beforebloom", "scene" or "screen").

#include <map>
#include <memory>
#include <vector>

#include "console/cvars.h"
#include "render/postprocess/resources.h"
#include "utility/tarray.h"

class FTexture;

enum PPShaderUniformType : int32_t
{
	PPShaderUniformUndefined = 0,
	PPShaderUniformInt = 1,
	PPShaderUniformFloat = 2,
	PPShaderUniformVec2 = 3,
	PPShaderUniformVec3 = 4,
	PPShaderUniformVec4 = 5,
};

struct PPShaderUniformValue
{
	int32_t Type = PPShaderUniformUndefined;
	double Values[4] = {};
};

// One GLDEFS "postprocess" definition.
struct PostProcessShader
{
	FString Target;
	FString ShaderLumpName;
	int ShaderVersion = 0;
	FString Name;
	bool Enabled = false;
	TMap<FString, PPShaderUniformValue> Uniforms;
	TMap<FString, FString> Textures;
};

// Every definition, in GLDEFS order.
extern TArray<PostProcessShader> postProcessShaderList;

// Whether a name from a definition may stand in GLSL text as it is.
bool IsShaderIdentifier(const char* name);

class PPCustomShaderInstance
{
public:
	explicit PPCustomShaderInstance(PostProcessShader* definition);

	void Run(PPRenderState* state);

	PostProcessShader* Definition;
	PPShader Shader;
	int BlockSize = 0;
	std::vector<PPUniformField> BlockFields;
	std::vector<std::unique_ptr<FString>> FieldNameStore;
	std::map<FTexture*, std::unique_ptr<PPTexture>> TextureCache;
	std::map<FString, size_t> FieldOffsets;

private:
	void AddUniformField(size_t& offset, const FString& name, UniformType type, size_t fieldSize,
		size_t alignment = 0);
	void SetTextures(PPRenderState* state);
	void SetUniforms(PPRenderState* state);
};

class PPCustomShaders
{
public:
	void Run(PPRenderState* state, const FString& target);
	void CreateShaders();

	std::vector<std::unique_ptr<PPCustomShaderInstance>> mShaders;
};

EXTERN_CVAR(Bool, gl_custompost)
