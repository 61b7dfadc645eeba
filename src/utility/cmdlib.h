#pragma once
// Free functions over host paths, files and text: existence tests, path
// splitting, default extensions, directory creation, home-directory and
// environment expansion, escape processing, wildcard matching and a few
// formatters. Paths are POSIX, "/" separated; the backslash flag makes "\"
// count as a separator too.

#include <cstddef>
#include <cstdint>
#include <ctime>

#include "utility/fstring.h"

// The program directory; empty until the platform layer sets it at start-up.
extern FString progdir;

// All of these are false for a null or empty path, without asking the system.
bool FileExists(const char* path);
inline bool FileExists(const FString& path) { return FileExists(path.GetChars()); }
bool DirExists(const char* path);
inline bool DirExists(const FString& path) { return DirExists(path.GetChars()); }
// *isdir (when given) tells whether the entry is a directory; false when absent.
bool DirEntryExists(const char* path, bool* isdir = nullptr);
bool FileReadable(const char* path);
// Size and modification time of a file; false for a directory or a failure.
bool GetFileInfo(const char* path, size_t* size = nullptr, time_t* time = nullptr);
bool IsAbsPath(const char* path);

// The leading part up to and including the last separator before the final
// character: "x/abc/" gives "x/", "/b" gives "/", "abc" gives "".
FString ExtractFilePath(const char* path, bool backslash = false);
// The file name after that separator, without its last extension unless
// asked to keep it: "dir/a.b.c" gives "a.b", ".cfg" gives "".
FString ExtractFileBase(const char* path, bool keepExtension = false, bool backslash = false);
void SplitPath(const char* path, FString& directory, FString& base, FString& extension, bool backslash = false);
// The path without the extension of its last component; a leading "." of
// that component (a hidden file) is not an extension.
FString StripExtension(const char* path);
// Appends the extension (with its dot) unless the file name has a dot.
void DefaultExtension(FString& path, const char* extension, bool backslash = false);
void FixPathSeperator(char* path);
void FixPathSeperator(FString& path);
// Resolves "." and ".." parts textually.
void NormalizeFileName(FString& path);

// Creates every missing directory along the path (mode 0755); stops at the
// first step that fails and gives its error number, 0 when the whole path
// stands as folders.
int CreatePath(const char* path);
int RemoveFile(const char* path);
int RemoveDir(const char* path);

// Replaces $NAME by the environment variable NAME ($progdir, any case, by
// progdir); an unset variable gives nothing, a lone "$" stays.
FString ExpandEnvVars(const char* text);
// ExpandEnvVars with "~" and "~user" at the start turned into home folders.
FString NicePath(const char* path);

// A copy the caller frees with delete[]; null gives an empty text.
char* copystring(const char* text);
// Processes C-style backslash escapes in place; returns the new length.
int strbin(char* text);
FString strbin1(const char* text);
// Every character is a digit or "-" (so "" counts).
bool IsNum(const char* text);
// Case-insensitive "?" and "*" match; a null pattern or text matches.
bool CheckWildcards(const char* pattern, const char* text);
// Copies at most 8 characters upper-cased and zero-fills the 8 bytes, the
// way lump names are stored.
void uppercopy(char* to, const char* from);

struct _GUID
{
	uint32_t Data1;
	uint16_t Data2;
	uint16_t Data3;
	uint8_t Data4[8];
};
void FormatGUID(char* buffer, size_t size, const _GUID& guid);

// The local time as "YYYY-MM-DD HH:MM:SS" in a buffer that the next call
// overwrites; "Unknown\n" when the local time is unavailable.
const char* myasctime();
// The name of a zlib error code.
FString M_ZLibError(int code);
