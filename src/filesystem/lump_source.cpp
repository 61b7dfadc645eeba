// Hands the utility library's readers (the scanner) the lumps of the
// process-wide lump directory.

#include "filesystem/filesystem.h"
#include "filesystem/hook_fills.h"
#include "filesystem/lump_text.h"
#include "utility/lump_source.h"

namespace
{

int FindByFullName(const char* name)
{
	return fileSystem.CheckNumForFullName(name, true, FileSys::ns_global, false);
}

FString ReadLump(int lump)
{
	return GetStringFromLump(lump, false);
}

FString FullPath(int lump)
{
	return FString(fileSystem.GetFileFullPath(lump).c_str());
}

}

void InstallFilesystemHooks()
{
	LumpSourceHooks = {FindByFullName, ReadLump, FullPath};
}
