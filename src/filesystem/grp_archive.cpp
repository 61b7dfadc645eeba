// GRP: the group files of Build-engine games, members back to back behind
// a directory of 12-character names.

#include "filesystem/probe_helpers.h"
#include "filesystem/resource_file.h"

#include <vector>

namespace FileSys
{

using namespace probe;

FResourceFile* CheckGRP(const char* filename, FileReader& file, LumpFilterInfo*, FSMessageFunc callback,
	StringPool* pool)
{
	if (file.GetLength() <= 11) return nullptr;
	if (!HasSignature(file, "KenSilverman", 12)) return nullptr;

	uint8_t header[16];
	ReadAt(file, 0, header, sizeof(header));
	const uint32_t count = Get32(header + 12);
	std::vector<uint8_t> directory;
	if (!ReadDirectory(file, 16, count, 16, directory, filename, callback)) return nullptr;

	auto archive = new FResourceFile(filename, file, pool);
	ArchiveEntry* entries = archive->AllocateEntries(count);
	uint64_t position = 16 + uint64_t(count) * 16;
	for (uint32_t i = 0; i < count; i++)
	{
		const uint8_t* record = directory.data() + size_t(i) * 16;
		ArchiveEntry& entry = entries[i];
		entry.name = archive->NormalizeFileName(FieldName(record, 12).c_str(), 0);
		entry.position = position;
		entry.length = entry.compressedLength = Get32(record + 12);
		entry.resourceId = -1;
		position += entry.length;
	}
	archive->GenerateHash();
	return archive;
}

}
