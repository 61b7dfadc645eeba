// HOG: the archives of Descent, a chain of (name, size, data) records with no
// directory of their own.

#include "filesystem/probe_helpers.h"
#include "filesystem/resource_file.h"

#include <vector>

namespace FileSys
{

using namespace probe;

FResourceFile* CheckHog(const char* filename, FileReader& file, LumpFilterInfo*, FSMessageFunc callback,
	StringPool* pool)
{
	if (file.GetLength() <= 19) return nullptr;
	if (!HasSignature(file, "DHF", 3)) return nullptr;
	file.Seek(3, SEEK_SET);

	struct Member
	{
		std::string name;
		uint64_t position;
		uint64_t length;
	};
	std::vector<Member> members;
	const int64_t fileLength = file.GetLength();
	while (file.Tell() <= fileLength)
	{
		uint8_t record[17];
		if (file.Read(record, 13) != 13) break;
		if (file.Read(record + 13, 4) != 4) memset(record + 13, 0, 4);
		const uint64_t size = Get32(record + 13);
		// Records of empty members are 17 bytes each, so a large file chains
		// millions of them.
		if (!EntryCountFits(filename, members.size() + 1, callback))
		{
			file.Seek(0, SEEK_SET);
			return nullptr;
		}
		members.push_back({ FieldName(record, 12), uint64_t(file.Tell()), size });
		// A size that passes the end leaves that member unreadable and ends
		// the chain; the reader refuses to seek there.
		if (file.Seek(int64_t(size), SEEK_CUR) != 0) break;
	}

	auto archive = new FResourceFile(filename, file, pool);
	ArchiveEntry* entries = archive->AllocateEntries(uint32_t(members.size()));
	for (size_t i = 0; i < members.size(); i++)
	{
		ArchiveEntry& entry = entries[i];
		entry.name = archive->NormalizeFileName(members[i].name.c_str(), 0);
		entry.position = members[i].position;
		entry.length = entry.compressedLength = members[i].length;
		entry.resourceId = -1;
	}
	archive->GenerateHash();
	return archive;
}

}
