#pragma once
// The sound fonts and instrument banks the menus offer, and the command
// text an option item runs to choose one.

#include "utility/fstring.h"
#include "utility/tarray.h"

struct FSoundFontInfo
{
	FString name;
	FString filename;
	// 1 sound font, 2 GUS patch set, 4 OPL bank, 8 OPN bank.
	int kind = 0;
};

// The sound fonts and banks the sound-font manager found at music start-up.
TArray<FSoundFontInfo> M_GetSoundFonts();
// `variable "name"` with the name quoted for the console; empty for a name
// with control characters, which no command may carry.
FString SoundFontCommand(const char* variable, const FString& name);
