#pragma once
// The folders in which other game launchers install the classic games, for
// the base-game search.

#include "utility/fstring.h"
#include "utility/tarray.h"

// No such launcher on this platform: always empty.
TArray<FString> I_GetGogPaths();
// The existing game folders of every Steam library named in Steam's
// config.vdf under the application-support folder, then of the default
// library. A config.vdf that cannot be read as Steam writes it gives none.
TArray<FString> I_GetSteamPath();
