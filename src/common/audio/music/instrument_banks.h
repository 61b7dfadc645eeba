#pragma once
// The built-in OPL instrument banks of the music library, by name.

#include "utility/fstring.h"
#include "utility/tarray.h"

TArray<FString> GetADLBankNames();
