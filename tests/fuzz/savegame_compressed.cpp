// The savegame reader over a compressed record. The first byte picks the
// form: the rest of the input as text that this target packs the way the
// writer does (so the reader gets past the checksum to the text), or the
// rest as a raw record: method byte, declared size and checksum (four bytes
// each, little-endian), then the stored or deflated bytes.

#include <cstring>
#include <vector>

#include <zlib.h>

#include "filesystem/decompress.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/savegame_support.h"

namespace
{

uint32_t Little32(const uint8_t* bytes)
{
	return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

void ReadRecord(FileSys::FCompressedBuffer& record)
{
	try
	{
		FSerializer arc;
		if (arc.OpenReader(&record))
		{
			fuzzsupport::ReadSaveRecord(arc);
			arc.Close();
		}
	}
	catch (const CRecoverableError&)
	{
	}
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	fuzzsupport::QuietPrints();
	fuzzsupport::StartObjects();
	if (size < 1) return 0;
	FileSys::FCompressedBuffer record;
	std::vector<char> bytes;
	if ((data[0] & 1) == 0)
	{
		// Packed here with the writer's settings: raw deflate, level 9.
		uLongf room = compressBound(uLong(size));
		bytes.resize(room + 16);
		z_stream stream {};
		if (deflateInit2(&stream, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK) return 0;
		stream.next_in = const_cast<Bytef*>(data + 1);
		stream.avail_in = uInt(size - 1);
		stream.next_out = reinterpret_cast<Bytef*>(bytes.data());
		stream.avail_out = uInt(bytes.size());
		const int result = deflate(&stream, Z_FINISH);
		deflateEnd(&stream);
		if (result != Z_STREAM_END) return 0;
		bytes.resize(stream.total_out);
		record.mMethod = FileSys::MethodDeflate;
		record.mSize = size - 1;
		record.mCRC32 = uint32_t(crc32(0, data + 1, uInt(size - 1)));
	}
	else
	{
		if (size < 10) return 0;
		record.mMethod = (data[1] & 1) ? FileSys::MethodDeflate : FileSys::MethodStored;
		record.mSize = Little32(data + 2);
		record.mCRC32 = Little32(data + 6);
		bytes.assign(data + 10, data + size);
	}
	if (bytes.empty()) return 0;
	record.mCompressedSize = bytes.size();
	record.mBuffer = bytes.data();
	ReadRecord(record);
	fuzzsupport::FreeObjects();
	return 0;
}
