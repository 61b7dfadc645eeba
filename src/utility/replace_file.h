#pragma once
// Replaces a file's whole contents so that a crash, a full disk or a reader
// at any moment sees either the old file or the new one, never a torn one:
// the bytes go to a fresh file beside the target, are made durable, and only
// then renamed over it. A symbolic link is followed, so the link stays and
// its target is replaced.

#include <cstddef>

struct FileReplacement
{
	// Permission bits of the new file. With keepExistingMode an existing
	// target keeps its own bits and a new one gets these less the umask;
	// without it the file always ends with exactly these.
	unsigned mode = 0666;
	bool keepExistingMode = true;
	// Syncs the file before the rename and the folder after it. Without it
	// the replacement is still atomic for readers, only not across a crash.
	bool durable = true;
};

// False with errno set when the file could not be replaced; the old file is
// then untouched and no temporary file is left behind.
bool M_ReplaceFileContents(const char* path, const void* data, size_t size, const FileReplacement& how = {});
