#include "utility/user_paths.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "utility/cmdlib.h"

namespace
{

// Debian's freedoom and the other free base games install here.
constexpr const char* SharedGameFolder = "/usr/share/games/doom";
constexpr const char* LocalGameFolder = "/usr/local/share/games/doom";

const char* Environment(const char* name)
{
	const char* value = getenv(name);
	return value != nullptr && value[0] != 0 ? value : nullptr;
}

FString WithoutTrailingSlash(const char* path)
{
	FString result = path;
	while (result.Len() > 1 && result.Back() == '/') result.Truncate(result.Len() - 1);
	return result;
}

bool HomeIsOverridden()
{
	return Environment("VELMOR_HOME") != nullptr;
}

// Empty when there is no home.
FString UserHome()
{
	if (const char* home = Environment("VELMOR_HOME")) return WithoutTrailingSlash(home);
	if (const char* home = Environment("HOME")) return WithoutTrailingSlash(home);
	return FString();
}

// An XDG base folder: the variable when it holds an absolute path (and the
// home is not overridden), else the folder under the home; empty without.
FString XdgBase(const char* variable, const char* underHome)
{
	if (!HomeIsOverridden())
	{
		if (const char* value = Environment(variable); value != nullptr && value[0] == '/')
		{
			return WithoutTrailingSlash(value);
		}
	}
	FString home = UserHome();
	if (home.IsEmpty()) return FString();
	return home + underHome;
}

FString ConfigFolder()
{
	FString base = XdgBase("XDG_CONFIG_HOME", "/.config");
	return base.IsEmpty() ? base : base + "/velmor";
}

FString DataFolder()
{
	FString base = XdgBase("XDG_DATA_HOME", "/.local/share");
	return base.IsEmpty() ? base : base + "/velmor";
}

FString CacheFolder()
{
	FString base = XdgBase("XDG_CACHE_HOME", "/.cache");
	return base.IsEmpty() ? base : base + "/velmor";
}

FString ProgramFolder()
{
	return progdir.IsEmpty() ? FString(".") : WithoutTrailingSlash(progdir.GetChars());
}

FString DataSubfolder(const char* name, bool create)
{
	FString folder = DataFolder();
	if (folder.IsEmpty()) return folder;
	folder += "/";
	folder += name;
	if (create) CreatePath(folder.GetChars());
	return folder;
}

}

FString M_GetConfigPath(bool)
{
	FString folder = ConfigFolder();
	if (folder.IsNotEmpty())
	{
		CreatePath(folder.GetChars());
		if (DirExists(folder)) return folder + "/velmor.ini";
	}
	return "velmor.ini";
}

FString M_GetDocumentsPath()
{
	return DataSubfolder("", true);
}

FString M_GetAutoexecPath()
{
	FString folder = DataFolder();
	return folder.IsEmpty() ? folder : folder + "/autoexec.cfg";
}

FString M_GetSavegamesPath()
{
	return DataSubfolder("Savegames/", false);
}

FString M_GetDemoPath()
{
	return DataSubfolder("Demos/", false);
}

FString M_GetScreenshotsPath()
{
	FString folder = DataSubfolder("Screenshots/", true);
	return folder.IsEmpty() ? FString("~/") : folder;
}

FString M_GetMacAppSupportPath(bool create)
{
	FString folder = XdgBase("XDG_DATA_HOME", "/.local/share");
	if (create && folder.IsNotEmpty()) CreatePath(folder.GetChars());
	return folder;
}

FString M_GetAppDataPath(bool create)
{
	FString folder = DataFolder();
	if (folder.IsEmpty()) folder = ProgramFolder() + "/velmor";
	if (create) CreatePath(folder.GetChars());
	return folder;
}

FString M_GetCachePath(bool create)
{
	FString folder = CacheFolder();
	if (folder.IsEmpty()) folder = ProgramFolder() + "/velmor/cache";
	if (create) CreatePath(folder.GetChars());
	return folder;
}

void M_GetMacSearchDirectories(FString& documents, FString& userSupport, FString& localSupport)
{
	documents = DataFolder();
	if (documents.IsEmpty()) documents = "~/.local/share/velmor";
	userSupport = SharedGameFolder;
	localSupport = LocalGameFolder;
}

FString M_GetNormalizedPath(const char* path)
{
	if (path == nullptr) return FString();
	struct stat info;
	if (path[0] == 0 || stat(path, &info) == 0) return path;
	// Walk the components, taking for each the first entry of its folder
	// whose name matches ignoring case.
	const FString original = path;
	FString result = original[0] == '/' ? "/" : "";
	const char* cursor = original.GetChars();
	while (*cursor != 0)
	{
		while (*cursor == '/') cursor++;
		const char* end = cursor;
		while (*end != 0 && *end != '/') end++;
		if (end == cursor) break;
		const FString component(cursor, size_t(end - cursor));
		const FString folder = result.IsEmpty() ? FString(".") : result;
		FString found;
		if (DIR* directory = opendir(folder.GetChars()))
		{
			while (dirent* entry = readdir(directory))
			{
				if (strcasecmp(entry->d_name, component.GetChars()) == 0)
				{
					found = entry->d_name;
					break;
				}
			}
			closedir(directory);
		}
		if (found.IsEmpty()) return original;
		if (result.IsNotEmpty() && result.Back() != '/') result += '/';
		result += found;
		cursor = end;
	}
	return result;
}

FString M_UnusableUserFolders()
{
	struct Role
	{
		const char* name;
		FString folder;
	};
	const Role roles[] = {{"configuration", ConfigFolder()}, {"data", DataFolder()}, {"cache", CacheFolder()}};
	FString text;
	for (const Role& role : roles)
	{
		if (role.folder.IsEmpty()) continue;
		int error = CreatePath(role.folder.GetChars());
		if (error == 0 && access(role.folder.GetChars(), W_OK | X_OK) != 0) error = errno;
		if (error != 0)
		{
			text.AppendFormat("Cannot use the %s folder %s: %s\n", role.name, role.folder.GetChars(), strerror(error));
			// M_GetConfigPath falls back on the current folder only when
			// its own folder is missing.
			if (&role == &roles[0] && !DirExists(role.folder))
			{
				char current[PATH_MAX];
				text.AppendFormat("The settings are kept in %s instead\n",
					getcwd(current, sizeof(current)) != nullptr ? current : "the current folder");
			}
		}
	}
	return text;
}

FString ProgramDirectoryFromName(const char* argument0)
{
	if (argument0 == nullptr || strchr(argument0, '/') == nullptr)
		return "./";
	char* resolved = realpath(argument0, nullptr);
	FString path = resolved != nullptr ? resolved : argument0;
	free(resolved);
	const long slash = path.LastIndexOf('/');
	return path.Left(size_t(slash + 1));
}

FString ProgramDirectory(const char* argument0)
{
	// The launcher works in its resources folder before the engine starts:
	// a relative program name read then leads nowhere. The system knows
	// which program runs, whatever the working folder became.
	char program[PATH_MAX];
	const ssize_t length = readlink("/proc/self/exe", program, sizeof(program) - 1);
	if (length <= 0)
		return ProgramDirectoryFromName(argument0);
	program[length] = '\0';
	const char* slash = strrchr(program, '/');
	if (slash == nullptr)
		return ProgramDirectoryFromName(argument0);
	return FString(program, size_t(slash - program + 1));
}
