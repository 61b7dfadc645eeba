#include "filesystem/files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

namespace FileSys
{

FileWriter::~FileWriter()
{
	if (File != nullptr) fclose(File);
}

FileWriter* FileWriter::Open(const char* filename)
{
	auto writer = new FileWriter;
	if (!writer->OpenDirect(filename))
	{
		// The caller reports the system's reason.
		const int error = errno;
		delete writer;
		errno = error;
		return nullptr;
	}
	return writer;
}

bool FileWriter::OpenDirect(const char* filename)
{
	FILE* file = myfopen(filename, "wb");
	if (file == nullptr) return false;
	if (File != nullptr) fclose(File);
	File = file;
	return true;
}

uint64_t FileWriter::Write(const void* data, uint64_t length)
{
	if (File == nullptr || length == 0) return 0;
	return fwrite(data, 1, size_t(length), File);
}

int64_t FileWriter::Tell()
{
	return File != nullptr ? int64_t(ftello(File)) : 0;
}

int FileWriter::Seek(int64_t offset, int origin)
{
	return File != nullptr ? fseeko(File, offset, origin) : 0;
}

bool FileWriter::Close()
{
	if (File == nullptr) return true;
	bool flushed = fclose(File) == 0;
	File = nullptr;
	return flushed;
}

uint64_t FileWriter::Printf(const char* format, ...)
{
	va_list arguments;
	va_start(arguments, format);
	va_list measuring;
	va_copy(measuring, arguments);
	int length = vsnprintf(nullptr, 0, format, measuring);
	va_end(measuring);
	if (length <= 0)
	{
		va_end(arguments);
		return 0;
	}
	std::string text(size_t(length) + 1, '\0');
	vsnprintf(text.data(), text.size(), format, arguments);
	va_end(arguments);
	return Write(text.data(), uint64_t(length));
}

uint64_t BufferWriter::Write(const void* data, uint64_t length)
{
	if (length == 0) return 0;
	uint64_t end = position + length;
	if (end > buffer.size())
	{
		if (end > buffer.capacity()) buffer.reserve(std::max<uint64_t>(buffer.capacity() * 2, end));
		buffer.resize(end);
	}
	memcpy(buffer.data() + position, data, size_t(length));
	position = end;
	return length;
}

int BufferWriter::Seek(int64_t offset, int origin)
{
	int64_t target = offset;
	if (origin == SEEK_CUR) target += int64_t(position);
	else if (origin == SEEK_END) target += int64_t(buffer.size());
	if (target < 0 || uint64_t(target) > buffer.size()) return -1;
	position = uint64_t(target);
	return 0;
}

std::vector<uint8_t> BufferWriter::TakeBuffer()
{
	std::vector<uint8_t> result = std::move(buffer);
	buffer.clear();
	position = 0;
	return result;
}

}
