#pragma once
// Demo requests of the title loop, the start-up and the commands: which
// demo plays next, and the end of playback.

#include "utility/fstring.h"

// The demo to play when the play action runs.
extern FString defdemoname;
// Play one demo and stop instead of returning to the title loop.
extern bool singledemo;

// Stores the name and asks for playback at the next tic (after the pending
// savegame load, when one is pending).
void G_DeferedPlayDemo(const char* name);
// Ends demo playback; true when the title loop takes over.
bool G_CheckDemoStatus();
