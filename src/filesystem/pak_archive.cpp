// PAK: the archive of Quake-engine games, with paths as member names.

#include "filesystem/probe_helpers.h"
#include "filesystem/resource_file.h"

#include <vector>

namespace FileSys
{

using namespace probe;

FResourceFile* CheckPak(const char* filename, FileReader& file, LumpFilterInfo* filter, FSMessageFunc callback,
	StringPool* pool)
{
	if (file.GetLength() <= 11) return nullptr;
	if (!HasSignature(file, "PACK", 4)) return nullptr;

	uint8_t header[12];
	ReadAt(file, 0, header, sizeof(header));
	const uint32_t directoryOffset = Get32(header + 4);
	const uint32_t count = Get32(header + 8) / 64;
	std::vector<uint8_t> directory;
	if (!ReadDirectory(file, directoryOffset, count, 64, directory, filename, callback)) return nullptr;

	auto archive = new FResourceFile(filename, file, pool);
	ArchiveEntry* entries = archive->AllocateEntries(count);
	for (uint32_t i = 0; i < count; i++)
	{
		const uint8_t* record = directory.data() + size_t(i) * 64;
		ArchiveEntry& entry = entries[i];
		entry.name = archive->NormalizeFileName(FieldName(record, 56).c_str(), 0);
		entry.position = Get32(record + 56);
		entry.length = entry.compressedLength = Get32(record + 60);
		entry.flags = ENTRYF_PATHNAME;
		entry.resourceId = -1;
	}
	archive->GenerateHash();
	archive->PostProcessArchive(filter);
	return archive;
}

}
