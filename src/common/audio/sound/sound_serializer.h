#pragma once
// Sound ids and the playing channels in saved data.

#include "objects/serializer.h"

struct FSoundID;

// A sound id as its number, or, where sound tables may differ between the
// writer and the reader (savegames: soundNamesAreUnique), as its name.
FSerializer& Serialize(FSerializer& arc, const char* key, FSoundID& value, FSoundID* defaultValue);

// The playing channels as the savegame's "sounds" array, oldest first, each
// at the place its voice has reached. Reading stops every channel and keeps
// the loaded ones as evicted records that start again two tics later; one
// whose sounds are not in the table is dropped. The level's time (in tics)
// dates the restart.
void S_SerializeSounds(FSerializer& arc, int levelTime);
