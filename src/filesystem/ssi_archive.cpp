// SSI: the package files of Build-engine add-ons. There is no signature, so a
// file counts as SSI only when every text field of its header is well formed.

#include "filesystem/probe_helpers.h"
#include "filesystem/resource_file.h"

#include <algorithm>
#include <vector>

namespace FileSys
{

using namespace probe;

namespace
{

// A length byte and a text field of `limit` bytes: the text up to its first
// zero must be exactly as long as the length byte says, zero-padded behind.
bool ReadTextField(FileReader& file, int limit)
{
	uint8_t length = 0;
	if (file.Read(&length, 1) != 1 || length > limit) return false;
	uint8_t text[70];
	if (file.Read(text, limit) != limit) return false;
	int textLength = 0;
	while (textLength < limit && text[textLength] != 0) textLength++;
	if (textLength != length) return false;
	for (int i = textLength; i < limit; i++)
	{
		if (text[i] != 0) return false;
	}
	return true;
}

bool ReadHeader(FileReader& file, uint32_t& version, int32_t& count)
{
	uint8_t start[8];
	if (!ReadAt(file, 0, start, sizeof(start))) return false;
	version = Get32(start);
	count = int32_t(Get32(start + 4));
	if (version != 1 && version != 2) return false;
	if (!ReadTextField(file, 32)) return false;
	if (version == 2 && !ReadTextField(file, 12)) return false;
	for (int line = 0; line < 3; line++)
	{
		if (!ReadTextField(file, 70)) return false;
	}
	return true;
}

// Add-ons store a 3-letter extension reversed (CON as NOC), so every member
// is also offered under the name with the extension turned around.
std::string SwapExtension(std::string name)
{
	if (name.size() >= 3) std::swap(name[name.size() - 3], name[name.size() - 1]);
	return name;
}

}

FResourceFile* CheckSSI(const char* filename, FileReader& file, LumpFilterInfo*, FSMessageFunc callback,
	StringPool* pool)
{
	if (file.GetLength() <= 11) return nullptr;
	uint32_t version = 0;
	int32_t count = 0;
	bool isSsi = ReadHeader(file, version, count);
	file.Seek(0, SEEK_SET);
	if (!isSsi) return nullptr;

	const uint64_t headerSize = version == 2 ? 267 : 254;
	std::vector<uint8_t> directory;
	if (!ReadDirectory(file, headerSize, count, 121, directory, filename, callback)) return nullptr;
	file.Seek(0, SEEK_SET);
	// Every member is offered under two names.
	if (!EntryCountFits(filename, uint64_t(count) * 2, callback)) return nullptr;
	for (int32_t i = 0; i < count; i++)
	{
		if (int32_t(Get32(directory.data() + size_t(i) * 121 + 13)) < 0)
		{
			callback(FSMessageLevelError, "%s: Member %d has a negative size.\n", filename, int(i));
			return nullptr;
		}
	}

	auto archive = new FResourceFile(filename, file, pool);
	ArchiveEntry* entries = archive->AllocateEntries(uint32_t(count) * 2);
	uint64_t position = headerSize + uint64_t(count) * 121;
	for (int32_t i = 0; i < count; i++)
	{
		const uint8_t* record = directory.data() + size_t(i) * 121;
		const std::string stored = FieldName(record + 1, std::min<size_t>(record[0], 12));
		const uint64_t size = Get32(record + 13);
		const std::string names[2] = { stored, SwapExtension(stored) };
		for (int variant = 0; variant < 2; variant++)
		{
			ArchiveEntry& entry = entries[size_t(i) * 2 + size_t(variant)];
			entry.name = archive->NormalizeFileName(names[variant].c_str(), 0);
			entry.position = position;
			entry.length = entry.compressedLength = size;
			entry.resourceId = -1;
			if (names[variant].find(".GRP") != std::string::npos) entry.flags = ENTRYF_NESTEDARCHIVE;
		}
		position += size;
	}
	archive->GenerateHash();
	return archive;
}

}
