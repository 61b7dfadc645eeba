#include "shared/launcher_config.h"

#include <cmath>
#include <functional>

#include "shared/plist/binary_property_list.h"

namespace
{

bool ReadString(const PropertyDictionary& object, const char* key, const std::string& path, std::string& into,
	DecodingError* error)
{
	const PropertyValue* value = object.find(key);
	if (value == nullptr)
		return DecodingError::fail(error, DecodingError::Kind::KeyNotFound, path, std::string("No value for the key \"") + key + "\".");
	if (value->asString() == nullptr)
		return DecodingError::fail(error, DecodingError::Kind::TypeMismatch, path + "." + key, "Expected a string.");
	into = *value->asString();
	return true;
}

}

LauncherConfig LauncherConfig::fromFiles(std::string name, const VelmorFile& base,
	const std::vector<VelmorFile>& addOns, std::optional<Date> lastRanAt)
{
	LauncherConfig config{std::move(name), std::string(base.fileName()), {}, lastRanAt};
	config.argumentsByName.reserve(addOns.size());
	for (const VelmorFile& file : addOns)
		config.argumentsByName.emplace_back(file.fileName());
	return config;
}

VelmorFile LauncherConfig::baseIWADFile(const LauncherPaths& paths) const
{
	return VelmorFile(paths.resolve(baseIWADName));
}

std::vector<VelmorFile> LauncherConfig::argumentFiles(const LauncherPaths& paths) const
{
	std::vector<VelmorFile> files;
	files.reserve(argumentsByName.size());
	for (const std::string& fileName : argumentsByName)
		files.emplace_back(paths.resolve(fileName));
	return files;
}

PropertyValue LauncherConfig::encoded() const
{
	PropertyValue::Array names(argumentsByName.begin(), argumentsByName.end());
	PropertyDictionary object{{"name", name}, {"baseIWADName", baseIWADName}, {"argumentsByName", std::move(names)}};
	if (lastRanAt)
		object.set("lastRanAt", *lastRanAt);
	return object;
}

std::optional<LauncherConfig> LauncherConfig::decode(const PropertyValue& value, DecodingError* error,
	const std::string& codingPath)
{
	const PropertyDictionary* object = value.asDictionary();
	if (object == nullptr)
	{
		DecodingError::fail(error, DecodingError::Kind::TypeMismatch, codingPath, "Expected an object.");
		return std::nullopt;
	}
	LauncherConfig config;
	if (!ReadString(*object, "name", codingPath, config.name, error) ||
		!ReadString(*object, "baseIWADName", codingPath, config.baseIWADName, error))
		return std::nullopt;
	const PropertyValue* names = object->find("argumentsByName");
	if (names == nullptr)
	{
		DecodingError::fail(error, DecodingError::Kind::KeyNotFound, codingPath, "No value for the key \"argumentsByName\".");
		return std::nullopt;
	}
	if (names->asArray() == nullptr)
	{
		DecodingError::fail(error, DecodingError::Kind::TypeMismatch, codingPath + ".argumentsByName", "Expected an array.");
		return std::nullopt;
	}
	for (size_t index = 0; index < names->asArray()->size(); index++)
	{
		const std::string* fileName = (*names->asArray())[index].asString();
		if (fileName == nullptr)
		{
			DecodingError::fail(error, DecodingError::Kind::TypeMismatch,
				codingPath + ".argumentsByName[" + std::to_string(index) + "]", "Expected a string.");
			return std::nullopt;
		}
		config.argumentsByName.push_back(*fileName);
	}
	if (const PropertyValue* ranAt = object->find("lastRanAt"))
	{
		if (ranAt->asDate() == nullptr)
		{
			DecodingError::fail(error, DecodingError::Kind::TypeMismatch, codingPath + ".lastRanAt", "Expected a date.");
			return std::nullopt;
		}
		// A date that is not a number or is infinite was never a launch; kept,
		// it would compare unequal to itself (no delete would find the
		// configuration) and leave the "last run" order without a strict one.
		if (std::isfinite(ranAt->asDate()->secondsSinceReferenceDate))
			config.lastRanAt = *ranAt->asDate();
	}
	return config;
}

size_t std::hash<LauncherConfig>::operator()(const LauncherConfig& config) const
{
	size_t seed = std::hash<std::string>()(config.name);
	const auto mix = [&seed](size_t value) { seed ^= value + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2); };
	mix(std::hash<std::string>()(config.baseIWADName));
	for (const std::string& fileName : config.argumentsByName)
		mix(std::hash<std::string>()(fileName));
	mix(config.lastRanAt ? std::hash<double>()(config.lastRanAt->secondsSinceReferenceDate) : 0);
	return seed;
}

std::optional<PropertyValue::Data> EncodeLauncherConfigs(const std::vector<LauncherConfig>& configs)
{
	PropertyValue::Array list;
	list.reserve(configs.size());
	for (const LauncherConfig& config : configs)
		list.push_back(config.encoded());
	return WriteBinaryPropertyList(list);
}

std::optional<std::vector<LauncherConfig>> DecodeLauncherConfigs(const PropertyValue::Data& bytes, std::string* error)
{
	std::string reason;
	const auto root = ReadBinaryPropertyList(bytes, &reason);
	if (!root)
	{
		if (error != nullptr)
			*error = reason;
		return std::nullopt;
	}
	const PropertyValue::Array* list = root->asArray();
	if (list == nullptr)
	{
		if (error != nullptr)
			*error = "Expected an array of configurations.";
		return std::nullopt;
	}
	std::vector<LauncherConfig> configs;
	configs.reserve(list->size());
	for (size_t index = 0; index < list->size(); index++)
	{
		DecodingError failure;
		auto config = LauncherConfig::decode((*list)[index], &failure, "[" + std::to_string(index) + "]");
		if (!config)
		{
			if (error != nullptr)
				*error = failure.description();
			return std::nullopt;
		}
		configs.push_back(std::move(*config));
	}
	return configs;
}
