#pragma once
// Reading a configuration back in a form the assertions can compare.

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "console/config_file.h"
#include "support/tempdir.h"

namespace testsupport
{

using Entries = std::vector<std::pair<std::string, std::string>>;

// Every key and value of the section in file order; empty when it is missing.
inline Entries SectionEntries(FConfigFile& config, const char* section)
{
	Entries entries;
	if (!config.SetSection(section))
	{
		return entries;
	}
	const char* key;
	const char* value;
	while (config.NextInSection(key, value))
	{
		entries.emplace_back(key, value);
	}
	return entries;
}

inline std::vector<std::string> SectionNames(FConfigFile& config)
{
	std::vector<std::string> names;
	for (bool more = config.SetFirstSection(); more; more = config.SetNextSection())
	{
		names.push_back(config.GetCurrentSection());
	}
	return names;
}

inline std::string FileText(const std::filesystem::path& path)
{
	auto bytes = readFile(path);
	return std::string(bytes.begin(), bytes.end());
}

}
