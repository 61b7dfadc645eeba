#pragma once
// Reporting OpenAL's pending errors after a group of calls: the error's text
// and number, and the file and line of the check.

#include <AL/alc.h>

// True when an error was pending (and printed).
bool CheckALError(const char* file, unsigned line);
bool CheckALCError(ALCdevice* device, const char* file, unsigned line);
