#pragma once
// The start-up line naming the operating system.

#include "utility/fstring.h"

// The value of the first PRETTY_NAME= line of an os-release file, less one
// pair of surrounding quotes; empty when the file or the line is missing.
// The file is read as text only: its values are never run.
FString ReadOSPrettyName(const char* osReleasePath);
// Prints "OS: <name>, <kernel> <release> (<machine>)".
void I_DetectOS(const char* osReleasePath = "/etc/os-release");
