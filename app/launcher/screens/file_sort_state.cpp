#include "launcher/screens/file_sort_state.h"

#include <rapidjson/document.h>

namespace
{

bool Refuse(std::string* error, const char* reason)
{
	if (error)
		*error = reason;
	return false;
}

}

std::string EncodeFileSortState(const FileSortState& state)
{
	std::string json = R"({"sortBy":{")";
	json += state.sortBy == FileSortBy::name ? "name" : "date";
	json += R"(":{}},"isAscending":)";
	json += state.isAscending ? "true" : "false";
	json += "}";
	return json;
}

std::optional<FileSortState> DecodeFileSortState(std::string_view json, std::string* error)
{
	rapidjson::Document document;
	document.Parse(json.data(), json.size());
	if (document.HasParseError() || !document.IsObject())
	{
		Refuse(error, "The data is not a JSON object.");
		return std::nullopt;
	}
	const auto sortBy = document.FindMember("sortBy");
	const auto ascending = document.FindMember("isAscending");
	if (sortBy == document.MemberEnd() || ascending == document.MemberEnd())
	{
		Refuse(error, "A member is missing.");
		return std::nullopt;
	}
	if (!ascending->value.IsBool() || !sortBy->value.IsObject())
	{
		Refuse(error, "A member has the wrong type.");
		return std::nullopt;
	}
	const auto name = sortBy->value.FindMember("name");
	const auto date = sortBy->value.FindMember("date");
	const bool hasName = name != sortBy->value.MemberEnd();
	const bool hasDate = date != sortBy->value.MemberEnd();
	if (hasName == hasDate)
	{
		Refuse(error, "Invalid number of keys found, expected one.");
		return std::nullopt;
	}
	if (!(hasName ? name : date)->value.IsObject())
	{
		Refuse(error, "A member has the wrong type.");
		return std::nullopt;
	}
	return FileSortState{hasName ? FileSortBy::name : FileSortBy::date, ascending->value.GetBool()};
}

FileSortState LoadFileSortState(const UserDefaults& defaults)
{
	const std::optional<PropertyValue::Data> data = defaults.data(FileSortStateKey);
	if (!data)
		return {};
	const std::string_view text(reinterpret_cast<const char*>(data->data()), data->size());
	return DecodeFileSortState(text).value_or(FileSortState{});
}

void SaveFileSortState(UserDefaults& defaults, const FileSortState& state)
{
	const std::string json = EncodeFileSortState(state);
	defaults.set(FileSortStateKey, PropertyValue::Data(json.begin(), json.end()));
}
