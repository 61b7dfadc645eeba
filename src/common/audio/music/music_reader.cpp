#include "common/audio/music/music_reader.h"

#include <cstring>

#include "filesystem/filesystem.h"
#include "utility/cmdlib.h"
#include "utility/printf.h"

namespace
{

FileSys::FileReader& ReaderOf(TonaryCustomReader_* record)
{
	return *static_cast<FileSys::FileReader*>(record->handle);
}

char* ReadLine(TonaryCustomReader_* record, char* buffer, int count)
{
	return ReaderOf(record).Gets(buffer, count);
}

long ReadBytes(TonaryCustomReader_* record, void* buffer, int count)
{
	return count <= 0 ? 0 : long(ReaderOf(record).Read(buffer, count));
}

long SeekTo(TonaryCustomReader_* record, long offset, int whence)
{
	return ReaderOf(record).Seek(offset, whence);
}

long Position(TonaryCustomReader_* record)
{
	return long(ReaderOf(record).Tell());
}

void CloseRecord(TonaryCustomReader_* record)
{
	delete static_cast<FileSys::FileReader*>(record->handle);
	delete record;
}

}

TonaryCustomReader_* GetMusicReader(FileSys::FileReader& reader)
{
	auto* record = new TonaryCustomReader_;
	record->handle = new FileSys::FileReader(std::move(reader));
	record->gets = ReadLine;
	record->read = ReadBytes;
	record->seek = SeekTo;
	record->tell = Position;
	record->close = CloseRecord;
	return record;
}

FileSys::FileReader OpenMusicReader(FString& name, int& lump, bool reportMissing)
{
	FileSys::FileReader reader;
	lump = -1;
	if (strncmp(name.GetChars(), "file://", 7) == 0) name = name.Mid(7);
	if (FileExists(name))
	{
		reader.OpenFile(name.GetChars());
		return reader;
	}
	lump = S_FindMusicLump(name.GetChars());
	if (lump < 0)
	{
		if (reportMissing) Printf("Music \"%s\" not found\n", name.GetChars());
		return reader;
	}
	if (fileSystem.FileLength(lump) == 0) return reader;
	reader = fileSystem.OpenFileReader(lump, FileSys::READERKIND_MEMORY, 0);
	return reader;
}
