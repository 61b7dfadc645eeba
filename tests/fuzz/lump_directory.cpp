// The lump directory over one top-level file and the archives nested in it:
// the first byte picks the file's name, the rest is the file. Every lump is
// looked up by its names and read.

#include <cstdlib>
#include <cstring>
#include <vector>

#include "filesystem/filesystem.h"
#include "filesystem/string_pool.h"
#include "fuzz/fuzz_support.h"

namespace
{

int IgnoreDirectoryMessage(FileSys::FSMessageLevel, const char*, ...) { return 0; }

const char* const DirectoryArchiveNames[] = { "fuzz.wad", "fuzz.pk3", "fuzz.zip", "fuzz.7z", "fuzz.grp", "fuzz.pak" };

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	fuzzsupport::QuietPrints();
	if (size < 1) return 0;
	const char* name = DirectoryArchiveNames[data[0] % (sizeof(DirectoryArchiveNames) / sizeof(DirectoryArchiveNames[0]))];

	// The directory's own start-up, over a file given as a reader instead of
	// a path.
	FileSys::FileSystem lumps;
	FileSys::SetMainThread();
	lumps.DeleteAll();
	lumps.stringPool = new FileSys::StringPool(10240, true);
	FileSys::LumpFilterInfo filter;
	filter.gameFilters = { "doom", "doom.doom2" };
	filter.embeddedWadNames = { "maps/", "wads/" };
	filter.specialFolders = { "flats/", "sprites/", "textures/", "sounds/", "music/", "graphics/" };

	void* copy = malloc(size > 1 ? size - 1 : 1);
	if (size > 1) memcpy(copy, data + 1, size - 1);
	FileSys::FileData block(copy, size - 1, true);
	auto* reader = new FileSys::FileReader;
	reader->OpenMemoryArray(block);
	try
	{
		lumps.AddFile(name, reader, &filter, IgnoreDirectoryMessage);
	}
	catch (const FileSys::FileSystemException&)
	{
	}
	delete reader;
	lumps.lumpCount = uint32_t(lumps.lumps.size());
	if (lumps.lumpCount == 0) return 0;
	lumps.InitHashChains();

	for (int lump = 0; lump < lumps.GetNumEntries(); lump++)
	{
		const char* fullName = lumps.GetFileFullName(lump, false);
		if (fullName != nullptr) lumps.CheckNumForFullName(fullName, true);
		const char* shortName = lumps.GetFileShortName(lump);
		if (shortName != nullptr) lumps.CheckNumForName(shortName, lumps.GetFileNamespace(lump));
		try
		{
			FileSys::FileData content = lumps.ReadFile(lump);
			(void)content;
		}
		catch (const FileSys::FileSystemException&)
		{
		}
	}
	std::vector<FileSys::FolderEntry> folder;
	lumps.GetFilesInFolder("maps/", folder, false);
	int last = 0;
	while (lumps.FindLump("PLAYPAL", &last) >= 0)
	{
	}
	return 0;
}
