#pragma once
// libsndfile over bytes in memory: sound effects, sample songs.

#include <cstdint>
#include <vector>

#include <sndfile.h>

namespace tonary
{

class MemorySoundFile
{
public:
	// The bytes must outlive the file.
	MemorySoundFile(const uint8_t* data, size_t size);
	~MemorySoundFile();
	MemorySoundFile(const MemorySoundFile&) = delete;
	MemorySoundFile& operator=(const MemorySoundFile&) = delete;

	// Null when libsndfile does not take the bytes (the error is set).
	SNDFILE* File() const { return file; }
	const SF_INFO& Info() const { return info; }

private:
	static sf_count_t Length(void* self);
	static sf_count_t Seek(sf_count_t offset, int whence, void* self);
	static sf_count_t Read(void* buffer, sf_count_t count, void* self);
	static sf_count_t Write(const void* buffer, sf_count_t count, void* self);
	static sf_count_t Tell(void* self);

	const uint8_t* data;
	sf_count_t size;
	sf_count_t position = 0;
	SF_INFO info {};
	SNDFILE* file = nullptr;
};

}
