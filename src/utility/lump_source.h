#pragma once
// The lumps the utility library's readers open by name or number (the
// scanner's Open and OpenLumpNum). The lump directory lives in the file
// system, above this library, so the file system fills this table at
// start-up. While it is unfilled no lump exists: opening one fails as it does
// for a missing lump.

#include "utility/fstring.h"

struct LumpSource
{
	// The lump of that full name (or, failing that, short name) in the global
	// namespace; -1 when there is none.
	int (*FindByFullName)(const char* name) = nullptr;
	// The whole lump. A number the directory does not hold is the directory's
	// error (it throws).
	FString (*ReadLump)(int lump) = nullptr;
	// Archive and lump name, for messages.
	FString (*FullPath)(int lump) = nullptr;
};

extern LumpSource LumpSourceHooks;
