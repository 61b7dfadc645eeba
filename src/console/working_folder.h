#pragma once
// The process's current working folder.

#include "utility/fstring.h"

// The current working folder, without a trailing '/' (except for the root);
// "." when the system cannot tell it.
FString I_GetCWD();

// Makes path the current working folder; false when the system refuses.
bool I_ChDir(const char* path);
