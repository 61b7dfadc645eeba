#include "foundation/file_manager.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include "utility/replace_file.h"

namespace
{

void Describe(std::string* error, const std::string& path, int code)
{
	if (error != nullptr)
		*error = path + ": " + std::strerror(code);
}

Date FromTimestamp(const statx_timestamp& stamp)
{
	return Date::fromUnixTime(double(stamp.tv_sec) + double(stamp.tv_nsec) / 1e9);
}

}

std::optional<std::vector<std::string>> ContentsOfDirectory(const std::string& path, std::string* error)
{
	DIR* folder = opendir(path.c_str());
	if (folder == nullptr)
	{
		Describe(error, path, errno);
		return std::nullopt;
	}
	std::vector<std::string> names;
	errno = 0;
	while (const dirent* entry = readdir(folder))
	{
		if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
			names.emplace_back(entry->d_name);
		errno = 0;
	}
	const int failure = errno;
	closedir(folder);
	if (failure != 0)
	{
		Describe(error, path, failure);
		return std::nullopt;
	}
	// std::string compares as unsigned bytes.
	std::sort(names.begin(), names.end());
	return names;
}

std::optional<Date> AddedToDirectoryDate(const std::string& path)
{
	struct statx info;
	if (statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME | STATX_MTIME, &info) != 0)
		return std::nullopt;
	if ((info.stx_mask & STATX_BTIME) != 0)
		return FromTimestamp(info.stx_btime);
	if ((info.stx_mask & STATX_MTIME) != 0)
		return FromTimestamp(info.stx_mtime);
	return std::nullopt;
}

bool WriteFileAtomically(const std::string& path, std::span<const uint8_t> bytes, std::string* error)
{
	if (M_ReplaceFileContents(path.c_str(), bytes.data(), bytes.size(), {0666, true, true}))
		return true;
	Describe(error, path, errno);
	return false;
}
