#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace FileSys
{

struct FileListEntry
{
	std::string fileName;
	// The listed folder with '/' separators and a trailing '/', then the name.
	std::string filePath;
	// Below the folder the listing started in; just the name at the top.
	std::string relativePath;
	// 0 for folders and when the size cannot be read.
	uint64_t length = 0;
	bool folder = false;
	// The next three are never set on this platform.
	bool readOnly = false;
	bool hidden = false;
	bool system = false;
};

// Appends the entries of a folder whose names match the pattern (fnmatch
// rules, '\\' is no escape), sorted by name; unless nosubdir is set, every
// matching sub-folder is listed right after its own entry. A folder already
// being listed higher up (a symlink loop) is listed but not entered again.
// The pattern may carry folders in front of the name pattern. True when the
// top folder had at least one matching name ("." and ".." count); false when
// it had none or could not be read.
bool ScanDirectory(std::vector<FileListEntry>& list, const char* dirpath, const char* match, bool nosubdir = false,
	bool readhidden = false);

// False for a null or empty path. isdir (may be null) receives whether the
// path is a folder.
bool FS_DirEntryExists(const char* pathname, bool* isdir = nullptr);

// The absolute, resolved form of the path, or the path unchanged when it
// cannot be resolved.
std::string FS_FullPath(const char* pathname);

}
