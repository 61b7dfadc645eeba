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
	if (!IsPlainFileName(name) || !PlaceBundleEntry(name).placed())
		return inFolder;
	struct stat info;
	if (stat(inFolder.c_str(), &info) == 0)
		return inFolder;
	const std::string inBundle = bundle + "/" + std::string(name);
	if (stat(inBundle.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
		return inFolder;
	return std::string(name);
}
