#pragma once
// A folder on disk seen as an archive, so that a mod can be used unpacked.

#include "filesystem/resource_file.h"

namespace FileSys
{

class FDirectory : public FResourceFile
{
public:
	FDirectory(const char* path, StringPool* pool);

	bool Open(LumpFilterInfo* filter, FSMessageFunc callback);
	uint32_t AddDirectory(const char* path, LumpFilterInfo* filter, FSMessageFunc callback);
	FileReader GetEntryReader(uint32_t entry, int kind, int flags) override;

private:
	// The part of the scanned files' full paths in front of their relative
	// paths, and each entry's path below the folder; both in the pool.
	const char* basePath = nullptr;
	const char** systemPaths = nullptr;
};

}
