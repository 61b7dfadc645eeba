#pragma once
// The concrete readers behind FileReader. Windows keep absolute positions so
// that a reader over an archive member can share the archive's file.

#include <cstdint>
#include <memory>

#include "filesystem/files.h"

namespace FileSys
{

// A line of text as the readers of memory and of packed members give one:
// up to size - 1 characters through the first newline, carriage returns
// left out so that DOS text reads like Unix text, a NUL ending the line;
// null when no character was read. next() gives the following byte, or -1
// at the end.
template<class NextByte>
char* ReadTextLine(char* buffer, int64_t size, NextByte next)
{
	if (size < 1) return nullptr;
	int64_t stored = 0;
	while (stored < size - 1)
	{
		const int c = next();
		if (c <= 0) break;
		if (c == '\r') continue;
		buffer[stored++] = char(c);
		if (c == '\n') break;
	}
	if (stored == 0) return nullptr;
	buffer[stored] = 0;
	return buffer;
}

class StdFileReader : public FileReaderInterface
{
public:
	StdFileReader() = default;
	~StdFileReader() override;
	bool Open(const char* filename, int64_t start, int64_t length);

	int64_t Tell() const override { return current - windowStart; }
	int Seek(int64_t offset, int origin) override;
	int64_t Read(void* buffer, int64_t length) override;
	char* Gets(char* buffer, int64_t size) override;

private:
	// Fills the block with the file's bytes from the current position.
	bool FillBlock();

	FILE* file = nullptr;
	int descriptor = -1;
	int64_t windowStart = 0;
	int64_t current = 0;
	// A block of the file read ahead at its own position. Readers go to and
	// fro (a lump's format is probed by reading its first bytes again and
	// again): the standard stream would drop its buffer and ask the system
	// for the position at every seek.
	static constexpr int64_t BlockSize = 4096;
	std::unique_ptr<uint8_t[]> block;
	int64_t blockStart = 0;
	int64_t blockFill = 0;
};

class FileReaderRedirect : public FileReaderInterface
{
public:
	FileReaderRedirect(FileReader& parent, int64_t start, int64_t length);

	int64_t Tell() const override { return current - windowStart; }
	int Seek(int64_t offset, int origin) override;
	int64_t Read(void* buffer, int64_t length) override;
	char* Gets(char* buffer, int64_t size) override;

private:
	bool SyncParent();

	FileReader* parent;
	int64_t windowStart;
	int64_t current;
};

class MemoryReader : public FileReaderInterface
{
public:
	MemoryReader(const char* data, int64_t length) : memory(data) { Length = length; }

	int64_t Tell() const override { return position; }
	int Seek(int64_t offset, int origin) override;
	int64_t Read(void* buffer, int64_t length) override;
	char* Gets(char* buffer, int64_t size) override;
	const char* DirectBuffer() override { return memory; }

protected:
	MemoryReader() = default;
	const char* memory = nullptr;
	int64_t position = 0;
};

class MemoryArrayReader : public MemoryReader
{
public:
	explicit MemoryArrayReader(FileData&& data);

private:
	FileData block;
};

// Loads its base reader into one buffer lazily, only as far as it has been
// read or sought.
class BufferingReader : public MemoryReader
{
public:
	BufferingReader(FileReaderInterface* base);
	~BufferingReader() override;

	int Seek(int64_t offset, int origin) override;
	int64_t Read(void* buffer, int64_t length) override;
	char* Gets(char* buffer, int64_t size) override;
	const char* DirectBuffer() override { return memory; }

private:
	int FillBuffer(int64_t target);

	FileData buffer;
	FileReaderInterface* baseReader;
	int64_t loaded = 0;
};

}
