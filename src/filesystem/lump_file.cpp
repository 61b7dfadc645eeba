// Any file no container probe recognised: one entry named like the file, so
// that loose lumps such as a DEHACKED text can be loaded directly.

#include "filesystem/name_conversion.h"
#include "filesystem/resource_file.h"

namespace FileSys
{

FResourceFile* CheckLump(const char* filename, FileReader& file, LumpFilterInfo*, FSMessageFunc, StringPool* pool)
{
	auto archive = new FResourceFile(filename, file, pool);
	ArchiveEntry* entries = archive->AllocateEntries(1);
	ArchiveEntry& entry = entries[0];
	entry.name = archive->NormalizeFileName(ExtractBaseName(archive->archivePath, true).c_str(), 0);
	const int64_t length = archive->reader.GetLength();
	entry.length = entry.compressedLength = length > 0 ? uint64_t(length) : 0;
	entry.position = 0;
	entry.resourceId = -1;
	return archive;
}

}
