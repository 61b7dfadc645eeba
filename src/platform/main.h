#pragma once

// Runs the engine's start-up as far as it is built and returns the process's
// exit status.
int I_Main(int argc, char** argv);

#include "utility/fstring.h"

// The folder of the program, with a trailing '/': "./" for a name without
// one; a path realpath cannot resolve is cut after its last '/'.
FString ProgramDirectory(const char* argument0);
