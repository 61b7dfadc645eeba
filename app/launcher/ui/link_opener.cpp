#include "launcher/ui/link_opener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <vector>

#include "shared/colored_text.h"
#include "shared/diagnostics.h"

extern char** environ;

namespace
{

struct Opener
{
	pid_t child;
	FolderNotOpened notOpened;
};

std::mutex& OpenersLock()
{
	static std::mutex lock;
	return lock;
}

std::vector<Opener>& Openers()
{
	static std::vector<Opener> openers;
	return openers;
}

// The reason it could not be started; empty once it runs.
std::string StartOpener(const std::string& target, FolderNotOpened notOpened = {})
{
	std::string program = "xdg-open";
	std::string argument = target;
	char* arguments[] = {program.data(), argument.data(), nullptr};
	pid_t child = 0;
	if (const int failure = posix_spawnp(&child, program.c_str(), nullptr, nullptr, arguments, environ); failure != 0)
		return failure == ENOENT ? "xdg-open is not installed"
								 : "xdg-open cannot be started (" + std::string(std::strerror(failure)) + ")";
	std::lock_guard<std::mutex> guard(OpenersLock());
	Openers().push_back({child, std::move(notOpened)});
	return {};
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
	if (const std::string failure = StartOpener(std::string(target)); !failure.empty())
	{
		LauncherLog("Link not opened: " + failure + ": " + std::string(target));
		return false;
	}
	return true;
}

bool OpenFolder(const std::string& path, FolderNotOpened notOpened)
{
	// An absolute path never reads as one of the opener's options.
	std::error_code failure;
	if (path.empty() || path.front() != '/' || !std::filesystem::is_directory(path, failure))
	{
		LauncherLog("Folder not opened: not a folder: " + path);
		if (notOpened)
			notOpened("it is not a folder");
		return false;
	}
	if (const std::string reason = StartOpener(path, notOpened); !reason.empty())
	{
		LauncherLog("Folder not opened: " + reason + ": " + path);
		if (notOpened)
			notOpened(reason);
		return false;
	}
	return true;
}

void ReapLinkOpeners()
{
	std::vector<std::pair<FolderNotOpened, std::string>> failed;
	{
		std::lock_guard<std::mutex> guard(OpenersLock());
		std::vector<Opener>& openers = Openers();
		for (size_t index = 0; index < openers.size();)
		{
			int status = 0;
			const pid_t ended = waitpid(openers[index].child, &status, WNOHANG);
			if (ended == 0)
			{
				index++;
				continue;
			}
			// xdg-open says why on its own error output, which the player
			// does not see.
			if (ended > 0 && openers[index].notOpened && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
			{
				const std::string reason = WIFEXITED(status)
					? "xdg-open could not open it (status " + std::to_string(WEXITSTATUS(status)) + ")"
					: "xdg-open ended before it opened it";
				LauncherLog("Folder not opened: " + reason);
				failed.emplace_back(std::move(openers[index].notOpened), reason);
			}
			openers.erase(openers.begin() + ptrdiff_t(index));
		}
	}
	// Outside the lock: a listener may open another folder.
	for (auto& [notOpened, reason] : failed)
		notOpened(reason);
}
