#include "ui/savegame/save_names.h"

#include <cstring>

#include "console/cvars.h"
#include "utility/user_paths.h"
#include "utility/arguments.h"
#include "utility/cmdlib.h"

CVAR(String, save_dir, "", Archived | GlobalSection)

FString SavegameSubfolder;

void SetSavegameSubfolder(const FString& name)
{
	// The name comes from the game's data: it may name one plain folder,
	// never a way out of the savegame folder or something the path
	// expansion would rewrite.
	const bool plain = name.IndexOfAny("/\\$~:") < 0 && name.IndexOf("..") < 0;
	SavegameSubfolder = plain ? name : FString();
}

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
	}
	// A folder named on the command line is the user's own choice for this
	// run; the base game's subfolder only keeps the default folders apart.
	if (option == nullptr && SavegameSubfolder.IsNotEmpty())
	{
		folder += SavegameSubfolder;
		folder += '/';
	}
	if (!folder.IsEmpty())
	{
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
