#pragma once
// 7z archives. Members usually share solid blocks, so extraction keeps its
// decoding stream and the members it passed on the way, and every read of one
// archive is serialised by the archive's own recursive lock.

#include "filesystem/resource_file.h"

namespace FileSys
{

class FInternalCriticalSection;
FInternalCriticalSection* CreateCriticalSection();
// Null is ignored.
void DeleteCriticalSection(FInternalCriticalSection* section);
void EnterCriticalSection(FInternalCriticalSection* section);
void LeaveCriticalSection(FInternalCriticalSection* section);

struct C7zArchive;

class F7ZFile : public FResourceFile
{
public:
	F7ZFile(const char* fileName, FileReader& file, StringPool* pool);
	~F7ZFile() override;

	bool Open(LumpFilterInfo* filter, FSMessageFunc callback);
	FileReader GetEntryReader(uint32_t entry, int kind, int flags) override;
	FileData Read(uint32_t entry) override;

	// How often decoding had to begin again at the start of the archive.
	uint32_t StreamStarts() const;
	// The bytes of decoded members kept for later reads (default 8 MiB).
	void SetMemberCacheLimit(uint64_t bytes);

private:
	C7zArchive* archive = nullptr;
	FInternalCriticalSection* lock = nullptr;
};

}
