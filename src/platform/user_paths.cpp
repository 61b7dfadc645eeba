#include "platform/user_paths.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

#include "utility/cmdlib.h"

namespace
{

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

// Empty when the system names no home for the user.
FString UserHome()
{
	if (const char* home = Environment("HOME")) return WithoutTrailingSlash(home);
	if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr)
	{
		return WithoutTrailingSlash(entry->pw_dir);
	}
	return FString();
}

// An XDG variable counts only when it holds an absolute path.
FString XdgFolder(const char* variable, const char* underHome)
{
	if (const char* value = Environment(variable); value != nullptr && value[0] == '/')
	{
		return WithoutTrailingSlash(value) + "/velmor";
	}
	FString home = UserHome();
	if (home.IsEmpty()) return FString();
	return home + underHome + "/velmor";
}

FString ConfigFolder()
{
	if (const char* root = Environment("VELMOR_HOME")) return WithoutTrailingSlash(root) + "/config";
	return XdgFolder("XDG_CONFIG_HOME", "/.config");
}

FString DataFolder()
{
	if (const char* root = Environment("VELMOR_HOME")) return WithoutTrailingSlash(root) + "/data";
	return XdgFolder("XDG_DATA_HOME", "/.local/share");
}

FString SystemFolder()
{
	if (const char* root = Environment("VELMOR_HOME")) return WithoutTrailingSlash(root) + "/system";
	return "/usr/local/share/velmor";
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

FString M_GetAutoexecPath()
{
	FString folder = ConfigFolder();
	return folder.IsEmpty() ? FString() : folder + "/autoexec.cfg";
}

void M_GetMacSearchDirectories(FString& documents, FString& userSupport, FString& localSupport)
{
	documents = DataFolder();
	userSupport = ConfigFolder();
	localSupport = SystemFolder();
	if (documents.IsEmpty()) documents = "~/.local/share/velmor";
	if (userSupport.IsEmpty()) userSupport = "~/.config/velmor";
}
