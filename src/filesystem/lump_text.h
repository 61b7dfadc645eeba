#pragma once
// A lump of a lump directory as an engine string.

#include "utility/fstring.h"

namespace FileSys
{
class FileSystem;
}

// The whole lump, zero bytes included; with zeroTruncate, cut at the first
// zero byte. Throws FileSys::FileSystemException for a lump number the lump
// directory does not hold, for a lump larger than a text lump may be
// (FileSys::ResourceLimits), or when the lump cannot be read in full.
FString GetStringFromLump(int lump, bool zeroTruncate = true);
// The same from another directory than the process-wide one.
FString GetStringFromLump(FileSys::FileSystem& directory, int lump, bool zeroTruncate = true);
