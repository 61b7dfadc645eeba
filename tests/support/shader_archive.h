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

} // namespace testsupport
