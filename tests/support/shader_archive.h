#pragma once
// A ZIP of the engine's shader sources (data/velmor/shaders) as the
// backends find them in the engine archive, under "shaders/", with members
// left out, replaced or added by the test.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/fixtures.h"

namespace testsupport
{

// Member name (under shaders/) to its text; no text leaves the member out.
using ShaderChanges = std::map<std::string, std::optional<std::string>>;

inline std::string ReadText(const std::filesystem::path& path)
{
	std::ifstream file(path, std::ios::binary);
	std::stringstream text;
	text << file.rdbuf();
	return text.str();
}

inline std::vector<uint8_t> ShaderArchive(const std::filesystem::path& root, const ShaderChanges& changes)
{
	std::map<std::string, std::string> members;
	for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
	{
		if (!entry.is_regular_file()) continue;
		members["shaders/" + std::filesystem::relative(entry.path(), root).generic_string()] = ReadText(entry.path());
	}
	for (const auto& [name, text] : changes)
	{
		if (text) members["shaders/" + name] = *text;
		else members.erase("shaders/" + name);
	}
	ZipBuilder zip;
	for (const auto& [name, text] : members) zip.member(name, text);
	return zip.build();
}

// User shaders of every kind the material patching knows: a texel function
// with a uniform of its own, a Process function only, texture coordinates
// only, a material function of the legacy interface, the current interface
// with its own light, and a light function of the old kind.
inline ShaderChanges UserShaderLumps()
{
	return {
		{"user/texel.fp", "uniform float timer;\nvec4 ProcessTexel() { return texture(tex, gl_TexCoord[0].st) * (1.0 + 0.0 * timer); }\n"},
		{"user/process.fp", "vec4 Process(vec4 color) { return getTexel(gl_TexCoord[0].st) * color; }\n"},
		{"user/coords.fp", "vec2 GetTexCoord() { return vTexCoord.st * 2.0; }\n"},
		{"user/legacymaterial.fp",
			"Material ProcessMaterial() { Material m; m.Base = getTexel(vTexCoord.st); m.Bright = vec4(0.0); m.Glow = vec4(0.0);\n"
			"m.Normal = vec3(0.0, 0.0, 1.0); m.Specular = vec3(0.0); m.Glossiness = 0.0; m.SpecularLevel = 0.0; m.Metallic = 0.0;\n"
			"m.Roughness = 0.0; m.AO = 0.0; return m; }\n"},
		{"user/modern.fp", "void SetupMaterial(inout Material material) { material.Base = getTexel(vTexCoord.st); }\n"
			"vec4 ProcessLight(Material material, vec4 color) { return color * 0.5; }\n"},
		{"user/oldlight.fp", "vec4 ProcessTexel() { return getTexel(vTexCoord.st); }\nvec4 ProcessLight(vec4 color) { return color; }\n"},
	};
}

} // namespace testsupport
