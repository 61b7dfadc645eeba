#include "tonary/src/memory_sound_file.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "tonary/src/internal.h"

namespace tonary
{

MemorySoundFile::MemorySoundFile(const uint8_t* bytes, size_t length)
	: data(bytes), size(sf_count_t(length))
{
	SF_VIRTUAL_IO io { &Length, &Seek, &Read, &Write, &Tell };
	file = sf_open_virtual(&io, SFM_READ, &info, this);
	if (file == nullptr)
	{
		SetError(std::string("Unrecognised sound data: ") + sf_strerror(nullptr));
	}
}

MemorySoundFile::~MemorySoundFile()
{
	if (file != nullptr) sf_close(file);
}

sf_count_t MemorySoundFile::Length(void* self)
{
	return static_cast<MemorySoundFile*>(self)->size;
}

sf_count_t MemorySoundFile::Seek(sf_count_t offset, int whence, void* self)
{
	auto* memory = static_cast<MemorySoundFile*>(self);
	sf_count_t target = offset;
	if (whence == SEEK_CUR) target += memory->position;
	else if (whence == SEEK_END) target += memory->size;
	if (target < 0 || target > memory->size) return -1;
	memory->position = target;
	return target;
}

sf_count_t MemorySoundFile::Read(void* buffer, sf_count_t count, void* self)
{
	auto* memory = static_cast<MemorySoundFile*>(self);
	const sf_count_t available = std::clamp<sf_count_t>(memory->size - memory->position, 0, memory->size);
	const sf_count_t taken = std::clamp<sf_count_t>(count, 0, available);
	memcpy(buffer, memory->data + memory->position, size_t(taken));
	memory->position += taken;
	return taken;
}

sf_count_t MemorySoundFile::Write(const void*, sf_count_t, void*)
{
	return 0;
}

sf_count_t MemorySoundFile::Tell(void* self)
{
	return static_cast<MemorySoundFile*>(self)->position;
}

}
