#pragma once
// One game file: in the Documents folder by its absolute path, in the
// application bundle by its bare name. A file is identified by its file name
// alone, so the same name in two folders is the same file for the launcher,
// and a file keeps its identity when its category or date changes.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "defaults/property_value.h"
#include "shared/file_category.h"

class VelmorFile
{
public:
	// Asks the file system when the file was added to its folder; a file
	// that cannot be examined keeps the epoch. Category Add-Ons.
	explicit VelmorFile(std::string fullPath);
	// As read back from a stored form: Add-Ons and the epoch, without asking
	// the file system.
	static VelmorFile decoded(std::string fullPath);

	const std::string& fullPath() const { return path; }
	// The text after the last "/", trailing slashes ignored.
	std::string_view fileName() const { return std::string_view(path).substr(nameStart, nameSize); }
	std::string_view id() const { return fileName(); }
	// The title of a known base-game file, else the file name as it is.
	std::string displayName() const;

	std::optional<FileCategory> category = FileCategory::addOns;
	// 1970-01-01 00:00:00 UTC when unknown.
	Date fileAddedDate = Date::fromUnixTime(0);

	bool operator==(const VelmorFile& other) const { return fileName() == other.fileName(); }

private:
	struct Decoded
	{
	};
	VelmorFile(std::string fullPath, Decoded);

	std::string path;
	// Where fileName lies in the path, found once: files are compared by it
	// in every list operation.
	size_t nameStart = 0;
	size_t nameSize = 0;
};

template <>
struct std::hash<VelmorFile>
{
	size_t operator()(const VelmorFile& file) const { return std::hash<std::string_view>()(file.fileName()); }
};

// The last path component by the device's rule: "/a/b.wad" and "/a/b.wad/"
// give "b.wad", "/" gives "/", "" gives "".
std::string_view LastPathComponent(std::string_view path);
// What follows the last "." of the last path component; "" without one.
std::string_view PathExtension(std::string_view path);
