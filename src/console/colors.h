#pragma once
// Colour texts: "rr gg bb" triplets of hexadecimal bytes, "#RRGGBB" and
// "#RGB", and the names of the colour-name table.

#include "utility/fstring.h"

struct FScriptPosition;

// The packed colour 0xRRGGBB of a colour text; 0 for a text that is no colour.
int V_GetColorFromString(const char* text, FScriptPosition* position);
// The colour text that the colour-name table gives for a name ("" when the
// name is unknown).
FString V_GetColorStringByName(const char* name, FScriptPosition* position);
// A colour name of the table or a colour text, as packed 0xRRGGBB; 0 when the
// text is neither.
int V_GetColor(const char* text, FScriptPosition* position = nullptr);
