// MVL: the movie libraries of Descent 2, a counted directory of 12-character
// names with the data back to back behind it.

#include "filesystem/probe_helpers.h"
#include "filesystem/resource_file.h"

#include <vector>

namespace FileSys
{

using namespace probe;

FResourceFile* CheckMvl(const char* filename, FileReader& file, LumpFilterInfo*, FSMessageFunc callback,
	StringPool* pool)
{
	if (file.GetLength() <= 19) return nullptr;
	if (!HasSignature(file, "DMVL", 4)) return nullptr;

	uint8_t header[8];
	ReadAt(file, 0, header, sizeof(header));
	const int32_t count = int32_t(Get32(header + 4));
	std::vector<uint8_t> directory;
	if (!ReadDirectory(file, 8, count, 17, directory, filename, callback)) return nullptr;

	auto archive = new FResourceFile(filename, file, pool);
	ArchiveEntry* entries = archive->AllocateEntries(uint32_t(count));
	uint64_t position = 8 + uint64_t(count) * 17;
	for (int32_t i = 0; i < count; i++)
	{
		const uint8_t* record = directory.data() + size_t(i) * 17;
		ArchiveEntry& entry = entries[i];
		entry.name = archive->NormalizeFileName(FieldName(record, 12).c_str(), 0);
		entry.position = position;
		entry.length = entry.compressedLength = Get32(record + 13);
		entry.resourceId = -1;
		position += entry.length;
	}
	return archive;
}

}
