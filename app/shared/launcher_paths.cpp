#include "shared/launcher_paths.h"

#include <sys/stat.h>

#include "shared/file_placement.h"

bool IsPlainFileName(std::string_view name)
{
	return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
		name.find('\0') == std::string_view::npos;
}

std::string LauncherPaths::resolve(std::string_view name) const
{
	std::string inFolder = inDocuments(name);
	if (!IsPlainFileName(name))
		return inFolder;
	struct stat info;
	if (stat(inFolder.c_str(), &info) == 0)
		return inFolder;
	if (PlaceBundleEntry(name).placed())
	{
		const std::string inBundle = bundle + "/" + std::string(name);
		if (stat(inBundle.c_str(), &info) == 0 && S_ISREG(info.st_mode))
			return std::string(name);
	}
	if (PlaceSearchFolderEntry(name).baseGame)
	{
		for (const std::string& folder : searchFolders)
		{
			const std::string inSearch = folder + "/" + std::string(name);
			if (stat(inSearch.c_str(), &info) == 0 && S_ISREG(info.st_mode))
				return inSearch;
		}
	}
	return inFolder;
}

const std::string* LauncherPaths::searchFolderOf(std::string_view path) const
{
	for (const std::string& folder : searchFolders)
	{
		if (path.size() > folder.size() && path.starts_with(folder) && path[folder.size()] == '/' &&
			IsPlainFileName(path.substr(folder.size() + 1)))
			return &folder;
	}
	return nullptr;
}
