// Every decompression method through the file system's one entry: the first
// byte picks the method and the reader kind, the next four the declared
// uncompressed length (all ones: unknown), the rest is the compressed data.

#include <cstdio>
#include <cstring>
#include <vector>

#include "filesystem/decompress.h"
#include "filesystem/resource_file.h"
#include "fuzz/fuzz_support.h"

namespace
{

const int Methods[] = {
	FileSys::MethodStored, FileSys::MethodShrink, FileSys::MethodDeflate, FileSys::MethodBzip2,
	FileSys::MethodLzma, FileSys::MethodXz, FileSys::MethodImplode, FileSys::MethodImplode + 2,
	FileSys::MethodImplode + 4, FileSys::MethodImplode + 6, FileSys::MethodLzss, FileSys::MethodZlib,
	FileSys::MethodRffCrypt, FileSys::Method7z,
};
constexpr unsigned MethodCount = sizeof(Methods) / sizeof(Methods[0]);

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	fuzzsupport::QuietPrints();
	FileSys::SetMainThread();
	if (size < 5) return 0;
	const int method = Methods[(data[0] & 0x0f) % MethodCount];
	const bool toMemory = (data[0] & 0x10) != 0;
	const bool seekable = (data[0] & 0x20) != 0;
	uint32_t declared = uint32_t(data[1]) | uint32_t(data[2]) << 8 | uint32_t(data[3]) << 16 | uint32_t(data[4]) << 24;
	const int64_t length = declared == 0xffffffffu ? -1 : int64_t(declared);

	FileSys::FileReader parent;
	parent.OpenMemory(data + 5, int64_t(size - 5));
	FileSys::FileReader unpacked;
	int flags = FileSys::DecompressThrows | (toMemory ? FileSys::DecompressToMemory : 0) |
		(seekable ? FileSys::DecompressSeekable : 0);
	try
	{
		if (!FileSys::OpenDecompressor(unpacked, parent, length, method, flags)) return 0;
		char buffer[4096];
		while (unpacked.Read(buffer, sizeof(buffer)) > 0)
		{
		}
		if (seekable)
		{
			unpacked.Seek(0, SEEK_SET);
			unpacked.Read(buffer, sizeof(buffer));
		}
	}
	catch (const FileSys::FileSystemException&)
	{
	}

	// The same bytes as an archive's compressed record, decoded in one go.
	if (length > 0 && length <= (1 << 20))
	{
		FileSys::FCompressedBuffer record;
		record.mSize = uint64_t(length);
		record.mCompressedSize = size - 5;
		record.mMethod = method;
		record.mBuffer = reinterpret_cast<char*>(const_cast<uint8_t*>(data + 5));
		std::vector<char> out(static_cast<size_t>(length));
		record.Decompress(out.data());
	}
	return 0;
}
