#pragma once
// Colour texts: "rr gg bb" triplets of hexadecimal bytes, "#RRGGBB" and
// "#RGB", and the names of the colour-name table.

#include "fstring.h"

struct FScriptPosition;

// The packed colour 0xRRGGBB of a colour text; 0 for a text that is no colour.
int V_GetColorFromString(const char* text, FScriptPosition* position);
// The colour text that the colour-name table gives for a name ("" when the
// name is unknown).
FString V_GetColorStringByName(const char* name, FScriptPosition* position);
