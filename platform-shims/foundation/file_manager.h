#pragma once
// The file manager's services that the launcher uses, on Linux: listing a
// folder, the date a file was added to its folder, replacing a file whole,
// copying a file to a new name.
// Errors come back as one line of text for the diagnostics, in the form
// "<path>: <reason>".

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "defaults/property_value.h"

// The names in the folder, without "." and "..", sorted by their bytes:
// Linux lists a folder in no fixed order, and the launcher's lists follow
// the listing.
std::optional<std::vector<std::string>> ContentsOfDirectory(const std::string& path, std::string* error = nullptr);

// When the file was added to its folder. Linux keeps no such date: the
// file's birth time stands in where the file system records one, else its
// last modification. Nothing for a file that cannot be examined.
std::optional<Date> AddedToDirectoryDate(const std::string& path);

// Replaces the file's contents at once for every reader (a temporary file
// renamed over it), with the permissions an existing file had.
bool WriteFileAtomically(const std::string& path, std::span<const uint8_t> bytes, std::string* error = nullptr);

// Copies the regular file at from to the new path to; never replaces a file
// that is there already ("File exists"). A copy cut short is removed.
bool CopyItem(const std::string& from, const std::string& to, std::string* error = nullptr);
