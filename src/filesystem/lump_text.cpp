#include "filesystem/lump_text.h"

#include <cstring>

#include "filesystem/filesystem.h"

FString GetStringFromLump(int lump, bool zeroTruncate)
{
	return GetStringFromLump(fileSystem, lump, zeroTruncate);
}

FString GetStringFromLump(FileSys::FileSystem& directory, int lump, bool zeroTruncate)
{
	directory.CheckTextLumpSize(lump);
	const FileSys::LumpIndexRecord& record = directory.lumps[size_t(lump)];
	const int64_t length = record.entryIndex < record.owner->entryCount
		? int64_t(record.owner->entries[record.entryIndex].length)
		: 0;
	if (length == 0) return FString();

	// Read straight into the string: a packed lump streams from its decoder,
	// so no second copy of the text is ever held.
	FileSys::FileReader reader = directory.OpenFileReader(lump, FileSys::READERKIND_WINDOW, 0);
	FString text;
	char* buffer = text.LockNewBuffer(size_t(length));
	const int64_t got = reader.isOpen() ? reader.Read(buffer, length) : 0;
	buffer[got > 0 ? got : 0] = '\0';
	text.UnlockBuffer();
	// A lump whose bytes cannot all be read must not pass for a shorter text.
	if (got != length)
	{
		throw FileSys::FileSystemException("GetStringFromLump: only read %lld of %lld bytes of '%s'",
			static_cast<long long>(got > 0 ? got : 0), static_cast<long long>(length), directory.GetFileFullName(lump));
	}
	if (zeroTruncate) text.Truncate(strlen(text.GetChars()));
	return text;
}
