#include "foundation/file_manager.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

namespace
{

// Writes all the bytes, across short writes and interruptions.
bool WriteAll(int fd, const char* bytes, size_t count)
{
	while (count > 0)
	{
		const ssize_t written = write(fd, bytes, count);
		if (written < 0)
		{
			if (errno == EINTR)
				continue;
			return false;
		}
		bytes += written;
		count -= size_t(written);
	}
	return true;
}

}

// Opened without blocking, so that a picked pipe is refused rather than
// waited on.
bool CopyItem(const std::string& from, const std::string& to, std::string* error)
{
	const int source = open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
	if (source < 0)
	{
		Describe(error, from, errno);
		return false;
	}
	struct stat info;
	if (fstat(source, &info) != 0)
	{
		Describe(error, from, errno);
		close(source);
		return false;
	}
	if (!S_ISREG(info.st_mode))
	{
		Describe(error, from, S_ISDIR(info.st_mode) ? EISDIR : EINVAL);
		close(source);
		return false;
	}
	const int target = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
	if (target < 0)
	{
		Describe(error, to, errno);
		close(source);
		return false;
	}
	char buffer[1 << 16];
	int failure = 0;
	std::string failedPath = from;
	for (;;)
	{
		const ssize_t count = read(source, buffer, sizeof buffer);
		if (count < 0 && errno == EINTR)
			continue;
		if (count < 0)
		{
			failure = errno;
			break;
		}
		if (count == 0)
			break;
		if (!WriteAll(target, buffer, size_t(count)))
		{
			failure = errno;
			failedPath = to;
			break;
		}
	}
	if (close(target) != 0 && failure == 0)
	{
		failure = errno;
		failedPath = to;
	}
	close(source);
	if (failure == 0)
		return true;
	unlink(to.c_str());
	Describe(error, failedPath, failure);
	return false;
}
