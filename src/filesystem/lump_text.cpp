#include "filesystem/lump_text.h"

#include <cstring>

#include "filesystem/filesystem.h"

FString GetStringFromLump(int lump, bool zeroTruncate)
{
	FileSys::FileData data = fileSystem.ReadFile(lump);
	const int64_t expected = fileSystem.FileLength(lump);
	// A lump whose bytes cannot all be read must not pass for a shorter text.
	if (expected >= 0 && data.size() != uint64_t(expected))
	{
		throw FileSys::FileSystemException("GetStringFromLump: only read %llu of %lld bytes of '%s'",
			static_cast<unsigned long long>(data.size()), static_cast<long long>(expected),
			fileSystem.GetFileFullName(lump));
	}
	FString text = data.size() != 0 ? FString(data.string(), size_t(data.size())) : FString();
	if (zeroTruncate) text.Truncate(strlen(text.GetChars()));
	return text;
}
