#pragma once
// A lump of the process-wide lump directory as an engine string.

#include "utility/fstring.h"

// The whole lump, zero bytes included; with zeroTruncate, cut at the first
// zero byte. Throws FileSys::FileSystemException for a lump number the lump
// directory does not hold, or when the lump cannot be read in full.
FString GetStringFromLump(int lump, bool zeroTruncate = true);
