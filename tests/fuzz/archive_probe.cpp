// Archive probing and opening from memory, every member read: the first byte
// picks the name the data goes by (some probes look at the extension), the
// rest is the file.

#include <cstdlib>
#include <cstring>
#include <memory>

#include "filesystem/resource_file.h"
#include "fuzz/fuzz_support.h"

namespace
{

int IgnoreMessage(FileSys::FSMessageLevel, const char*, ...) { return 0; }

const char* const ProbedArchiveNames[] = {
	"fuzz.wad", "fuzz.zip", "fuzz.pk3", "fuzz.7z", "fuzz.grp", "fuzz.hog", "fuzz.mvl", "fuzz.pak",
	"fuzz.rff", "fuzz.ssi", "fuzz.dat", "fuzz.lmp",
};

void ReadMember(FileSys::FResourceFile& archive, uint32_t entry)
{
	try
	{
		FileSys::FileData data = archive.Read(entry);
		(void)data;
	}
	catch (const FileSys::FileSystemException&)
	{
	}
	try
	{
		FileSys::FileReader reader = archive.GetEntryReader(entry, 0, 0);
		char buffer[4096];
		while (reader.Read(buffer, sizeof(buffer)) > 0)
		{
		}
	}
	catch (const FileSys::FileSystemException&)
	{
	}
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	fuzzsupport::QuietPrints();
	FileSys::SetMainThread();
	if (size < 1) return 0;
	const char* name = ProbedArchiveNames[data[0] % (sizeof(ProbedArchiveNames) / sizeof(ProbedArchiveNames[0]))];
	const bool containerOnly = (data[0] & 0x80) != 0;

	void* copy = malloc(size - 1 > 0 ? size - 1 : 1);
	if (size > 1) memcpy(copy, data + 1, size - 1);
	FileSys::FileData block(copy, size - 1, true);
	FileSys::FileReader reader;
	reader.OpenMemoryArray(block);

	std::unique_ptr<FileSys::FResourceFile> archive;
	try
	{
		archive.reset(FileSys::FResourceFile::OpenResourceFile(name, reader, containerOnly, nullptr, IgnoreMessage));
	}
	catch (const FileSys::FileSystemException&)
	{
		return 0;
	}
	if (archive == nullptr) return 0;
	for (uint32_t entry = 0; entry < archive->EntryCount(); entry++)
	{
		ReadMember(*archive, entry);
		FileSys::FCompressedBuffer raw = archive->GetRawData(entry);
		raw.Clean();
	}
	archive->FindEntry("fuzz");
	return 0;
}
