#pragma once
// The GLSL text of the Vulkan backend's programs: the scene's material and
// effect programs (version prologue, defines, the shared declarations that
// fix descriptor sets and push constants, then the engine archive's lumps)
// and the post-processing modules (prologue with the push-constant
// "Uniforms" block, then the lump). The text is what the shader compiler
// gets; it follows the same lumps as the OpenGL backend's, so one set of
// sources serves both.

#include <cstdint>

#include "utility/fstring.h"

class PPShader;

// The elements of the stream buffer's array that one draw may index.
constexpr int MAX_STREAM_DATA = 170;

// What of the device the text depends on.
struct VkShaderTarget
{
	// The instance's API version; 1.2.0 exactly selects version 460 with
	// ray queries.
	uint32_t ApiVersion = 0x401000;
	bool ClipDistance = true;
	bool Raytracing = false;
};

namespace VkShaderSources
{

// "#version 460\n#extension GL_EXT_ray_query : enable\n" on API 1.2.0,
// "#version 450 core\n" on any other.
const char* GetTargetGlslVersion(uint32_t apiVersion);

// The declarations every material and effect program of both stages gets.
const char* SharedDeclarations();

// A lump of the engine's own archive; "Unable to load '%s'" when missing.
FString LoadPrivateShaderLump(const char* lumpName);
// A lump of the engine's archive, else of any loaded file.
FString LoadPublicShaderLump(const char* lumpName);

FString VertexSource(const VkShaderTarget& target, const char* vertexLump, const char* defines);

// A material argument beginning with "#" is shader text itself; any other
// is a lump, patched when written for the older user-shader interface.
FString FragmentSource(const VkShaderTarget& target, const char* fragmentLump, const char* materialLump,
	const char* lightLump, const char* defines, bool alphaTest, bool gbufferPass);

// A post-processing module: "#version 450\n", the prologue, "#line 1\n" and
// the lump from any file; a missing lump is fatal.
FString PostProcessSource(const char* lumpName, const FString& prologue);
// The fragment module's prologue: the push-constant block of the shader's
// uniforms (none without uniforms), then its defines.
FString PostProcessPrologue(const PPShader& shader);

} // namespace VkShaderSources
