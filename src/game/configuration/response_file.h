#pragma once
// Response files: a command-line argument "@name" stands for the arguments
// written in the text file name.

#include "utility/fstring.h"
#include "utility/tarray.h"

// Expands every @ argument of the process's argument list (Args) in place,
// response files named inside response files included, up to 100 files.
void M_FindResponseFile();

// The arguments of a response file's text: blanks and control bytes
// separate them; a double-quoted argument may hold blanks, and \" in it
// stands for a quote.
TArray<FString> M_SplitResponseText(const char* text);
