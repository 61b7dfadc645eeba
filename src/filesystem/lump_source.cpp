// Hands the utility library's readers (the scanner) the lumps of the
// process-wide lump directory.

#include "filesystem/filesystem.h"
#include "filesystem/hook_fills.h"
#include "utility/lump_source.h"

namespace
{

int FindByFullName(const char* name)
{
	return fileSystem.CheckNumForFullName(name, true, FileSys::ns_global, false);
}

FString ReadLump(int lump)
{
	FileSys::FileData data = fileSystem.ReadFile(lump);
	return data.size() > 0 ? FString(data.string(), size_t(data.size())) : FString();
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
