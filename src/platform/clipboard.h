#pragma once
// The system clipboard, as text.

#include "utility/fstring.h"

// The clipboard's text; "" when it holds none. The flag asks for the
// selection buffer where the system has one.
FString I_GetFromClipboard(bool useSelection);
void I_PutInClipboard(const char* text);
