#pragma once
// The categories the add-on files are sorted into, with the names and
// colours under which they are shown and the order in which they are
// listed. A category whose stored key is none of ours is kept by that key,
// as an unknown category.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// sRGB components from 0 to 1.
struct CategoryColor
{
	double red;
	double green;
	double blue;
	double opacity = 1;

	bool operator==(const CategoryColor&) const = default;
};

class FileCategory
{
public:
	// In declaration order; unknown carries a name.
	enum Case : uint8_t
	{
		unknown,
		all,
		addOns,
		totalConversions,
		gameplay,
		maps,
		monsters,
		weapons,
		graphics,
		ui,
		music,
		companions,
	};

	// A plain case; unknown is made by unknownNamed.
	FileCategory(Case plainCase);
	static FileCategory unknownNamed(std::string name);

	Case caseOf() const { return which; }
	// The name of an unknown category; empty for the plain cases.
	const std::string& unknownName() const { return name; }
	// The key of the stored form: "all", "addOns", ..., "unknown".
	std::string_view codingKey() const;
	std::string displayName() const;
	CategoryColor color() const;

	// The listing order: all to companions; unknown is never listed.
	static const std::array<FileCategory, 11>& allCases();

	// Equal display names: two unknown categories are equal when their
	// names are, and an unknown one never equals a plain case.
	bool operator==(const FileCategory& other) const { return which == other.which && name == other.name; }
	size_t hash() const;

private:
	FileCategory(Case which, std::string name) : which(which), name(std::move(name)) {}

	Case which;
	std::string name;
};

template <>
struct std::hash<FileCategory>
{
	size_t operator()(const FileCategory& category) const { return category.hash(); }
};
