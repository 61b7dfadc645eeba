#pragma once
// The Fennic parser: reads a root FENNIC lump and every lump it includes into
// one syntax tree.

#include <cstddef>

#include "scripting/frontend/syntax_tree.h"
#include "utility/fstring.h"

class PNamespace;

// Parses the root lump and its includes into state. Returns the namespace the
// compiler enters the unit's symbols in: the global one for the engine's own
// archive, a new one for any other resource file. Raises "%d errors while
// parsing %s" when errors were counted.
PNamespace* ParseOneScript(int lumpnum, FNXParseState& state);

// The generated table-driven parser.
void* FNXParseAlloc(void* (*allocate)(size_t));
void FNXParseFree(void* parser, void (*release)(void*));
void FNXParse(void* parser, int terminal, FNXToken value, FNXParseState* state);

// Fills the map from scanner tokens to parser terminals; ParseOneScript calls
// it on first use.
void InitTokenMap();

// The scanner's name of a parser terminal, for syntax-error messages.
FString TerminalName(int terminal);

// The name the "-dumpast" file of a lump gets: its full path with the
// characters a file name cannot hold turned into dots, plus ".ast".
FString DumpFileName(const char* lumpFullPath);
