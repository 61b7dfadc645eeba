// WH: the resource files of Witchaven. There is no signature: the last 4096
// bytes hold the directory, and a file counts as WH only when that directory
// describes members packed block by block from the start of the file.

#include "filesystem/name_conversion.h"
#include "filesystem/probe_helpers.h"
#include "filesystem/resource_file.h"

#include <cstdio>

namespace FileSys
{

using namespace probe;

namespace
{

constexpr uint64_t BlockSize = 4096;
constexpr int MaxRecords = int(BlockSize / 12);

// The number of valid records before the end of the directory, or -1 when
// the directory does not describe a WH archive.
int CountMembers(const uint8_t* directory, uint64_t fileLength)
{
	const uint64_t dataLength = fileLength - BlockSize;
	uint64_t nextBlock = 0;
	for (int i = 0; i < MaxRecords; i++)
	{
		const uint64_t offset = Get32(directory + i * 12);
		const uint64_t size = Get32(directory + i * 12 + 4);
		if (offset == 0 && size == 0) return i;
		if (offset != nextBlock || size == 0 || offset * BlockSize + size > dataLength) return -1;
		nextBlock += (size + BlockSize - 1) / BlockSize;
	}
	return MaxRecords;
}

}

FResourceFile* CheckWHRes(const char* filename, FileReader& file, LumpFilterInfo* filter, FSMessageFunc,
	StringPool* pool)
{
	const uint64_t fileLength = FileLength(file);
	if (fileLength < 2 * BlockSize) return nullptr;
	uint8_t directory[BlockSize];
	bool complete = ReadAt(file, fileLength - BlockSize, directory, sizeof(directory));
	file.Seek(0, SEEK_SET);
	// Without a member, any file whose last block starts with zeros would
	// pass; such a file is left to the single-file probe.
	if (!complete || CountMembers(directory, fileLength) < 1) return nullptr;

	auto archive = new FResourceFile(filename, file, pool);
	if (OpenWHRes(archive, filter)) return archive;
	file = std::move(archive->reader);
	delete archive;
	return nullptr;
}

bool OpenWHRes(FResourceFile* archive, LumpFilterInfo*)
{
	const uint64_t fileLength = FileLength(archive->reader);
	if (fileLength < BlockSize) return false;
	uint8_t directory[BlockSize];
	if (!ReadAt(archive->reader, fileLength - BlockSize, directory, sizeof(directory))) return false;

	int count = 0;
	while (count < MaxRecords && Get32(directory + count * 12 + 4) != 0) count++;

	const std::string baseName = ExtractBaseName(archive->archivePath);
	ArchiveEntry* entries = archive->AllocateEntries(uint32_t(count));
	for (int i = 0; i < count; i++)
	{
		char number[16];
		snprintf(number, sizeof(number), "/%04d", i);
		ArchiveEntry& entry = entries[i];
		entry.name = archive->NormalizeFileName((baseName + number).c_str(), 0);
		entry.position = uint64_t(Get32(directory + i * 12)) * BlockSize;
		entry.length = entry.compressedLength = Get32(directory + i * 12 + 4);
		entry.flags = ENTRYF_PATHNAME;
		entry.resourceId = -1;
	}
	return true;
}

}
