#pragma once
// Sound ids in saved data.

#include "objects/serializer.h"

struct FSoundID;

// A sound id as its number, or, where sound tables may differ between the
// writer and the reader (savegames: soundNamesAreUnique), as its name.
FSerializer& Serialize(FSerializer& arc, const char* key, FSoundID& value, FSoundID* defaultValue);
