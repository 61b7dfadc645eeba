#pragma once
// ZIP archives: the engine's resource archive, PK3 modifications and savegames.

#include "filesystem/resource_file.h"

namespace FileSys
{

class FZipFile : public FResourceFile
{
public:
	FZipFile(const char* fileName, FileReader& file, StringPool* pool) : FResourceFile(fileName, file, pool) {}

	bool Open(LumpFilterInfo* filter, FSMessageFunc callback);
	// Works out a member's data offset from its local header, on first use,
	// so that opening reads nothing but the central directory.
	void SetEntryAddress(uint32_t entry) override;
	FCompressedBuffer GetRawData(uint32_t entry) override;

private:
	// False, with a message, when two members' data overlap.
	bool MembersStandApart(FSMessageFunc callback) const;
};

}
