#include "render/vulkan/shader_sources.h"

#include <algorithm>

#include "filesystem/filesystem.h"
#include "filesystem/lump_text.h"
#include "render/postprocess/resources.h"
#include "render/postprocess/shader_patcher.h"
#include "render/postprocess/shader_tables.h"
#include "utility/engine_errors.h"

namespace
{

// Set 0 holds what stays bound for the whole frame, set 1 the hardware
// buffers, set 2 a material's textures; the per-draw values come as push
// constants and as one element of the stream buffer, which the macros at
// the end make look like the OpenGL backend's plain uniforms.
const char Declarations[] = R"(
layout(set = 0, binding = 0) uniform sampler2D ShadowMap;
layout(set = 0, binding = 1) uniform sampler2DArray LightMap;
#ifdef SUPPORTS_RAYTRACING
layout(set = 0, binding = 2) uniform accelerationStructureEXT TopLevelAS;
#endif

layout(set = 1, binding = 0, std140) uniform ViewpointUBO
)" SHADER_VIEWPOINT_BLOCK R"(
layout(set = 1, binding = 1, std140) uniform MatricesUBO
{
	mat4 ModelMatrix;
	mat4 NormalModelMatrix;
	mat4 TextureMatrix;
};

struct StreamData
{
	vec4 uObjectColor;
	vec4 uObjectColor2;
	vec4 uDynLightColor;
	vec4 uAddColor;
	vec4 uTextureAddColor;
	vec4 uTextureModulateColor;
	vec4 uTextureBlendColor;
	vec4 uFogColor;
	float uDesaturationFactor;
	float uInterpolationFactor;
	float timer;
	int useVertexData;
	vec4 uVertexColor;
	vec4 uVertexNormal;
	vec4 uGlowTopPlane;
	vec4 uGlowTopColor;
	vec4 uGlowBottomPlane;
	vec4 uGlowBottomColor;
	vec4 uGradientTopPlane;
	vec4 uGradientBottomPlane;
	vec4 uSplitTopPlane;
	vec4 uSplitBottomPlane;
	vec4 uDetailParms;
	vec4 uNpotEmulation;
	vec4 padding1;
	vec4 padding2;
	vec4 padding3;
};

layout(set = 1, binding = 2, std140) uniform StreamUBO
{
	StreamData data[MAX_STREAM_DATA];
};

layout(set = 1, binding = 3, std430) buffer LightBufferSSO
{
	vec4 lights[];
};

layout(set = 1, binding = 4, std430) buffer BoneBufferSSO
{
	mat4 bones[];
};

layout(set = 2, binding = 0) uniform sampler2D tex;
layout(set = 2, binding = 1) uniform sampler2D texture2;
layout(set = 2, binding = 2) uniform sampler2D texture3;
layout(set = 2, binding = 3) uniform sampler2D texture4;
layout(set = 2, binding = 4) uniform sampler2D texture5;
layout(set = 2, binding = 5) uniform sampler2D texture6;
layout(set = 2, binding = 6) uniform sampler2D texture7;
layout(set = 2, binding = 7) uniform sampler2D texture8;
layout(set = 2, binding = 8) uniform sampler2D texture9;
layout(set = 2, binding = 9) uniform sampler2D texture10;
layout(set = 2, binding = 10) uniform sampler2D texture11;
layout(set = 2, binding = 11) uniform sampler2D texture12;

layout(push_constant) uniform PushConstants
{
	int uTextureMode;
	float uAlphaThreshold;
	vec2 uClipSplit;
	float uLightLevel;
	float uFogDensity;
	float uLightFactor;
	float uLightDist;
	int uFogEnabled;
	int uLightIndex;
	vec2 uSpecularMaterial;
	int uBoneIndexBase;
	int uDataIndex;
	int padding2;
	int padding3;
};

)" SHADER_MATERIAL_TEXTURE_ALIASES R"(
#define uObjectColor data[uDataIndex].uObjectColor
#define uObjectColor2 data[uDataIndex].uObjectColor2
#define uDynLightColor data[uDataIndex].uDynLightColor
#define uAddColor data[uDataIndex].uAddColor
#define uTextureAddColor data[uDataIndex].uTextureAddColor
#define uTextureModulateColor data[uDataIndex].uTextureModulateColor
#define uTextureBlendColor data[uDataIndex].uTextureBlendColor
#define uFogColor data[uDataIndex].uFogColor
#define uDesaturationFactor data[uDataIndex].uDesaturationFactor
#define uInterpolationFactor data[uDataIndex].uInterpolationFactor
#define timer data[uDataIndex].timer
#define useVertexData data[uDataIndex].useVertexData
#define uVertexColor data[uDataIndex].uVertexColor
#define uVertexNormal data[uDataIndex].uVertexNormal
#define uGlowTopPlane data[uDataIndex].uGlowTopPlane
#define uGlowTopColor data[uDataIndex].uGlowTopColor
#define uGlowBottomPlane data[uDataIndex].uGlowBottomPlane
#define uGlowBottomColor data[uDataIndex].uGlowBottomColor
#define uGradientTopPlane data[uDataIndex].uGradientTopPlane
#define uGradientBottomPlane data[uDataIndex].uGradientBottomPlane
#define uSplitTopPlane data[uDataIndex].uSplitTopPlane
#define uSplitBottomPlane data[uDataIndex].uSplitBottomPlane
#define uDetailParms data[uDataIndex].uDetailParms
#define uNpotEmulation data[uDataIndex].uNpotEmulation

#define SUPPORTS_SHADOWMAPS
#define VULKAN_COORDINATE_SYSTEM
#define HAS_UNIFORM_VERTEX_DATA

)" SHADER_NOISE_DEFINES;

FString LoadShaderLump(const char* lumpName, bool anyFile)
{
	int lump = fileSystem.CheckNumForFullName(lumpName, std::max(fileSystem.GetEngineArchive(), 0));
	if (lump == -1 && anyFile)
	{
		lump = fileSystem.CheckNumForFullName(lumpName);
	}
	if (lump == -1)
	{
		I_Error("Unable to load '%s'", lumpName);
	}
	return GetStringFromLump(lump);
}

void AppendTargetDefines(FString& source, const VkShaderTarget& target)
{
	source.AppendFormat("\n#define MAX_STREAM_DATA %d\n", MAX_STREAM_DATA);
	source += Declarations;
	if (!target.ClipDistance)
	{
		source += "#define NO_CLIPDISTANCE_SUPPORT\n";
	}
}

} // namespace

namespace VkShaderSources
{

const char* GetTargetGlslVersion(uint32_t apiVersion)
{
	if (apiVersion == 0x402000)
	{
		return "#version 460\n#extension GL_EXT_ray_query : enable\n";
	}
	return "#version 450 core\n";
}

const char* SharedDeclarations()
{
	return Declarations;
}

FString LoadPrivateShaderLump(const char* lumpName)
{
	return LoadShaderLump(lumpName, false);
}

FString LoadPublicShaderLump(const char* lumpName)
{
	return LoadShaderLump(lumpName, true);
}

FString VertexSource(const VkShaderTarget& target, const char* vertexLump, const char* defines)
{
	FString source = GetTargetGlslVersion(target.ApiVersion);
	source += defines != nullptr ? defines : "";
	AppendTargetDefines(source, target);
	source += "#line 1\n";
	source += LoadPrivateShaderLump(vertexLump);
	source += "\n";
	return source;
}

FString FragmentSource(const VkShaderTarget& target, const char* fragmentLump, const char* materialLump,
	const char* lightLump, const char* defines, bool alphaTest, bool gbufferPass)
{
	FString source = GetTargetGlslVersion(target.ApiVersion);
	if (target.Raytracing)
	{
		source += "\n#define SUPPORTS_RAYTRACING\n";
	}
	source += defines != nullptr ? defines : "";
	source += "\n$placeholder$";
	AppendTargetDefines(source, target);
	if (!alphaTest)
	{
		source += "#define NO_ALPHATEST\n";
	}
	if (gbufferPass)
	{
		source += "#define GBUFFER_PASS\n";
	}
	source += "\n#line 1\n";
	source += LoadPrivateShaderLump(fragmentLump);
	source += "\n";

	FString placeholder = "\n";
	if (materialLump != nullptr && materialLump[0] == '#')
	{
		source += materialLump + 1;
		source += "\n";
	}
	else if (materialLump != nullptr)
	{
		const FString code = LoadPublicShaderLump(materialLump);
		const bool processMaterial = code.IndexOf("ProcessMaterial") >= 0;
		const bool setupMaterial = code.IndexOf("SetupMaterial") >= 0;
		const bool processLight = code.IndexOf("ProcessLight") >= 0;
		if (!processMaterial && !setupMaterial)
		{
			// Written for the older interface: it supplies a texel or a
			// texture-coordinate function, and the defaults build the
			// material around it.
			if (code.IndexOf("GetTexCoord") >= 0)
			{
				source += "\n";
				source += LoadPrivateShaderLump("shaders/glsl/func_defaultmat2.fp");
				source += "\n";
			}
			else
			{
				source += "\n";
				source += LoadPrivateShaderLump("shaders/glsl/func_defaultmat.fp");
				source += "\n";
				if (code.IndexOf("ProcessTexel") < 0)
				{
					source.Substitute("material.Base = ProcessTexel();", "material.Base = Process(vec4(1.0));");
				}
			}
			if (processLight)
			{
				source += "\nvec4 ProcessLight(vec4 color);\n";
				source += "\nvec4 ProcessLight(Material material, vec4 color) { return ProcessLight(color); }\n";
			}
		}
		source += "\n#line 1\n";
		source += RemoveLegacyUserUniforms(code);
		source.Substitute("gl_TexCoord[0]", "vTexCoord");
		if (!processLight)
		{
			source += "\n";
			source += LoadPrivateShaderLump("shaders/glsl/func_defaultlight.fp");
			source += "\n";
		}
		if (processMaterial && !setupMaterial)
		{
			placeholder += "#define LEGACY_USER_SHADER\n";
		}
	}
	source.Substitute("$placeholder$", placeholder);

	if (lightLump != nullptr)
	{
		source += "\n#line 1\n";
		source += LoadPrivateShaderLump(lightLump);
	}
	return source;
}

FString PostProcessSource(const char* lumpName, const FString& prologue)
{
	const int lump = fileSystem.CheckNumForFullName(lumpName);
	if (lump == -1)
	{
		I_FatalError("Unable to load '%s'", lumpName);
	}
	FString source = "#version 450\n";
	source += prologue;
	source += "#line 1\n";
	source += GetStringFromLump(lump);
	return source;
}

FString PostProcessPrologue(const PPShader& shader)
{
	FString prologue;
	if (!shader.Uniforms.empty())
	{
		prologue = BuildUniformBlockDeclaration("Uniforms", shader.Uniforms, -1);
	}
	prologue += shader.Defines;
	return prologue;
}

} // namespace VkShaderSources
