#pragma once
// The order of the editor's add-on list, by name or by the date a file was
// added, either way, kept in the store under "lastFileSortState" as the
// UTF-8 bytes of a JSON text:
// {"sortBy":{"name":{}},"isAscending":true}.

#include <array>
#include <optional>
#include <string>

#include "defaults/user_defaults.h"

enum class FileSortBy
{
	name,
	date,
};

inline constexpr std::array<FileSortBy, 2> AllFileSortBys = {FileSortBy::name, FileSortBy::date};

struct FileSortState
{
	FileSortBy sortBy = FileSortBy::name;
	bool isAscending = true;
	bool operator==(const FileSortState&) const = default;
};

inline constexpr const char* FileSortStateKey = "lastFileSortState";

std::string EncodeFileSortState(const FileSortState& state);
// Both members are needed; "sortBy" must hold exactly one of "name" and
// "date" as an object (other members are not counted). A refusal gives its
// reason: "Invalid number of keys found, expected one." for none or both.
std::optional<FileSortState> DecodeFileSortState(std::string_view json, std::string* error = nullptr);

// The stored state; name ascending when there is none or it does not decode.
FileSortState LoadFileSortState(const UserDefaults& defaults);
void SaveFileSortState(UserDefaults& defaults, const FileSortState& state);
