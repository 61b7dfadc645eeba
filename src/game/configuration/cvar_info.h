#pragma once
// Console variables declared by add-ons in CVARINFO lumps.

// Creates the variables of every CVARINFO lump in load order; when any was
// declared, the configuration restores their saved values. Script errors end
// the start-up like any other.
void ParseCVarInfo();
