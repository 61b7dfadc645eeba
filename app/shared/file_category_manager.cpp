#include "shared/file_category_manager.h"

#include <algorithm>

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "shared/diagnostics.h"
#include "shared/utf8_check.h"

namespace
{

using Json = rapidjson::Value;

std::string_view Text(const Json& value)
{
	return {value.GetString(), value.GetStringLength()};
}

// A category object: one of our keys with an empty object, or "unknown"
// with the name under "_0"; any other key is kept by name. Of several keys
// the first in the text counts, so a load is the same on every run.
std::optional<FileCategory> DecodeCategory(const Json& value, const std::string& path, DecodingError* error)
{
	if (!value.IsObject())
	{
		DecodingError::fail(error, DecodingError::Kind::TypeMismatch, path, "Expected an object of objects of strings.");
		return std::nullopt;
	}
	for (auto member = value.MemberBegin(); member != value.MemberEnd(); ++member)
	{
		if (!member->value.IsObject())
		{
			DecodingError::fail(error, DecodingError::Kind::TypeMismatch, path + "." + std::string(Text(member->name)),
				"Expected an object of strings.");
			return std::nullopt;
		}
		for (auto inner = member->value.MemberBegin(); inner != member->value.MemberEnd(); ++inner)
		{
			if (!inner->value.IsString())
			{
				DecodingError::fail(error, DecodingError::Kind::TypeMismatch,
					path + "." + std::string(Text(member->name)) + "." + std::string(Text(inner->name)),
					"Expected a string.");
				return std::nullopt;
			}
		}
	}
	if (value.MemberCount() == 0)
	{
		DecodingError::fail(error, DecodingError::Kind::DataCorrupted, path, "Dictionary is empty.");
		return std::nullopt;
	}
	const auto& first = *value.MemberBegin();
	const std::string_view key = Text(first.name);
	for (const FileCategory& listed : FileCategory::allCases())
	{
		if (listed.codingKey() == key)
			return listed;
	}
	if (key == FileCategory(FileCategory::unknown).codingKey())
	{
		const auto name = first.value.FindMember("_0");
		if (name == first.value.MemberEnd())
		{
			DecodingError::fail(error, DecodingError::Kind::KeyNotFound, path + ".unknown", "No value for the key \"_0\".");
			return std::nullopt;
		}
		return FileCategory::unknownNamed(std::string(Text(name->value)));
	}
	LauncherLog("Unknown category: " + std::string(key));
	LauncherLog("Files for unknown category:");
	return FileCategory::unknownNamed(std::string(key));
}

std::optional<std::vector<VelmorFile>> DecodeFiles(const Json& value, const std::string& path, DecodingError* error)
{
	if (!value.IsArray())
	{
		DecodingError::fail(error, DecodingError::Kind::TypeMismatch, path, "Expected an array of files.");
		return std::nullopt;
	}
	std::vector<VelmorFile> files;
	files.reserve(value.Size());
	for (rapidjson::SizeType index = 0; index < value.Size(); index++)
	{
		const std::string at = path + "[" + std::to_string(index) + "]";
		const Json& file = value[index];
		if (!file.IsObject())
		{
			DecodingError::fail(error, DecodingError::Kind::TypeMismatch, at, "Expected an object.");
			return std::nullopt;
		}
		const auto fullPath = file.FindMember("fullPath");
		if (fullPath == file.MemberEnd())
		{
			DecodingError::fail(error, DecodingError::Kind::KeyNotFound, at, "No value for the key \"fullPath\".");
			return std::nullopt;
		}
		if (!fullPath->value.IsString())
		{
			DecodingError::fail(error, DecodingError::Kind::TypeMismatch, at + ".fullPath", "Expected a string.");
			return std::nullopt;
		}
		files.push_back(VelmorFile::decoded(std::string(Text(fullPath->value))));
	}
	return files;
}

}

const std::vector<VelmorFile>* CategoryMap::find(const FileCategory& category) const
{
	for (const Entry& entry : entries)
	{
		if (entry.first == category)
			return &entry.second;
	}
	return nullptr;
}

std::vector<VelmorFile>& CategoryMap::operator[](const FileCategory& category)
{
	for (Entry& entry : entries)
	{
		if (entry.first == category)
			return entry.second;
	}
	return entries.emplace_back(category, std::vector<VelmorFile>()).second;
}

bool CategoryMap::operator==(const CategoryMap& other) const
{
	if (size() != other.size())
		return false;
	for (const Entry& entry : entries)
	{
		const std::vector<VelmorFile>* files = other.find(entry.first);
		if (files == nullptr || files->size() != entry.second.size())
			return false;
		// Files are equal by name; a map compares the paths it stores.
		for (size_t index = 0; index < files->size(); index++)
		{
			if ((*files)[index].fullPath() != entry.second[index].fullPath())
				return false;
		}
	}
	return true;
}

std::optional<std::string> EncodeCategoryMap(const CategoryMap& map, std::string* error)
{
	rapidjson::StringBuffer buffer;
	rapidjson::Writer<rapidjson::StringBuffer, rapidjson::UTF8<>, rapidjson::UTF8<>, rapidjson::CrtAllocator,
		rapidjson::kWriteValidateEncodingFlag>
		writer(buffer);
	const auto string = [&writer](std::string_view text) {
		return writer.String(text.data(), rapidjson::SizeType(text.size()));
	};
	bool written = writer.StartArray();
	for (const auto& [category, files] : map)
	{
		written = written && writer.StartObject() && string(category.codingKey()) && writer.StartObject();
		if (category.caseOf() == FileCategory::unknown)
			written = written && string("_0") && string(category.unknownName());
		written = written && writer.EndObject() && writer.EndObject() && writer.StartArray();
		for (const VelmorFile& file : files)
			written = written && writer.StartObject() && string("fullPath") && string(file.fullPath()) && writer.EndObject();
		written = written && writer.EndArray();
	}
	written = written && writer.EndArray();
	if (!written)
	{
		if (error != nullptr)
			*error = "a category name or file path is not valid UTF-8";
		return std::nullopt;
	}
	return std::string(buffer.GetString(), buffer.GetSize());
}

std::optional<CategoryMap> DecodeCategoryMap(std::string_view json, DecodingError* error)
{
	rapidjson::Document document;
	document.Parse<rapidjson::kParseValidateEncodingFlag>(json.data(), json.size());
	if (document.HasParseError())
	{
		DecodingError::fail(error, DecodingError::Kind::DataCorrupted, "",
			std::string("The data is not valid JSON: ") + rapidjson::GetParseError_En(document.GetParseError()) +
				" (offset " + std::to_string(document.GetErrorOffset()) + ").");
		return std::nullopt;
	}
	if (!document.IsArray())
	{
		DecodingError::fail(error, DecodingError::Kind::TypeMismatch, "", "Expected an array of categories and their files.");
		return std::nullopt;
	}
	if (document.Size() % 2 != 0)
	{
		DecodingError::fail(error, DecodingError::Kind::DataCorrupted, "",
			"Expected collection of key-value pairs; encountered odd-length array instead.");
		return std::nullopt;
	}
	CategoryMap map;
	for (rapidjson::SizeType index = 0; index < document.Size(); index += 2)
	{
		auto category = DecodeCategory(document[index], "[" + std::to_string(index) + "]", error);
		if (!category)
			return std::nullopt;
		auto files = DecodeFiles(document[index + 1], "[" + std::to_string(index + 1) + "]", error);
		if (!files)
			return std::nullopt;
		// A category stored twice: the later list holds.
		map[*category] = std::move(*files);
	}
	return map;
}

FileCategoryManager::FileCategoryManager(UserDefaults& defaults, RunLoop& loop)
	: defaults(defaults), loop(loop), self(std::make_shared<FileCategoryManager*>(this))
{
	loadCategoryMap();
}

FileCategoryManager::~FileCategoryManager() = default;

void FileCategoryManager::loadCategoryMap()
{
	const auto stored = defaults.data(userDefaultsKey);
	if (!stored)
		return;
	const std::string_view text(reinterpret_cast<const char*>(stored->data()), stored->size());
	if (IsValidUtf8(text))
		LauncherLog("Saved JSON Data: " + std::string(text));
	DecodingError error;
	auto decoded = DecodeCategoryMap(text, &error);
	if (!decoded)
	{
		LauncherLog("Could not decode category map from user defaults: " + error.description());
		undecodableValue = *stored;
		return;
	}
	undecodableValue.reset();
	map.set(std::move(*decoded));
}

void FileCategoryManager::keepUndecodableValue()
{
	if (!undecodableValue)
		return;
	// append, not +: GCC 12 at -O2 takes +'s copy of a temporary string for
	// a write past its end (-Warray-bounds).
	if (defaults.set(corruptValueKey, std::move(*undecodableValue)))
		LauncherLog(std::string("Kept the category map that could not be decoded under ").append(corruptValueKey));
	undecodableValue.reset();
}

void FileCategoryManager::saveCategoryMap()
{
	std::string error;
	const auto json = EncodeCategoryMap(map.get(), &error);
	if (!json)
	{
		LauncherLog("Failed to save category map: " + error);
		return;
	}
	keepUndecodableValue();
	defaults.set(userDefaultsKey, PropertyValue::Data(json->begin(), json->end()));
}

void FileCategoryManager::assignCategory(const VelmorFile& file, const FileCategory& category,
	std::vector<VelmorFile>& files)
{
	if (category == FileCategory::all)
		return;
	// The caller's file may be an element of a list changed below.
	const VelmorFile moved = file;
	map.modify([&](CategoryMap& categories) {
		categories[category];
		for (auto& [listed, members] : categories)
		{
			const auto found = std::find(members.begin(), members.end(), moved);
			if (found != members.end())
				members.erase(found);
		}
		categories[category].push_back(moved);
	});
	const auto element = std::find(files.begin(), files.end(), moved);
	if (element != files.end())
		element->category = category;

	if (savePending)
		return;
	savePending = true;
	std::weak_ptr<FileCategoryManager*> owner = self;
	loop.post([owner]() {
		if (const auto manager = owner.lock())
		{
			(*manager)->savePending = false;
			(*manager)->saveCategoryMap();
		}
	});
}

void FileCategoryManager::resetCategoryMap()
{
	map.set(CategoryMap());
	keepUndecodableValue();
	defaults.remove(userDefaultsKey);
}
