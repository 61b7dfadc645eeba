// The savegame list marks the saves whose files are missing, and loading
// refuses them.

#include "ui/savegame/savegame_wads.h"

#include "filesystem/filesystem.h"
#include "objects/serializer.h"
#include "utility/fstring.h"
#include "utility/printf.h"
#include "utility/string_table.h"

bool G_CheckSaveGameWads(FSerializer& arc, bool printwarn)
{
	bool printRequires = false;
	const char* text = arc.GetString("Game WAD");
	const FString gameWad = text != nullptr ? text : "";
	// An empty name names no file: archives saved without a base game.
	if (gameWad.IsNotEmpty() && fileSystem.CheckIfResourceFileLoaded(gameWad.GetChars()) < 0)
	{
		if (printwarn)
		{
			Printf("%s:\n%s", LocalStrings.GetString("TXT_SAVEGAMENEEDS"), gameWad.GetChars());
		}
		printRequires = true;
	}

	text = arc.GetString("Map WAD");
	const FString mapWad = text != nullptr ? text : "";
	if (gameWad.IsNotEmpty() && mapWad.IsNotEmpty() && gameWad.CompareNoCase(mapWad) != 0 &&
		fileSystem.CheckIfResourceFileLoaded(mapWad.GetChars()) < 0)
	{
		if (printwarn)
		{
			if (printRequires)
			{
				Printf(", %s", mapWad.GetChars());
			}
			else
			{
				Printf("%s:\n%s", LocalStrings.GetString("TXT_SAVEGAMENEEDS"), mapWad.GetChars());
			}
		}
		printRequires = true;
	}
	if (printwarn && printRequires)
	{
		Printf("\n");
	}
	return !printRequires;
}
