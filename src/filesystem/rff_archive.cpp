// RFF: the resource files of Blood, with a scrambled directory and members
// whose first bytes may be scrambled too.

#include "filesystem/probe_helpers.h"
#include "filesystem/resource_file.h"

#include <vector>

namespace FileSys
{

using namespace probe;

void BloodCrypt(void* buffer, int key, int length)
{
	auto bytes = static_cast<uint8_t*>(buffer);
	for (int i = 0; i < length; i++) bytes[i] ^= uint8_t(key + i / 2);
}

FResourceFile* CheckRFF(const char* filename, FileReader& file, LumpFilterInfo*, FSMessageFunc callback,
	StringPool* pool)
{
	if (file.GetLength() <= 15) return nullptr;
	if (!HasSignature(file, "RFF\x1a", 4)) return nullptr;

	uint8_t header[16];
	ReadAt(file, 0, header, sizeof(header));
	const uint32_t directoryOffset = Get32(header + 8);
	const uint32_t count = Get32(header + 12);
	// BloodCrypt takes an int length, which also bounds the directory.
	if (!DirectoryFits(directoryOffset, count, 48, FileLength(file)) || uint64_t(count) * 48 > uint64_t(INT32_MAX))
	{
		callback(FSMessageLevelError, "%s: Directory does not fit in the file.\n", filename);
		file.Seek(0, SEEK_SET);
		return nullptr;
	}
	if (!EntryCountFits(filename, count, callback))
	{
		file.Seek(0, SEEK_SET);
		return nullptr;
	}
	std::vector<uint8_t> directory(size_t(count) * 48);
	ReadAt(file, directoryOffset, directory.data(), directory.size());
	BloodCrypt(directory.data(), int(directoryOffset), int(directory.size()));

	auto archive = new FResourceFile(filename, file, pool);
	ArchiveEntry* entries = archive->AllocateEntries(count);
	for (uint32_t i = 0; i < count; i++)
	{
		const uint8_t* record = directory.data() + size_t(i) * 48;
		ArchiveEntry& entry = entries[i];
		std::string name = FieldName(record + 36, 8) + "." + FieldName(record + 33, 3);
		entry.name = archive->NormalizeFileName(name.c_str(), 0);
		entry.position = Get32(record + 16);
		entry.length = entry.compressedLength = Get32(record + 20);
		entry.resourceId = int32_t(Get32(record + 44));
		if (record[32] & 0x10)
		{
			entry.flags = ENTRYF_PACKED;
			entry.method = MethodRffCrypt;
		}
	}
	archive->GenerateHash();
	return archive;
}

}
