#include "filesystem/decompressor.h"
#include "filesystem/file_readers.h"
#include "filesystem/resource_file.h"
#include "filesystem/zip_exploder.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace FileSys
{

// ---------------------------------------------------------------------------
// DecompressorBase

void DecompressorBase::DecompressionError(const char* format, ...) const
{
	if (!throwOnError) return;
	va_list arguments;
	va_start(arguments, format);
	FileSystemException error(format, arguments);
	va_end(arguments);
	throw error;
}

bool DecompressorBase::AttachParent(FileReader* parent)
{
	if (parentInUse != nullptr)
	{
		DecompressionError("File already open");
		return false;
	}
	parentInUse = parent;
	return true;
}

int64_t DecompressorBase::FillInput(void* buffer, int64_t size)
{
	int64_t count = parentInUse->Read(buffer, size);
	if (count < 0) count = 0;
	if (count < size) endOfInput = true;
	return count;
}

// ---------------------------------------------------------------------------
// OpenDecompressor

namespace
{

constexpr int64_t MaxWholeMemberSize = int64_t(1) << 31;

bool Refuse(bool throws, const char* message)
{
	if (throws) throw FileSystemException("%s", message);
	return false;
}

FileData AllocateBlock(int64_t length)
{
	if (length <= 0) return FileData();
	void* memory = calloc(size_t(length), 1);
	if (memory == nullptr) return FileData();
	return FileData(memory, uint64_t(length), true);
}

uint32_t CompressedByteCount(FileReader& parent)
{
	int64_t length = parent.GetLength();
	if (length <= 0) return 0;
	return length > int64_t(UINT32_MAX) ? UINT32_MAX : uint32_t(length);
}

constexpr int64_t NoBound = -1;

// The most bytes `method` can produce from `compressedSize` bytes, so that a
// declared size can be checked before it sizes an allocation; NoBound where
// the true bound is too large to be of use (bzip2 blocks, LZMA's range coder)
// or the compressed size is unknown.
int64_t MaxDecodedSize(int method, int64_t compressedSize)
{
	if (compressedSize < 0) return NoBound;
	// Far below any of the products' overflow.
	const int64_t in = compressedSize < (int64_t(1) << 40) ? compressedSize : int64_t(1) << 40;
	switch (method)
	{
	case MethodLzss:
		// One flag byte per eight tokens; a 2-byte reference copies at most
		// 16 bytes, so 17 bytes give at most 128.
		return in * 8;
	case MethodDeflate:
	case MethodZlib:
		// A 258-byte match costs at least a 1-bit length and a 1-bit distance code.
		return in * 1032;
	case MethodShrink:
	{
		// Codes take 9 bits or more. The string of a code visits distinct
		// codes, each defined by an earlier read but for one free code and
		// the root, so it is at most three longer than the number of codes
		// read before it, and never longer than the table (the decoder stops
		// there).
		const int64_t codes = in * 8 / 9 + 1;
		return codes * (codes + 3 < 8192 ? codes + 3 : 8192);
	}
	case MethodRffCrypt:
		return in;
	default:
		if (method >= MethodImplode && method <= MethodImplodeLast)
		{
			// The longest match, 321 bytes, costs at least 16 bits: the flag,
			// 6 low distance bits, a 1-bit length code for 63 and its 8 extra
			// bits (a distance from a sparse tree may cost none).
			return in * 161;
		}
		return NoBound;
	}
}

// A declared size larger than the data can produce is damage; refusing it
// here keeps it from sizing an allocation.
bool DeclaredSizeFits(int method, int64_t length, int64_t compressedSize, bool throws)
{
	const int64_t bound = MaxDecodedSize(method, compressedSize);
	if (bound == NoBound || length <= bound) return true;
	if (throws)
	{
		throw FileSystemException("Declared size of %lld bytes is more than %lld compressed bytes can produce",
			static_cast<long long>(length), static_cast<long long>(compressedSize));
	}
	return false;
}

// A claim the data could back may still be more than any real member holds.
// Formats that know their members' sizes when they open leave such members
// out there; this holds for the rest (a WAD's LZSS lumps) before a decoder
// sizes a buffer by the claim.
bool WithinMemberLimit(int64_t length, bool throws)
{
	if (length < 0 || uint64_t(length) <= resourceLimits.packedMemberSize) return true;
	if (throws)
	{
		throw FileSystemException("Declared size of %lld bytes is more than the %llu a packed member may hold",
			static_cast<long long>(length), static_cast<unsigned long long>(resourceLimits.packedMemberSize));
	}
	return false;
}

// Implode and shrink decode the whole member at once into memory.
bool DecodeLegacyZip(FileReader& self, FileReader& parent, int64_t length, int method, bool throws)
{
	const char* failure = method == MethodShrink ? "DecompressShrink failed" : "DecompressImplode failed";
	// The declared size is untrusted: refuse it before it sizes an allocation.
	if (length < 0 || length >= MaxWholeMemberSize) return Refuse(throws, failure);
	const int64_t bound = MaxDecodedSize(method, parent.GetLength());
	if (bound != NoBound && length > bound) return Refuse(throws, failure);
	if (!WithinMemberLimit(length, throws)) return false;
	FileData block = AllocateBlock(length);
	if (length > 0 && block.size() == 0) return Refuse(throws, "Out of memory: the decoded member could not be held");
	auto out = static_cast<uint8_t*>(block.writable());
	const uint32_t compressedSize = CompressedByteCount(parent);
	const int status = method == MethodShrink
		? ShrinkLoop(out, uint32_t(length), parent, compressedSize)
		: FZipExploder().Explode(out, uint32_t(length), parent, compressedSize, method - MethodImplode);
	if (status != 0) return Refuse(throws, failure);
	self = FileReader(new MemoryArrayReader(std::move(block)));
	return true;
}

bool DecodeRffCrypt(FileReader& self, FileReader& parent, int64_t length, bool throws)
{
	if (length < 0) length = parent.GetLength();
	if (!DeclaredSizeFits(MethodRffCrypt, length, parent.GetLength(), throws)) return false;
	FileData block = length > 0 ? parent.Read(uint64_t(length)) : FileData();
	auto bytes = static_cast<uint8_t*>(block.writable());
	uint64_t scrambled = block.size() < 256 ? block.size() : 256;
	for (uint64_t i = 0; i < scrambled; i++) bytes[i] ^= uint8_t(i >> 1);
	self = FileReader(new MemoryArrayReader(std::move(block)));
	return true;
}

// Decodes into a block that grows as data arrives: up to the stream's end
// when `length` is -1, else exactly `length` bytes, where a declared size
// that nothing bounds costs only what the data really produces.
bool DecodeGrowing(DecompressorBase& decoder, int64_t length, FileData& result)
{
	// One block grown with realloc, which moves a large block by remapping
	// its pages: the decoded bytes are never held twice.
	std::unique_ptr<uint8_t, decltype(&free)> block(nullptr, free);
	size_t filled = 0;
	int64_t chunk = 65536;
	for (;;)
	{
		if (length >= 0 && int64_t(filled) + chunk > length) chunk = length - int64_t(filled);
		if (chunk == 0) break;
		auto grown = static_cast<uint8_t*>(realloc(block.get(), filled + size_t(chunk)));
		if (grown == nullptr)
		{
			decoder.DecompressionError("Out of memory: %zu bytes of decoded data could not be held", filled + size_t(chunk));
			return false;
		}
		static_cast<void>(block.release());
		block.reset(grown);
		const int64_t count = decoder.Produce(block.get() + filled, chunk);
		filled += size_t(count);
		if (count < chunk) break;
		if (chunk < (int64_t(1) << 24)) chunk *= 2;
	}
	if (decoder.state == DecompressorBase::StreamState::Corrupt)
	{
		decoder.DecompressionError("%s", decoder.CorruptMessage());
		return false;
	}
	const bool ranOut = length >= 0
		? int64_t(filled) < length
		: decoder.state == DecompressorBase::StreamState::Truncated && decoder.NeedsEndMark();
	if (ranOut)
	{
		decoder.DecompressionError("%s", decoder.RanOutMessage());
		return false;
	}
	if (filled == 0)
	{
		result = FileData();
		return true;
	}
	// The last chunk's unused tail goes back.
	if (auto fitted = static_cast<uint8_t*>(realloc(block.get(), filled)))
	{
		static_cast<void>(block.release());
		block.reset(fitted);
	}
	result = FileData(block.release(), filled, true);
	return true;
}

bool DecodeKnownSize(DecompressorBase& decoder, int64_t length, FileData& result)
{
	result = AllocateBlock(length);
	if (length > 0 && result.size() == 0)
	{
		decoder.DecompressionError("Out of memory: %lld bytes of decoded data could not be held",
			static_cast<long long>(length));
		return false;
	}
	int64_t count = length > 0 ? decoder.Produce(result.writable(), length) : 0;
	if (decoder.state == DecompressorBase::StreamState::Corrupt)
	{
		decoder.DecompressionError("%s", decoder.CorruptMessage());
		return false;
	}
	if (count < length)
	{
		decoder.DecompressionError("%s", decoder.RanOutMessage());
		return false;
	}
	return true;
}

std::unique_ptr<DecompressorBase> CreateStreamDecoder(int method, bool throws)
{
	switch (method)
	{
	case MethodDeflate:
	case MethodZlib: return CreateZlibDecompressor(throws);
	case MethodBzip2: return CreateBzip2Decompressor(throws);
	case MethodLzma: return CreateLzmaDecompressor(throws);
	case MethodXz: return CreateXzDecompressor(throws);
	case MethodLzss: return CreateLzssDecompressor(throws);
	default: return nullptr;
	}
}

// A stream decoder that can also tell, seek and read lines, as every picture,
// sound and music reader expects of a lump: a PNG's reader skips chunks and
// comes back to its image data, and a deflated PNG in a PK3 stopped the level
// with "Cannot seek in decompressor stream". It seeks forward by decoding
// what it skips and backward by starting the stream again from the start of
// the compressed data, so a member costs no more memory than a plain stream.
// The last piece decoded stays at hand, so short steps back cost nothing.
class SeekableDecompressor final : public FileReaderInterface
{
public:
	SeekableDecompressor(FileReader& source, bool ownsSource, int method, bool throws, int64_t length)
		: method(method), throws(throws)
	{
		if (ownsSource)
		{
			ownSource = std::move(source);
			parent = &ownSource;
		}
		else
		{
			parent = &source;
		}
		parentStart = parent->Tell();
		Length = length;
	}

	// The opening step of a fresh decoder at the start of the compressed data.
	bool Start()
	{
		if (opened && parent->Seek(parentStart, SEEK_SET) != 0)
		{
			decoder.reset();
			return false;
		}
		opened = true;
		decoder = CreateStreamDecoder(method, throws);
		decoded = 0;
		piece.clear();
		piecePosition = 0;
		if (decoder != nullptr && decoder->Open(parent, method)) return true;
		decoder.reset();
		return false;
	}

	int64_t Tell() const override { return decoded - int64_t(piece.size() - piecePosition); }

	FileReader& TakeSource() { return ownSource; }

	int Seek(int64_t offset, int origin) override
	{
		int64_t target = offset;
		if (origin == SEEK_CUR) target = Tell() + offset;
		else if (origin == SEEK_END)
		{
			// The end of a stream of unknown size is found only by decoding
			// it, which no caller needs.
			if (Length < 0) return -1;
			target = Length + offset;
		}
		if (target < 0 || (Length >= 0 && target > Length)) return -1;
		// Within the piece at hand.
		const int64_t pieceStart = decoded - int64_t(piece.size());
		if (target >= pieceStart && target <= decoded)
		{
			piecePosition = size_t(target - pieceStart);
			return 0;
		}
		if (target < pieceStart && !Start()) return -1;
		piece.clear();
		piecePosition = 0;
		uint8_t scratch[16384];
		while (decoded < target)
		{
			const int64_t step = target - decoded < int64_t(sizeof(scratch)) ? target - decoded : int64_t(sizeof(scratch));
			if (Pull(scratch, step) < step) return -1;
		}
		return 0;
	}

	int64_t Read(void* buffer, int64_t length) override
	{
		if (length <= 0 || decoder == nullptr) return 0;
		if (Length >= 0 && length > Length - Tell()) length = Length - Tell();
		auto out = static_cast<uint8_t*>(buffer);
		int64_t delivered = 0;
		if (piecePosition < piece.size())
		{
			const size_t held = piece.size() - piecePosition;
			const size_t count = uint64_t(length) < held ? size_t(length) : held;
			memcpy(out, piece.data() + piecePosition, count);
			piecePosition += count;
			delivered = int64_t(count);
		}
		if (delivered < length)
		{
			piece.clear();
			piecePosition = 0;
			delivered += Pull(out + delivered, length - delivered);
		}
		return delivered;
	}

	char* Gets(char* buffer, int64_t size) override
	{
		return ReadTextLine(buffer, size, [this]() {
			if (piecePosition == piece.size() && !NextPiece()) return -1;
			return int(uint8_t(piece[piecePosition++]));
		});
	}

private:
	// Decodes up to `length` bytes, reporting damage as the decoder's read
	// does: zlib and bzip2 deliver a request whole or not at all, except
	// where a stream of unknown size reaches its own end.
	int64_t Pull(void* buffer, int64_t length)
	{
		if (decoder == nullptr) return 0;
		const int64_t count = decoder->Produce(buffer, length);
		decoded += count;
		if (decoder->state == DecompressorBase::StreamState::Corrupt)
		{
			decoder->DecompressionError("%s", decoder->CorruptMessage());
			return 0;
		}
		const bool endedAsItShould = Length < 0 && decoder->state == DecompressorBase::StreamState::Ended;
		if (count < length && decoder->WholeRequestsOnly() && !endedAsItShould)
		{
			decoder->DecompressionError("%s", decoder->RanOutMessage());
			return 0;
		}
		return count;
	}

	// Decodes the next piece for line reading; false at the end.
	bool NextPiece()
	{
		int64_t size = PieceSize;
		if (Length >= 0 && size > Length - decoded) size = Length - decoded;
		piece.resize(size_t(size > 0 ? size : 0));
		piecePosition = 0;
		if (size > 0) piece.resize(size_t(Pull(piece.data(), size)));
		return !piece.empty();
	}

	static constexpr int64_t PieceSize = 4096;

	std::unique_ptr<DecompressorBase> decoder;
	FileReader ownSource;
	FileReader* parent = nullptr;
	int64_t parentStart = 0;
	bool opened = false;
	int method;
	bool throws;
	// Bytes decoded from the start of the stream.
	int64_t decoded = 0;
	// The last piece decoded for line reading; bytes before piecePosition
	// were delivered.
	std::vector<uint8_t> piece;
	size_t piecePosition = 0;
};

}

bool OpenDecompressor(FileReader& self, FileReader& parent, int64_t length, int method, int flags)
{
	const bool throws = (flags & DecompressThrows) != 0;
	if (method == MethodShrink || (method >= MethodImplode && method <= MethodImplodeLast && (method & 1) == 0))
	{
		return DecodeLegacyZip(self, parent, length, method, throws);
	}
	if (method == MethodRffCrypt) return DecodeRffCrypt(self, parent, length, throws);

	const int64_t compressedSize = parent.GetLength();
	if (length >= 0 && !DeclaredSizeFits(method, length, compressedSize, throws)) return false;
	if (!WithinMemberLimit(length, throws)) return false;
	if ((flags & (DecompressSeekable | DecompressToMemory)) == 0)
	{
		auto stream = std::make_unique<SeekableDecompressor>(parent, (flags & DecompressOwnsParent) != 0, method, throws,
			length);
		if (!stream->Start())
		{
			// The caller keeps its parent when the opening fails.
			if (flags & DecompressOwnsParent) parent = std::move(stream->TakeSource());
			return false;
		}
		self = FileReader(stream.release());
		return true;
	}
	std::unique_ptr<DecompressorBase> decoder = CreateStreamDecoder(method, throws);
	if (decoder == nullptr || !decoder->Open(&parent, method)) return false;
	FileData block;
	const bool bounded = MaxDecodedSize(method, compressedSize) != NoBound;
	const bool complete = length >= 0 && bounded ? DecodeKnownSize(*decoder, length, block)
	                                             : DecodeGrowing(*decoder, length, block);
	decoder.reset();
	// A parent handed over is done with once the member is in memory.
	if (flags & DecompressOwnsParent) parent = FileReader();
	if (!complete) return false;
	self = FileReader(new MemoryArrayReader(std::move(block)));
	return true;
}

// ---------------------------------------------------------------------------
// FCompressedBuffer

bool FCompressedBuffer::DeclaredSizeFits() const
{
	if (mMethod == MethodStored) return mSize <= mCompressedSize;
	if (mSize > uint64_t(INT64_MAX) || mCompressedSize > uint64_t(INT64_MAX)) return false;
	return FileSys::DeclaredSizeFits(mMethod, int64_t(mSize), int64_t(mCompressedSize), false);
}

bool FCompressedBuffer::Decompress(char* destination) const
{
	if (mMethod == MethodStored)
	{
		if (mSize > mCompressedSize || (mSize > 0 && mBuffer == nullptr)) return false;
		if (mSize > 0) memcpy(destination, mBuffer, size_t(mSize));
		return true;
	}
	if (mSize > uint64_t(INT64_MAX)) return false;
	FileReader source;
	source.OpenMemory(mBuffer, int64_t(mCompressedSize));
	FileReader decoder;
	if (!OpenDecompressor(decoder, source, int64_t(mSize), mMethod, 0)) return false;
	if (mSize == 0) return true;
	return decoder.Read(destination, int64_t(mSize)) == int64_t(mSize);
}

}
