#pragma once
// Music that the sound definitions' "$map" command assigns to a level
// number; the MAPINFO map header picks it up.

#include "utility/fstring.h"
#include "utility/tarray.h"

extern TMap<int, FString> LevelNumberMusic;
