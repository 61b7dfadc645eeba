#include "filesystem/file_readers.h"

#include <cstdlib>
#include <cstring>

namespace FileSys
{

FileData::FileData(const FileData& other)
{
	*this = other;
}

FileData::FileData(FileData&& other) noexcept : block(other.block), length(other.length), owned(other.owned)
{
	other.block = nullptr;
	other.length = 0;
	other.owned = true;
}

FileData& FileData::operator=(const FileData& other)
{
	if (this == &other) return *this;
	clear();
	if (!other.owned || other.length == 0)
	{
		// Borrowed memory outlives every block that points into it.
		block = other.length ? other.block : nullptr;
		length = other.length;
		owned = other.owned;
		return *this;
	}
	block = malloc(other.length);
	if (block == nullptr) return *this;
	memcpy(block, other.block, other.length);
	length = other.length;
	owned = true;
	return *this;
}

FileData& FileData::operator=(FileData&& other) noexcept
{
	if (this == &other) return *this;
	clear();
	block = other.block;
	length = other.length;
	owned = other.owned;
	other.block = nullptr;
	other.length = 0;
	other.owned = true;
	return *this;
}

void* FileData::release()
{
	void* result = block;
	block = nullptr;
	length = 0;
	owned = true;
	return result;
}

void FileData::clear()
{
	if (owned && block != nullptr) free(block);
	block = nullptr;
	length = 0;
	owned = true;
}

FileReader& FileReader::operator=(FileReader&& other) noexcept
{
	if (this != &other)
	{
		Close();
		mReader = other.mReader;
		other.mReader = nullptr;
	}
	return *this;
}

void FileReader::Close()
{
	delete mReader;
	mReader = nullptr;
}

void FileReader::Replace(FileReaderInterface* reader)
{
	Close();
	mReader = reader;
}

bool FileReader::OpenFile(const char* filename, int64_t start, int64_t length, bool buffered)
{
	auto reader = new StdFileReader;
	if (!reader->Open(filename, start, length))
	{
		delete reader;
		return false;
	}
	if (buffered)
	{
		Replace(new BufferingReader(reader));
	}
	else
	{
		Replace(reader);
	}
	return true;
}

bool FileReader::OpenFilePart(FileReader& parent, int64_t start, int64_t length)
{
	auto reader = new FileReaderRedirect(parent, start, length);
	Replace(reader);
	return true;
}

bool FileReader::OpenMemory(const void* data, int64_t length)
{
	Replace(new MemoryReader(static_cast<const char*>(data), length < 0 ? 0 : length));
	return true;
}

bool FileReader::OpenMemoryArray(FileData& data)
{
	Close();
	if (data.size() == 0) return true;
	mReader = new MemoryArrayReader(std::move(data));
	return true;
}

FileData FileReader::Read(uint64_t size)
{
	if (size == 0 || mReader == nullptr) return FileData();
	// A size no reader could hold fails here rather than in malloc.
	if (size > uint64_t(INT64_MAX)) return FileData();
	// The size may be an archive's untrusted claim: past a first piece the
	// block grows only as the reader delivers.
	constexpr uint64_t FirstPiece = uint64_t(1) << 22;
	uint64_t capacity = size < FirstPiece ? size : FirstPiece;
	void* memory = malloc(capacity);
	if (memory == nullptr) return FileData();
	// Owned from here on: a decompressing reader throws on damaged data.
	FileData block(memory, capacity, true);
	uint64_t filled = 0;
	for (;;)
	{
		const int64_t wanted = int64_t(capacity - filled);
		const int64_t count = mReader->Read(static_cast<char*>(block.writable()) + filled, wanted);
		if (count > 0) filled += uint64_t(count);
		if (count < wanted || filled == size) break;
		const uint64_t grown = capacity < size / 2 ? capacity * 2 : size;
		void* kept = block.release();
		void* larger = realloc(kept, size_t(grown));
		if (larger == nullptr)
		{
			free(kept);
			return FileData();
		}
		block = FileData(larger, grown, true);
		capacity = grown;
	}
	if (filled == 0) return FileData();
	if (filled == capacity) return block;
	void* kept = block.release();
	void* shrunk = realloc(kept, size_t(filled));
	return FileData(shrunk != nullptr ? shrunk : kept, filled, true);
}

FileData FileReader::ReadPadded(uint64_t extra)
{
	if (mReader == nullptr) return FileData();
	int64_t length = mReader->Length;
	if (length <= 0) return FileData();
	if (extra > uint64_t(INT64_MAX) - uint64_t(length)) return FileData();
	uint64_t total = uint64_t(length) + extra;
	auto memory = static_cast<char*>(malloc(total));
	if (memory == nullptr) return FileData();
	FileData block(memory, total, true);
	if (mReader->Read(memory, length) != length) return FileData();
	memset(memory + length, 0, extra);
	return block;
}

uint64_t FileReader::ReadLE(int count)
{
	uint8_t bytes[8] = {};
	Read(bytes, count);
	uint64_t value = 0;
	for (int i = count - 1; i >= 0; i--) value = (value << 8) | bytes[i];
	return value;
}

uint64_t FileReader::ReadBE(int count)
{
	uint8_t bytes[8] = {};
	Read(bytes, count);
	uint64_t value = 0;
	for (int i = 0; i < count; i++) value = (value << 8) | bytes[i];
	return value;
}

FILE* myfopen(const char* name, const char* mode)
{
	return fopen(name, mode);
}

}
