#include "filesystem/zip_writer.h"

#include "filesystem/zip_records.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

namespace FileSys
{

using namespace zip;

namespace
{

constexpr uint64_t Limit32 = uint64_t(1) << 32;
constexpr size_t MaxMembers = 65535;
constexpr uint16_t VersionNeeded = 20;

struct ZipMethod
{
	uint16_t method;
	uint16_t flags;
};

// Codes above MethodLzss are the file system's own and mean nothing to ZIP.
bool MapMethod(int method, ZipMethod& result)
{
	if (method < 0 || method >= MethodLzss) return false;
	if (method >= MethodImplode && method <= MethodImplodeLast)
	{
		result = { 6, uint16_t(method - MethodImplode) };
	}
	else if (method == MethodDeflate)
	{
		// "Maximum compression" as the serializer's deflate writes it.
		result = { uint16_t(MethodDeflate), 2 };
	}
	else
	{
		result = { uint16_t(method), 0 };
	}
	return true;
}

void Put16(uint8_t* out, uint32_t value)
{
	out[0] = uint8_t(value);
	out[1] = uint8_t(value >> 8);
}

void Put32(uint8_t* out, uint32_t value)
{
	Put16(out, value & 0xffff);
	Put16(out + 2, value >> 16);
}

std::pair<uint16_t, uint16_t> DosTimeNow()
{
	time_t now = time(nullptr);
	struct tm local;
	if (now == time_t(-1) || localtime_r(&now, &local) == nullptr || local.tm_year < 80) return { 0, 0 };
	uint16_t dosTime = uint16_t(local.tm_hour * 2048 + local.tm_min * 32 + local.tm_sec / 2);
	uint16_t dosDate = uint16_t((local.tm_year - 80) * 512 + (local.tm_mon + 1) * 32 + local.tm_mday);
	return { dosTime, dosDate };
}

bool WriteAll(FileWriter* file, const void* data, uint64_t length)
{
	return length == 0 || file->Write(data, length) == length;
}

// Everything a record needs must fit the classic 16- and 32-bit fields.
bool Representable(const FCompressedBuffer& member)
{
	ZipMethod method;
	return MapMethod(member.mMethod, method) && member.filename != nullptr && strlen(member.filename) <= 0xffff && member.mSize < Limit32 &&
		member.mCompressedSize < Limit32 && (member.mCompressedSize == 0 || member.mBuffer != nullptr);
}

bool WriteMembers(FileWriter* file, const FCompressedBuffer* content, size_t count,
	std::pair<uint16_t, uint16_t>& dostime)
{
	std::vector<uint32_t> offsets;
	offsets.reserve(count);
	for (size_t i = 0; i < count; i++)
	{
		const FCompressedBuffer& member = content[i];
		ZipMethod method;
		if (!MapMethod(member.mMethod, method)) return false;
		const int64_t offset = file->Tell();
		if (offset < 0 || uint64_t(offset) >= Limit32)
		{
			errno = EFBIG;
			return false;
		}
		const size_t nameLength = strlen(member.filename);

		uint8_t header[LocalHeaderSize];
		Put32(header, LocalHeaderSignature);
		Put16(header + 4, VersionNeeded);
		Put16(header + 6, method.flags);
		Put16(header + 8, method.method);
		Put16(header + 10, dostime.first);
		Put16(header + 12, dostime.second);
		Put32(header + 14, member.mCRC32);
		Put32(header + 18, uint32_t(member.mCompressedSize));
		Put32(header + 22, uint32_t(member.mSize));
		Put16(header + 26, uint32_t(nameLength));
		Put16(header + 28, 0);
		if (!WriteAll(file, header, sizeof(header)) || !WriteAll(file, member.filename, nameLength) ||
			!WriteAll(file, member.mBuffer, member.mCompressedSize))
		{
			return false;
		}
		offsets.push_back(uint32_t(offset));
	}

	const int64_t directoryOffset = file->Tell();
	if (directoryOffset < 0 || uint64_t(directoryOffset) >= Limit32)
	{
		errno = EFBIG;
		return false;
	}
	for (size_t i = 0; i < count; i++)
	{
		if (AppendCentralDirectory(file, content[i], dostime, int(offsets[i])) != 0) return false;
	}
	const int64_t directoryEnd = file->Tell();
	if (directoryEnd < directoryOffset || uint64_t(directoryEnd) >= Limit32)
	{
		errno = EFBIG;
		return false;
	}

	uint8_t end[EndRecordSize];
	Put32(end, EndSignature);
	Put16(end + 4, 0);
	Put16(end + 6, 0);
	Put16(end + 8, uint32_t(count));
	Put16(end + 10, uint32_t(count));
	Put32(end + 12, uint32_t(directoryEnd - directoryOffset));
	Put32(end + 16, uint32_t(directoryOffset));
	Put16(end + 20, 0);
	return WriteAll(file, end, sizeof(end));
}

}

int AppendCentralDirectory(FileWriter* file, const FCompressedBuffer& content, std::pair<uint16_t, uint16_t>& dostime,
	int position)
{
	ZipMethod method;
	if (file == nullptr || !MapMethod(content.mMethod, method)) return -1;
	const size_t nameLength = content.filename != nullptr ? strlen(content.filename) : 0;

	uint8_t record[CentralRecordSize] = {};
	Put32(record, CentralSignature);
	Put16(record + 4, VersionNeeded);
	Put16(record + 6, VersionNeeded);
	Put16(record + 8, method.flags);
	Put16(record + 10, method.method);
	Put16(record + 12, dostime.first);
	Put16(record + 14, dostime.second);
	Put32(record + 16, content.mCRC32);
	Put32(record + 20, uint32_t(content.mCompressedSize));
	Put32(record + 24, uint32_t(content.mSize));
	Put16(record + 28, uint32_t(nameLength));
	Put32(record + 42, uint32_t(position));
	if (!WriteAll(file, record, sizeof(record)) || !WriteAll(file, content.filename, nameLength)) return -1;
	return 0;
}

bool WriteZip(const char* filename, const FCompressedBuffer* content, size_t count)
{
	if (filename == nullptr || (count > 0 && content == nullptr))
	{
		errno = EINVAL;
		return false;
	}
	if (count > MaxMembers)
	{
		errno = EFBIG;
		return false;
	}
	for (size_t i = 0; i < count; i++)
	{
		if (!Representable(content[i]))
		{
			errno = EINVAL;
			return false;
		}
	}
	std::pair<uint16_t, uint16_t> dostime = DosTimeNow();

	errno = 0;
	std::unique_ptr<FileWriter> file(FileWriter::Open(filename));
	if (file == nullptr)
	{
		if (errno == 0) errno = EIO;
		return false;
	}
	bool written = WriteMembers(file.get(), content, count, dostime);
	// The last bytes reach the disk only at the close: a full disk shows here.
	written = file->Close() && written;
	file.reset();
	if (!written)
	{
		const int error = errno != 0 ? errno : EIO;
		remove(filename);
		errno = error;
	}
	return written;
}

}
