#pragma once
// Text from game data inside a command line: REVERBS names, soundfont names.

#include "utility/fstring.h"

// The text as one double-quoted argument of a command line: backslashes and
// quotes are escaped, so a name read from game data can neither end the
// argument nor start another command. False (and an empty result) for a
// text holding control characters, which no command may carry.
bool C_QuoteArgument(const char* text, FString& quoted);
