#pragma once
// The process's current working folder.

#include "utility/fstring.h"

// The current working folder, without a trailing '/' (except for the root);
// "." when the system cannot tell it.
FString I_GetCWD();
