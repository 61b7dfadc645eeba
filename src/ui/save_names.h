#pragma once
// Savegame file names.

#include "utility/fstring.h"

// The savegame path for a name: the name with the savegame extension added
// when it has none.
FString G_BuildSaveName(const char* name);
