#pragma once
// Readers, writers and the exception of the file-system library. Readers
// report failure through their results (negative Seek, short Read, null Gets)
// and never throw.

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <vector>

namespace FileSys
{

class FileSystemException : public std::exception
{
public:
	explicit FileSystemException(const char* format, ...)
#if defined(__GNUC__)
		__attribute__((format(printf, 2, 3)))
#endif
		;
	FileSystemException(const char* format, va_list arguments);
	const char* what() const noexcept override { return message; }

protected:
	char message[1024];
};

// A byte block from a whole-block read. An owned block came from malloc and is
// freed by its last owner; a borrowed one points into memory that outlives it.
class FileData
{
public:
	FileData() = default;
	FileData(void* memory, uint64_t length, bool ownsMemory) : block(memory), length(length), owned(ownsMemory) {}
	FileData(const FileData& other);
	FileData(FileData&& other) noexcept;
	FileData& operator=(const FileData& other);
	FileData& operator=(FileData&& other) noexcept;
	~FileData() { clear(); }

	const void* data() const { return block; }
	void* writable() { return block; }
	const uint8_t* bytes() const { return static_cast<const uint8_t*>(block); }
	const char* string() const { return static_cast<const char*>(block); }
	uint64_t size() const { return length; }
	bool isOwned() const { return owned; }
	bool empty() const { return length == 0; }

	// Gives up the block without freeing it; the caller becomes its owner.
	void* release();
	void clear();

private:
	void* block = nullptr;
	uint64_t length = 0;
	bool owned = true;
};

class FileReaderInterface
{
public:
	int64_t Length = -1;

	virtual ~FileReaderInterface() = default;
	virtual int64_t Tell() const = 0;
	virtual int Seek(int64_t offset, int origin) = 0;
	virtual int64_t Read(void* buffer, int64_t length) = 0;
	virtual char* Gets(char* buffer, int64_t size) = 0;
	virtual const char* DirectBuffer() { return nullptr; }
	int64_t GetLength() const { return Length; }
};

class FileReader;
bool OpenDecompressor(FileReader& self, FileReader& parent, int64_t length, int method, int flags);

// The owning handle around one reader. Every call on a closed handle fails
// the same way a reader reports failure.
class FileReader
{
public:
	FileReader() = default;
	explicit FileReader(FileReaderInterface* reader) : mReader(reader) {}
	FileReader(FileReader&& other) noexcept : mReader(other.mReader) { other.mReader = nullptr; }
	FileReader& operator=(FileReader&& other) noexcept;
	FileReader(const FileReader&) = delete;
	FileReader& operator=(const FileReader&) = delete;
	~FileReader() { Close(); }

	bool isOpen() const { return mReader != nullptr; }
	bool IsOpen() const { return mReader != nullptr; }
	void Close();

	bool OpenFile(const char* filename, int64_t start = 0, int64_t length = -1, bool buffered = false);
	bool OpenFilePart(FileReader& parent, int64_t start, int64_t length);
	bool OpenMemory(const void* data, int64_t length);
	bool OpenMemoryArray(FileData& data);

	int64_t GetLength() const { return mReader ? mReader->Length : 0; }
	int64_t Tell() const { return mReader ? mReader->Tell() : 0; }
	int Seek(int64_t offset, int origin) { return mReader ? mReader->Seek(offset, origin) : -1; }
	int64_t Read(void* buffer, int64_t length) { return mReader ? mReader->Read(buffer, length) : 0; }
	char* Gets(char* buffer, int64_t size) { return mReader ? mReader->Gets(buffer, size) : nullptr; }
	const char* DirectBuffer() { return mReader ? mReader->DirectBuffer() : nullptr; }

	// An owned block of up to `size` bytes from the current position.
	FileData Read(uint64_t size);
	// The reader's whole Length plus `extra` zero bytes; empty when the reader
	// cannot deliver all of it.
	FileData ReadPadded(uint64_t extra);

	uint8_t ReadU8() { return uint8_t(ReadLE(1)); }
	int8_t ReadS8() { return int8_t(ReadLE(1)); }
	uint16_t ReadU16() { return uint16_t(ReadLE(2)); }
	int16_t ReadS16() { return int16_t(ReadLE(2)); }
	uint32_t ReadU32() { return uint32_t(ReadLE(4)); }
	int32_t ReadS32() { return int32_t(ReadLE(4)); }
	uint16_t ReadU16BE() { return uint16_t(ReadBE(2)); }
	uint32_t ReadU32BE() { return uint32_t(ReadBE(4)); }
	int32_t ReadS32BE() { return int32_t(ReadBE(4)); }

	FileReaderInterface* GetInterface() { return mReader; }

private:
	// Bytes that do not arrive count as zero.
	uint64_t ReadLE(int count);
	uint64_t ReadBE(int count);
	void Replace(FileReaderInterface* reader);

	friend bool OpenDecompressor(FileReader& self, FileReader& parent, int64_t length, int method, int flags);

	FileReaderInterface* mReader = nullptr;
};

FILE* myfopen(const char* name, const char* mode);

class FileWriter
{
public:
	FileWriter() = default;
	explicit FileWriter(FILE* file) : File(file) {}
	FileWriter(const FileWriter&) = delete;
	FileWriter& operator=(const FileWriter&) = delete;
	virtual ~FileWriter();

	static FileWriter* Open(const char* filename);
	bool OpenDirect(const char* filename);

	virtual uint64_t Write(const void* data, uint64_t length);
	virtual int64_t Tell();
	virtual int Seek(int64_t offset, int origin);
	// False when the final flush failed: the file on disk is incomplete.
	virtual bool Close();

	uint64_t Printf(const char* format, ...)
#if defined(__GNUC__)
		__attribute__((format(printf, 2, 3)))
#endif
		;

protected:
	FILE* File = nullptr;
};

// Collects everything written in memory. Tell and Seek work on the write
// position, so writers that patch recorded offsets later get correct data.
class BufferWriter : public FileWriter
{
public:
	uint64_t Write(const void* data, uint64_t length) override;
	int64_t Tell() override { return int64_t(position); }
	int Seek(int64_t offset, int origin) override;
	bool Close() override { return true; }

	std::vector<uint8_t>* GetBuffer() { return &buffer; }
	// Hands the bytes to the caller and leaves the writer empty.
	std::vector<uint8_t> TakeBuffer();

private:
	std::vector<uint8_t> buffer;
	uint64_t position = 0;
};

}
