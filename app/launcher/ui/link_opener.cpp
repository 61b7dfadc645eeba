#include "launcher/ui/link_opener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <mutex>
#include <vector>

#include "shared/colored_text.h"
#include "shared/diagnostics.h"

extern char** environ;

namespace
{

std::mutex& OpenersLock()
{
	static std::mutex lock;
	return lock;
}

std::vector<pid_t>& Openers()
{
	static std::vector<pid_t> openers;
	return openers;
}

bool StartOpener(const std::string& target)
{
	std::string program = "xdg-open";
	std::string argument = target;
	char* arguments[] = {program.data(), argument.data(), nullptr};
	pid_t child = 0;
	if (posix_spawnp(&child, program.c_str(), nullptr, nullptr, arguments, environ) != 0)
		return false;
	std::lock_guard<std::mutex> guard(OpenersLock());
	Openers().push_back(child);
	return true;
}

}

bool OpenLink(std::string_view target)
{
	// The mark-up keeps only http and https links, but a link reaches here
	// from texts of every origin: the same test stands at the door.
	if (!IsOpenableLinkTarget(target))
	{
		LauncherLog("Link not opened: not an http or https address: " + std::string(target));
		return false;
	}
	if (!StartOpener(std::string(target)))
	{
		LauncherLog("Link not opened: cannot start xdg-open for " + std::string(target));
		return false;
	}
	return true;
}

bool OpenFolder(const std::string& path)
{
	// An absolute path never reads as one of the opener's options.
	std::error_code failure;
	if (path.empty() || path.front() != '/' || !std::filesystem::is_directory(path, failure))
	{
		LauncherLog("Folder not opened: not a folder: " + path);
		return false;
	}
	if (!StartOpener(path))
	{
		LauncherLog("Folder not opened: cannot start xdg-open for " + path);
		return false;
	}
	return true;
}

void ReapLinkOpeners()
{
	std::lock_guard<std::mutex> guard(OpenersLock());
	std::vector<pid_t>& openers = Openers();
	for (size_t index = 0; index < openers.size();)
	{
		int status = 0;
		if (waitpid(openers[index], &status, WNOHANG) != 0)
			openers.erase(openers.begin() + ptrdiff_t(index));
		else
			index++;
	}
}
