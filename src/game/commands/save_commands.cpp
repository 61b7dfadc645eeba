// Saving and loading by file name from the console. Both commands are unsafe
// ones, so text of untrusted origin (KEYCONF, a map's scripts) cannot run
// them, and the name typed stays inside the savegame folder.

#include "console/dispatch.h"
#include "game/savegame/savegame.h"
#include "ui/savegame/save_names.h"
#include "utility/fstring.h"
#include "utility/printf.h"
#include "world/world_state.h"

namespace
{

// The savegame path of a typed name, or empty when the name would leave the
// savegame folder (the refusal is printed).
FString SafeSaveName(const char* typed)
{
	FString name = typed;
	name.Substitute("\\", "/");
	if (name[0] == '/')
	{
		Printf("saving to an absolute path is not allowed\n");
		return FString();
	}
	if (name.IndexOf("..") >= 0)
	{
		Printf("'..' not allowed in file names\n");
		return FString();
	}
	return G_BuildSaveName(name.GetChars());
}

}

UNSAFE_CCMD(load)
{
	if (argv.argc() != 2)
	{
		Printf("usage: load <filename>\n");
		return;
	}
	if (netgame)
	{
		Printf("cannot load during a network game\n");
		return;
	}
	const FString path = SafeSaveName(argv[1]);
	if (path.IsNotEmpty())
	{
		G_LoadGame(path.GetChars(), false);
	}
}

UNSAFE_CCMD(save)
{
	if (argv.argc() < 2 || argv.argc() > 3 || argv[1][0] == '\0')
	{
		Printf("usage: save <filename> [description]\n");
		return;
	}
	const FString path = SafeSaveName(argv[1]);
	if (path.IsNotEmpty())
	{
		G_SaveGame(path.GetChars(), argv.argc() > 2 ? argv[2] : argv[1]);
	}
}
