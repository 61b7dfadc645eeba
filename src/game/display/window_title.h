#pragma once
// The window title and the rich presence that follows it.

#include "console/cvars.h"
#include "utility/fstring.h"

// The title without text-colour escapes: 0x1C followed by "[" drops up to and
// including the next "]" (or to the end), 0x1C followed by any other byte
// drops both bytes.
FString StripColorEscapes(const char* text);
// Builds the title from the level name and the game's start-up name, as
// I_FriendlyWindowTitle asks, and hands it to the presence; value 0 switches
// the presence off.
void I_UpdateWindowTitle();

EXTERN_CVAR(Bool, i_discordrpc)
EXTERN_CVAR(Int, I_FriendlyWindowTitle)
