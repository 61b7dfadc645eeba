#pragma once
// Finding data files and assembling the load list: the ordered paths that
// will fill the lump directory, later entries taking precedence. These are
// engine functions, outside the file-system library: they read the search
// folders from the configuration and report through the console.

#include <string>
#include <vector>

class FConfigFile;

// The path of an existing file or folder for the name: the program folder
// first when asked, then the name as given, then each "Path" folder of the
// configuration's "FileSearch.Directories"; failing all that, the same with
// the default extension added. Null when nothing exists. The text is shared
// by all searches and valid until the next one.
const char* BaseFileSearch(const char* file, const char* extension, bool lookInProgramFolder = false,
	FConfigFile* config = nullptr);

// Adds one path with '/' separators; position -1 appends, any other value
// inserts before that index. With check set a missing name is searched for
// and, if not found, reported with "Can't find '%s'" and left out.
bool D_AddFile(std::vector<std::string>& list, const char* file, bool check = true, int position = -1,
	FConfigFile* config = nullptr);

// Adds the file the value names, or else every match of the value read as a
// folder and a wildcard pattern, in name order.
void D_AddWildFile(std::vector<std::string>& list, const char* value, const char* extension = nullptr,
	FConfigFile* config = nullptr);

// D_AddWildFile for each "Path" entry of a configuration section.
void D_AddConfigFiles(std::vector<std::string>& list, const char* section, const char* extension = nullptr,
	FConfigFile* config = nullptr);

// Adds every WAD file of one folder, in name order. The pattern is not
// consulted: callers pass "*.wad".
void D_AddDirectory(std::vector<std::string>& list, const char* folder, const char* pattern = "*.wad",
	FConfigFile* config = nullptr);
