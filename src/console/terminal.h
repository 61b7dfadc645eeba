#pragma once
// Console output on the terminal (standard output).

#include "utility/fstring.h"

// Writes one printed text to standard output. Colour escapes become 24-bit
// terminal colour sequences when standard output is a terminal and
// con_printansi is on; otherwise they are removed with the byte after them.
void I_PrintStr(const char* text);

// The bytes I_PrintStr writes for a text, for a terminal or not.
FString I_TerminalText(const char* text, bool toTerminal);
