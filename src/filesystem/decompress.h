#pragma once
// Decompressing readers for archive members and compressed data blocks.

#include "filesystem/files.h"

namespace FileSys
{

// ZIP's own numbers lie below 1000; the file system's own start at 1000.
enum CompressionMethod
{
	MethodStored = 0,
	MethodShrink = 1,
	MethodDeflate = 8,
	MethodBzip2 = 12,
	MethodLzma = 14,
	MethodXz = 95,
	// Implode carries the member's general-purpose flags & 6 added to it.
	MethodImplode = 1000,
	MethodImplodeLast = 1006,
	MethodLzss = 1337,
	MethodZlib = 1338,
	MethodRffCrypt = 1339,
	Method7z = 0x7fff,
};

enum DecompressorFlags
{
	DecompressOwnsParent = 1,
	DecompressSeekable = 2,
	DecompressThrows = 4,
	DecompressToMemory = 8,
};

// Installs a reader in `self` that delivers `length` uncompressed bytes decoded
// from `parent`. A length of -1 means the size is unknown: a stream reader
// then delivers until the data ends, and a memory result holds everything the
// stream produced. On failure `self` keeps its old reader.
bool OpenDecompressor(FileReader& self, FileReader& parent, int64_t length, int method, int flags);

// An archive member's raw bytes together with how to unpack them.
struct FCompressedBuffer
{
	uint64_t mSize = 0;
	uint64_t mCompressedSize = 0;
	int mMethod = MethodStored;
	uint32_t mCRC32 = 0;
	char* mBuffer = nullptr;
	const char* filename = nullptr;

	// Fills `destination` with mSize bytes; false when the data cannot
	// deliver all of them. Never throws.
	bool Decompress(char* destination) const;
	// False when mSize is more than mCompressedSize bytes of this method can
	// produce: such a record is damaged, and its size must not size a buffer.
	bool DeclaredSizeFits() const;
	// Frees the buffer (allocated with new[]) and forgets the sizes.
	void Clean()
	{
		delete[] mBuffer;
		mBuffer = nullptr;
		mSize = mCompressedSize = 0;
	}
};

}
