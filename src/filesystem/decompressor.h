#pragma once
// The stream decoders behind OpenDecompressor. Each pulls compressed bytes
// from its parent in 4096-byte pieces.

#include "filesystem/decompress.h"

#include <memory>

namespace FileSys
{

// A decoder of one method. Readers never see it: OpenDecompressor hands out
// a seekable stream over it, or the bytes it decoded in memory.
class DecompressorBase
{
public:
	static constexpr int InputBufferSize = 4096;
	// zlib and bzip2 count output in 32-bit units, so one request is served
	// in chunks of at most this size.
	static constexpr int64_t MaxOutputChunk = int64_t(1) << 30;

	enum class StreamState
	{
		Running,
		Ended,     // the stream's own end mark was reached
		Truncated, // the input ran out before the end mark
		Corrupt,
	};

	explicit DecompressorBase(bool throws) : throwOnError(throws) {}
	virtual ~DecompressorBase() = default;
	DecompressorBase(const DecompressorBase&) = delete;
	DecompressorBase& operator=(const DecompressorBase&) = delete;

	void DecompressionError(const char* format, ...) const
#if defined(__GNUC__)
		__attribute__((format(printf, 2, 3)))
#endif
		;

	// The opening step: reads the stream's header and the first input piece.
	virtual bool Open(FileReader* parent, int method) = 0;
	// Decodes up to `length` bytes and answers how many were produced. A short
	// count leaves `state` saying why.
	virtual int64_t Produce(void* buffer, int64_t length) = 0;
	// zlib and bzip2 readers deliver a request whole or not at all.
	virtual bool WholeRequestsOnly() const { return false; }
	// A stream without an end mark ends where its input ends.
	virtual bool NeedsEndMark() const { return true; }
	virtual const char* CorruptMessage() const = 0;
	virtual const char* RanOutMessage() const = 0;

	StreamState state = StreamState::Running;

protected:
	// Takes the reader the stream decodes from; false, with the error
	// reported, when the stream reads from one already.
	bool AttachParent(FileReader* parent);
	// Reads up to `size` bytes from the parent; a short piece marks the end
	// of the input.
	int64_t FillInput(void* buffer, int64_t size);

	bool throwOnError;
	FileReader* parentInUse = nullptr;
	bool endOfInput = false;
};

std::unique_ptr<DecompressorBase> CreateZlibDecompressor(bool throws);
std::unique_ptr<DecompressorBase> CreateBzip2Decompressor(bool throws);
std::unique_ptr<DecompressorBase> CreateLzmaDecompressor(bool throws);
std::unique_ptr<DecompressorBase> CreateXzDecompressor(bool throws);
std::unique_ptr<DecompressorBase> CreateLzssDecompressor(bool throws);

}
