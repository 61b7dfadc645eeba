#pragma once
// Helpers shared by the probes of the simple archive formats: fixed-size
// directory records read from a file whose header has not been trusted yet.

#include "filesystem/resource_file.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace FileSys::probe
{

inline uint32_t Get32(const uint8_t* bytes)
{
	return uint32_t(bytes[0]) | (uint32_t(bytes[1]) << 8) | (uint32_t(bytes[2]) << 16) | (uint32_t(bytes[3]) << 24);
}

inline uint64_t FileLength(FileReader& file)
{
	int64_t length = file.GetLength();
	return length > 0 ? uint64_t(length) : 0;
}

// Reads size bytes at an absolute position; bytes that do not arrive are
// zero. Answers whether all of them arrived.
inline bool ReadAt(FileReader& file, uint64_t position, void* buffer, size_t size)
{
	if (size == 0) return true;
	memset(buffer, 0, size);
	if (file.Seek(int64_t(position), SEEK_SET) != 0) return false;
	return file.Read(buffer, int64_t(size)) == int64_t(size);
}

// Answers whether the first bytes of the file equal the signature; the reader
// is left at the start either way.
inline bool HasSignature(FileReader& file, const char* signature, size_t size)
{
	char bytes[16] = {};
	file.Seek(0, SEEK_SET);
	bool complete = file.Read(bytes, int64_t(size)) == int64_t(size);
	file.Seek(0, SEEK_SET);
	return complete && memcmp(bytes, signature, size) == 0;
}

// A name field of a directory record: cut at its first zero and at the
// field's size, whether or not the field holds a terminator.
inline std::string FieldName(const uint8_t* field, size_t size)
{
	size_t length = 0;
	while (length < size && field[length] != 0) length++;
	return std::string(reinterpret_cast<const char*>(field), length);
}

// Whether count records of recordSize bytes starting at offset lie inside a
// file of the given length. Computed so that no count from the file can wrap.
inline bool DirectoryFits(uint64_t offset, uint64_t count, uint64_t recordSize, uint64_t fileLength)
{
	if (offset > fileLength) return false;
	return count <= (fileLength - offset) / recordSize;
}

// Reads the count records of recordSize bytes at offset. A directory that
// does not fit in the file (a negative count from a signed field never does),
// or that counts more entries than an archive may hold, is reported and
// refused, with the reader back at the start.
inline bool ReadDirectory(FileReader& file, uint64_t offset, int64_t count, uint64_t recordSize,
	std::vector<uint8_t>& directory, const char* filename, FSMessageFunc callback)
{
	if (count < 0 || !DirectoryFits(offset, uint64_t(count), recordSize, FileLength(file)))
	{
		callback(FSMessageLevelError, "%s: Directory does not fit in the file.\n", filename);
		file.Seek(0, SEEK_SET);
		return false;
	}
	if (!EntryCountFits(filename, uint64_t(count), callback))
	{
		file.Seek(0, SEEK_SET);
		return false;
	}
	directory.resize(size_t(count) * recordSize);
	ReadAt(file, offset, directory.data(), directory.size());
	return true;
}

}
