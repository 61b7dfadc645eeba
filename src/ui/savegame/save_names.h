#pragma once
// Savegame folder and file names.

#include "console/cvars.h"
#include "utility/fstring.h"

// The base game's folder name below the savegame folder, set at start-up;
// empty keeps every game's savegames in one folder.
extern FString SavegameSubfolder;
// Takes a plain folder name; any other (separators, "..", "$", "~") leaves
// the subfolder empty.
void SetSavegameSubfolder(const FString& name);

// The savegame folder: "-savedir", else `save_dir`, else the platform's
// folder; it ends in "/" when not empty and exists once this returns.
FString G_GetSavegamesFolder();
// The savegame path for a name: the folder, then the name with the
// savegame extension added when it has none.
FString G_BuildSaveName(const char* name);

EXTERN_CVAR(String, save_dir)
