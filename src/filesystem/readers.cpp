#include "filesystem/file_readers.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace FileSys
{

namespace
{

// Seek target for readers whose positions are absolute in their parent or
// file; origins outside 0..2 take the offset as that absolute position.
int64_t WindowTarget(int64_t offset, int origin, int64_t windowStart, int64_t current, int64_t length)
{
	switch (origin)
	{
	case SEEK_SET: return windowStart + offset;
	case SEEK_CUR: return current + offset;
	case SEEK_END: return windowStart + length + offset;
	default: return offset;
	}
}

}

// ---------------------------------------------------------------------------
// StdFileReader

StdFileReader::~StdFileReader()
{
	if (file != nullptr) fclose(file);
}

bool StdFileReader::Open(const char* filename, int64_t start, int64_t length)
{
	file = myfopen(filename, "rb");
	if (file == nullptr) return false;
	descriptor = fileno(file);
	// A folder opens for reading but reads nothing, and its end lies at the
	// largest offset there is: a reader of its "length" would ask for all
	// memory (a configuration file that is a folder ended the start-up so).
	struct stat info;
	if (fstat(descriptor, &info) == 0 && S_ISDIR(info.st_mode))
	{
		fclose(file);
		file = nullptr;
		errno = EISDIR;
		return false;
	}
	if (start < 0) start = 0;
	windowStart = current = start;
	fseeko(file, 0, SEEK_END);
	int64_t fileLength = ftello(file);
	if (fileLength < 0) fileLength = 0;
	// The window never reaches past the end of the file, so Length is what a
	// reader can actually deliver.
	int64_t available = fileLength > start ? fileLength - start : 0;
	Length = (length >= 0 && length < available) ? length : available;
	return true;
}

int StdFileReader::Seek(int64_t offset, int origin)
{
	int64_t target = WindowTarget(offset, origin, windowStart, current, Length);
	if (target < windowStart || target > windowStart + Length) return -1;
	current = target;
	return 0;
}

bool StdFileReader::FillBlock()
{
	if (block == nullptr) block = std::make_unique<uint8_t[]>(size_t(BlockSize));
	blockStart = current;
	blockFill = 0;
	while (blockFill < BlockSize)
	{
		const ssize_t count = pread(descriptor, block.get() + blockFill, size_t(BlockSize - blockFill), blockStart + blockFill);
		if (count < 0 && errno == EINTR) continue;
		if (count <= 0) break;
		blockFill += count;
	}
	return blockFill > 0;
}

int64_t StdFileReader::Read(void* buffer, int64_t length)
{
	if (length <= 0) return 0;
	int64_t left = windowStart + Length - current;
	if (left <= 0) return 0;
	if (length > left) length = left;
	auto* out = static_cast<uint8_t*>(buffer);
	int64_t done = 0;
	while (done < length)
	{
		if (current >= blockStart && current < blockStart + blockFill)
		{
			const int64_t offset = current - blockStart;
			const int64_t count = std::min(length - done, blockFill - offset);
			memcpy(out + done, block.get() + offset, size_t(count));
			done += count;
			current += count;
			continue;
		}
		if (length - done >= BlockSize)
		{
			// Large reads go straight to the caller's memory.
			const ssize_t count = pread(descriptor, out + done, size_t(length - done), current);
			if (count < 0 && errno == EINTR) continue;
			if (count <= 0) break;
			done += count;
			current += count;
			continue;
		}
		if (!FillBlock()) break;
	}
	return done;
}

char* StdFileReader::Gets(char* buffer, int64_t size)
{
	if (size < 1 || size > INT_MAX) return nullptr;
	const int64_t end = windowStart + Length;
	if (current >= end) return nullptr;
	// As fgets, a line ends behind its newline; it also ends where the
	// window does, for what lies beyond belongs to the next member of the
	// archive.
	int64_t count = 0;
	while (count < size - 1 && current < end)
	{
		if (current < blockStart || current >= blockStart + blockFill)
		{
			if (!FillBlock()) break;
		}
		const char c = char(block[size_t(current - blockStart)]);
		buffer[count++] = c;
		current++;
		if (c == '\n') break;
	}
	if (count == 0) return nullptr;
	buffer[count] = 0;
	return buffer;
}

// ---------------------------------------------------------------------------
// FileReaderRedirect

FileReaderRedirect::FileReaderRedirect(FileReader& parent, int64_t start, int64_t length)
	: parent(&parent), windowStart(start), current(start)
{
	Length = length;
	if (length >= 0) parent.Seek(start, SEEK_SET);
}

// Several windows may share one parent (every lump of an archive does), so a
// window puts the parent back at its own position before reading instead of
// trusting that nothing else moved it in between.
bool FileReaderRedirect::SyncParent()
{
	if (parent->Tell() == current) return true;
	return parent->Seek(current, SEEK_SET) == 0;
}

int FileReaderRedirect::Seek(int64_t offset, int origin)
{
	int64_t target = WindowTarget(offset, origin, windowStart, current, Length);
	if (target < windowStart || target > windowStart + Length) return -1;
	if (parent->Seek(target, SEEK_SET) != 0) return -1;
	current = target;
	return 0;
}

int64_t FileReaderRedirect::Read(void* buffer, int64_t length)
{
	if (length <= 0) return 0;
	int64_t left = windowStart + Length - current;
	if (left <= 0) return 0;
	if (length > left) length = left;
	if (!SyncParent()) return 0;
	int64_t count = parent->Read(buffer, length);
	if (count > 0) current += count;
	return count < 0 ? 0 : count;
}

char* FileReaderRedirect::Gets(char* buffer, int64_t size)
{
	if (size < 1 || size > INT_MAX) return nullptr;
	if (current >= windowStart + Length) return nullptr;
	int64_t previous = current;
	if (!SyncParent()) return nullptr;
	if (parent->Gets(buffer, size) == nullptr) return nullptr;
	current = parent->Tell();
	if (current - windowStart > Length)
	{
		buffer[windowStart + Length - previous] = 0;
	}
	return buffer;
}

// ---------------------------------------------------------------------------
// MemoryReader

int MemoryReader::Seek(int64_t offset, int origin)
{
	int64_t target = offset;
	if (origin == SEEK_CUR) target += position;
	else if (origin == SEEK_END) target += Length;
	if (target < 0 || target > Length) return -1;
	position = target;
	return 0;
}

int64_t MemoryReader::Read(void* buffer, int64_t length)
{
	int64_t left = Length - position;
	if (length > left) length = left;
	if (length <= 0) return 0;
	memcpy(buffer, memory + position, size_t(length));
	position += length;
	return length;
}

char* MemoryReader::Gets(char* buffer, int64_t size)
{
	return ReadTextLine(buffer, size, [this]() { return position < Length ? int(uint8_t(memory[position++])) : -1; });
}

MemoryArrayReader::MemoryArrayReader(FileData&& data) : block(std::move(data))
{
	memory = block.string();
	Length = int64_t(block.size());
}

// ---------------------------------------------------------------------------
// BufferingReader

BufferingReader::BufferingReader(FileReaderInterface* base) : baseReader(base)
{
	Length = base->Length;
	if (Length > 0)
	{
		void* storage = malloc(size_t(Length));
		if (storage != nullptr) buffer = FileData(storage, uint64_t(Length), true);
		else Length = 0;
	}
	memory = buffer.string();
}

BufferingReader::~BufferingReader()
{
	delete baseReader;
}

int BufferingReader::FillBuffer(int64_t target)
{
	if (target > Length) target = Length;
	if (target <= loaded) return 0;
	if (baseReader == nullptr) return -1;
	int64_t count = baseReader->Read(static_cast<char*>(buffer.writable()) + loaded, target - loaded);
	if (count > 0) loaded += count;
	if (loaded == Length)
	{
		delete baseReader;
		baseReader = nullptr;
	}
	return loaded >= target ? 0 : -1;
}

int BufferingReader::Seek(int64_t offset, int origin)
{
	if (MemoryReader::Seek(offset, origin) < 0) return -1;
	return FillBuffer(position);
}

int64_t BufferingReader::Read(void* destination, int64_t length)
{
	if (length <= 0) return 0;
	int64_t target = length > Length - position ? Length : position + length;
	if (FillBuffer(target) < 0) return 0;
	return MemoryReader::Read(destination, length);
}

char* BufferingReader::Gets(char* destination, int64_t size)
{
	if (size < 1) return nullptr;
	int64_t target = size > Length - position ? Length : position + size;
	if (FillBuffer(target) < 0) return nullptr;
	return MemoryReader::Gets(destination, size);
}

}
