// The savegame list marks the saves whose files are missing, and loading
// refuses them.

#include "ui/savegame/savegame_wads.h"

#include "filesystem/filesystem.h"
#include "objects/serializer.h"
#include "utility/fstring.h"
#include "utility/string_table.h"

bool G_CheckSaveGameWads(FSerializer& arc, FString* missing)
{
	FString needs;
	const char* text = arc.GetString("Game WAD");
	const FString gameWad = text != nullptr ? text : "";
	// An empty name names no file: archives saved without a base game.
	if (gameWad.IsNotEmpty() && fileSystem.CheckIfResourceFileLoaded(gameWad.GetChars()) < 0)
	{
		needs.Format("%s:\n%s", LocalStrings.GetString("TXT_SAVEGAMENEEDS"), gameWad.GetChars());
	}

	text = arc.GetString("Map WAD");
	const FString mapWad = text != nullptr ? text : "";
	if (gameWad.IsNotEmpty() && mapWad.IsNotEmpty() && gameWad.CompareNoCase(mapWad) != 0 &&
		fileSystem.CheckIfResourceFileLoaded(mapWad.GetChars()) < 0)
	{
		if (needs.IsNotEmpty())
		{
			needs.AppendFormat(", %s", mapWad.GetChars());
		}
		else
		{
			needs.Format("%s:\n%s", LocalStrings.GetString("TXT_SAVEGAMENEEDS"), mapWad.GetChars());
		}
	}
	if (missing != nullptr)
	{
		*missing = needs;
	}
	return needs.IsEmpty();
}
