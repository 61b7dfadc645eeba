#include "utility/replace_file.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// Names of temporary files: two writers (threads or processes) must not
// pick the same one, and O_EXCL settles the rare collision.
unsigned NextTemporaryBits()
{
	static std::atomic<uint64_t> state{uint64_t(getpid()) * 0x9E3779B97F4A7C15ull ^
		uint64_t(std::chrono::steady_clock::now().time_since_epoch().count())};
	uint64_t z = state.fetch_add(0x9E3779B97F4A7C15ull) + 0x9E3779B97F4A7C15ull;
	z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
	z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
	return unsigned(z ^ (z >> 31));
}

}

bool M_ReplaceFileContents(const char* path, const void* data, size_t size, const FileReplacement& how)
{
	std::string target = path;
	struct stat info;
	if (lstat(path, &info) == 0 && S_ISLNK(info.st_mode))
	{
		char* resolved = realpath(path, nullptr);
		if (resolved != nullptr)
		{
			target = resolved;
			free(resolved);
		}
	}
	const bool hadTarget = stat(target.c_str(), &info) == 0;

	std::string temporary;
	int fd = -1;
	for (int attempt = 0; attempt < 16 && fd < 0; attempt++)
	{
		char suffix[32];
		snprintf(suffix, sizeof suffix, ".%08x.tmp", NextTemporaryBits());
		temporary = target + suffix;
		fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, how.mode & 07777);
		if (fd < 0 && errno != EEXIST)
			return false;
	}
	if (fd < 0)
		return false;

	auto fail = [&]() {
		const int error = errno;
		if (fd >= 0)
			close(fd);
		unlink(temporary.c_str());
		errno = error;
		return false;
	};

	if (how.keepExistingMode)
	{
		if (hadTarget && fchmod(fd, info.st_mode & 07777) != 0)
			return fail();
	}
	else if (fchmod(fd, how.mode & 07777) != 0)
		return fail();
	const auto* bytes = static_cast<const uint8_t*>(data);
	size_t written = 0;
	while (written < size)
	{
		const ssize_t result = write(fd, bytes + written, size - written);
		if (result < 0)
		{
			if (errno == EINTR)
				continue;
			return fail();
		}
		written += size_t(result);
	}
	if (how.durable && fsync(fd) != 0)
		return fail();
	const int closing = close(fd);
	fd = -1;
	if (closing != 0)
		return fail();
	if (rename(temporary.c_str(), target.c_str()) != 0)
		return fail();

	if (how.durable)
	{
		// The rename itself is durable only once the folder is synced.
		const size_t slash = target.rfind('/');
		const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
		const int folderFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
		if (folderFd >= 0)
		{
			fsync(folderFd);
			close(folderFd);
		}
	}
	return true;
}
