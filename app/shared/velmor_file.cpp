#include "shared/velmor_file.h"

#include "foundation/file_manager.h"
#include "shared/known_iwad.h"
#include "shared/lowercase.h"

std::string_view LastPathComponent(std::string_view path)
{
	size_t end = path.size();
	while (end > 1 && path[end - 1] == '/')
		end--;
	path = path.substr(0, end);
	if (path == "/")
		return path;
	const size_t slash = path.rfind('/');
	return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string_view PathExtension(std::string_view path)
{
	const std::string_view name = LastPathComponent(path);
	const size_t dot = name.rfind('.');
	// A leading dot names a hidden file, not an extension.
	if (dot == std::string_view::npos || dot == 0)
		return {};
	return name.substr(dot + 1);
}

VelmorFile::VelmorFile(std::string fullPath, Decoded) : path(std::move(fullPath))
{
	const std::string_view name = LastPathComponent(path);
	nameStart = size_t(name.data() - path.data());
	nameSize = name.size();
}

VelmorFile::VelmorFile(std::string fullPath) : VelmorFile(std::move(fullPath), Decoded{})
{
	if (const auto added = AddedToDirectoryDate(path))
		fileAddedDate = *added;
}

VelmorFile VelmorFile::decoded(std::string fullPath)
{
	return VelmorFile(std::move(fullPath), Decoded{});
}

std::string VelmorFile::displayName() const
{
	const std::string_view name = fileName();
	if (const auto known = KnownIWADNamed(Lowercased(name)))
		return std::string(Title(*known));
	return std::string(name);
}
