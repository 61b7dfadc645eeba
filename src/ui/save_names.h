#pragma once
// Savegame folder and file names.

#include "utility/fstring.h"

// The savegame folder: "-savedir", else `save_dir`, else the platform's
// folder; it ends in "/" when not empty and exists once this returns.
FString G_GetSavegamesFolder();
// The savegame path for a name: the folder, then the name with the
// savegame extension added when it has none.
FString G_BuildSaveName(const char* name);
