#pragma once
// The start-up line naming the operating system.

#include "utility/fstring.h"

// The value of the first PRETTY_NAME= line of an os-release file, less one
// pair of surrounding quotes; empty when the file or the line is missing.
// The file is read as text only: its values are never run.
FString ReadOSPrettyName(const char* osReleasePath);
// "<name>, <kernel> <release> on <machine>", the name and its ", " left out
// when the release file names none, the kernel part when uname fails. Without
// a path the first existing of /etc/os-release and /usr/lib/os-release.
FString DescribeOS(const char* osReleasePath = nullptr);
// Prints "OS: <description>"; nothing when the description is empty.
void I_DetectOS(const char* osReleasePath = nullptr);
