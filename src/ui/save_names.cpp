#include "ui/save_names.h"

#include <cstring>

#include "console/cvars.h"
#include "utility/user_paths.h"
#include "utility/arguments.h"
#include "utility/cmdlib.h"

CVAR(String, save_dir, "", Archived | GlobalSection)

FString G_GetSavegamesFolder()
{
	FString folder;
	const char* option = Args != nullptr ? Args->CheckValue("-savedir") : nullptr;
	if (option != nullptr)
	{
		folder = option;
	}
	else if (**save_dir != '\0')
	{
		folder = *save_dir;
	}
	else
	{
		folder = M_GetSavegamesPath();
	}
	if (!folder.IsEmpty())
	{
		folder.Substitute("\\", "/");
		if (folder.Back() != '/')
		{
			folder += '/';
		}
		folder = NicePath(folder.GetChars());
		CreatePath(folder.GetChars());
	}
	return folder;
}

FString G_BuildSaveName(const char* name)
{
	FString path = G_GetSavegamesFolder();
	path += name;
	path.Substitute("\\", "/");
	const char* slash = strrchr(path.GetChars(), '/');
	const char* base = slash != nullptr ? slash + 1 : path.GetChars();
	if (strchr(base, '.') == nullptr)
	{
		path += ".qvs";
	}
	// Only the folder is expanded: a name can come from another node, and
	// "~" or "$HOME" in it must stay plain characters of the file name.
	return path;
}
