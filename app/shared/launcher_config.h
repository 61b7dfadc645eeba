#pragma once
// A saved launch configuration: a name, the base game and the add-ons by file
// name (never by folder), and when it was last launched. The names are turned
// back into files against the current folders each time the configuration
// is used.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "defaults/property_value.h"
#include "shared/decoding_error.h"
#include "shared/launcher_paths.h"
#include "shared/velmor_file.h"

struct LauncherConfig
{
	std::string name;
	std::string baseIWADName;
	// In load order.
	std::vector<std::string> argumentsByName;
	std::optional<Date> lastRanAt;

	// The base game's and the add-ons' file names.
	static LauncherConfig fromFiles(std::string name, const VelmorFile& base, const std::vector<VelmorFile>& addOns,
		std::optional<Date> lastRanAt);

	const std::string& id() const { return name; }

	// The stored names as files (LauncherPaths::resolve); they need not
	// exist.
	VelmorFile baseIWADFile(const LauncherPaths& paths) const;
	std::vector<VelmorFile> argumentFiles(const LauncherPaths& paths) const;

	// "name", "baseIWADName", "argumentsByName" and, when present,
	// "lastRanAt" as a date; a stored date that is not a finite number
	// reads as never run.
	PropertyValue encoded() const;
	static std::optional<LauncherConfig> decode(const PropertyValue& value, DecodingError* error = nullptr,
		const std::string& codingPath = {});

	bool operator==(const LauncherConfig&) const = default;
};

template <>
struct std::hash<LauncherConfig>
{
	size_t operator()(const LauncherConfig& config) const;
};

// The saved configurations' stored form: one binary property list holding an
// array of configurations.
std::optional<PropertyValue::Data> EncodeLauncherConfigs(const std::vector<LauncherConfig>& configs);
std::optional<std::vector<LauncherConfig>> DecodeLauncherConfigs(const PropertyValue::Data& bytes,
	std::string* error = nullptr);
