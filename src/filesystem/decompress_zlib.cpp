// Deflate streams, raw as ZIP stores them or with the zlib header and trailer.

#include "filesystem/decompressor.h"

#include <zlib.h>

namespace FileSys
{

namespace
{

const char* ZlibErrorName(int error)
{
	switch (error)
	{
	case Z_ERRNO: return "Errno";
	case Z_STREAM_ERROR: return "Stream Error";
	case Z_DATA_ERROR: return "Data Error";
	case Z_MEM_ERROR: return "Memory Error";
	case Z_BUF_ERROR: return "Buffer Error";
	case Z_VERSION_ERROR: return "Version Error";
	default: return "Unknown";
	}
}

// inflate copies every call's output into its window and can reach back only
// through that copy into earlier calls' output. With one 4096-byte piece per
// call most matches took that slow road (about 12 % slower than a one-call
// decode of freedoom2.wad); eight pieces per call make each call's output
// cover deflate's 32 KiB window.
constexpr int InputPieces = 8;

class DecompressorZ final : public DecompressorBase
{
public:
	using DecompressorBase::DecompressorBase;

	~DecompressorZ() override
	{
		if (initialized) inflateEnd(&stream);
	}

	bool Open(FileReader* parent, int method) override
	{
		if (!AttachParent(parent))
		{
			return false;
		}
		stream.next_in = input;
		stream.avail_in = uInt(FillPieces());
		int result = method == MethodDeflate ? inflateInit2(&stream, -MAX_WBITS) : inflateInit(&stream);
		if (result < 0)
		{
			DecompressionError("DecompressorZ: inflateInit failed: %s\n", ZlibErrorName(result));
			return false;
		}
		initialized = true;
		return true;
	}

	int64_t Produce(void* buffer, int64_t length) override
	{
		if (state != StreamState::Running) return 0;
		auto out = static_cast<Bytef*>(buffer);
		int64_t produced = 0;
		while (produced < length)
		{
			uInt chunk = uInt(length - produced < MaxOutputChunk ? length - produced : MaxOutputChunk);
			stream.next_out = out + produced;
			stream.avail_out = chunk;
			int result = Z_OK;
			while (stream.avail_out > 0)
			{
				if (stream.avail_in == 0 && !endOfInput)
				{
					stream.next_in = input;
					stream.avail_in = uInt(FillPieces());
				}
				result = inflate(&stream, Z_SYNC_FLUSH);
				if (result != Z_OK) break;
			}
			produced += chunk - stream.avail_out;
			if (result == Z_STREAM_END)
			{
				state = StreamState::Ended;
				break;
			}
			if (result == Z_BUF_ERROR && stream.avail_in == 0 && endOfInput)
			{
				state = StreamState::Truncated;
				break;
			}
			if (result != Z_OK)
			{
				state = StreamState::Corrupt;
				break;
			}
		}
		return produced;
	}

	bool WholeRequestsOnly() const override { return true; }
	const char* CorruptMessage() const override { return "Corrupt zlib stream"; }
	const char* RanOutMessage() const override { return "Ran out of data in zlib stream"; }

private:
	// Reads the parent in 4096-byte pieces until the buffer is full or the
	// input ends.
	int64_t FillPieces()
	{
		int64_t filled = 0;
		for (int piece = 0; piece < InputPieces && !endOfInput; piece++)
		{
			filled += FillInput(input + filled, InputBufferSize);
		}
		return filled;
	}

	z_stream stream{};
	bool initialized = false;
	Bytef input[InputPieces * InputBufferSize];
};

}

std::unique_ptr<DecompressorBase> CreateZlibDecompressor(bool throws)
{
	return std::make_unique<DecompressorZ>(throws);
}

}
