// bzip2 streams.

#include "filesystem/decompressor.h"

#include <bzlib.h>
#include <exception>

namespace FileSys
{

namespace
{

class DecompressorBZ2;
// libbzip2 reports internal errors through one global hook, so the decoder
// that is working makes itself known here. bzip2 decoding therefore runs on
// one thread at a time.
DecompressorBZ2* currentBzip2 = nullptr;

class DecompressorBZ2 final : public DecompressorBase
{
public:
	explicit DecompressorBZ2(bool throws) : DecompressorBase(throws) { currentBzip2 = this; }

	~DecompressorBZ2() override
	{
		currentBzip2 = this;
		if (initialized) BZ2_bzDecompressEnd(&stream);
		currentBzip2 = nullptr;
	}

	bool Open(FileReader* parent, int method) override
	{
		if (!AttachParent(parent))
		{
			return false;
		}
		currentBzip2 = this;
		stream.next_in = input;
		stream.avail_in = unsigned(FillInput(input, InputBufferSize));
		int result = BZ2_bzDecompressInit(&stream, 0, 0);
		if (result != BZ_OK)
		{
			DecompressionError("DecompressorBZ2: bzDecompressInit failed: %d\n", result);
			return false;
		}
		initialized = true;
		return true;
	}

	int64_t Produce(void* buffer, int64_t length) override
	{
		currentBzip2 = this;
		if (state != StreamState::Running) return 0;
		auto out = static_cast<char*>(buffer);
		int64_t produced = 0;
		while (produced < length)
		{
			unsigned chunk = unsigned(length - produced < MaxOutputChunk ? length - produced : MaxOutputChunk);
			stream.next_out = out + produced;
			stream.avail_out = chunk;
			int result = BZ_OK;
			while (stream.avail_out > 0)
			{
				if (stream.avail_in == 0 && !endOfInput)
				{
					stream.next_in = input;
					stream.avail_in = unsigned(FillInput(input, InputBufferSize));
				}
				unsigned outBefore = stream.avail_out;
				unsigned inBefore = stream.avail_in;
				result = BZ2_bzDecompress(&stream);
				if (result != BZ_OK) break;
				// libbzip2 answers BZ_OK without progress once its input is gone.
				if (stream.avail_out == outBefore && stream.avail_in == inBefore && stream.avail_in == 0 && endOfInput)
				{
					result = BZ_UNEXPECTED_EOF;
					break;
				}
			}
			produced += chunk - stream.avail_out;
			if (result == BZ_STREAM_END)
			{
				state = StreamState::Ended;
				break;
			}
			if (result == BZ_UNEXPECTED_EOF)
			{
				state = StreamState::Truncated;
				break;
			}
			if (result != BZ_OK)
			{
				state = StreamState::Corrupt;
				break;
			}
		}
		return produced;
	}

	bool WholeRequestsOnly() const override { return true; }
	const char* CorruptMessage() const override { return "Corrupt bzip2 stream"; }
	const char* RanOutMessage() const override { return "Ran out of data in bzip2 stream"; }

private:
	bz_stream stream{};
	bool initialized = false;
	char input[InputBufferSize];
};

}

std::unique_ptr<DecompressorBase> CreateBzip2Decompressor(bool throws)
{
	return std::make_unique<DecompressorBZ2>(throws);
}

}

// The hook a libbzip2 built without stdio calls on an internal error.
extern "C" void bz_internal_error(int errorCode)
{
	if (FileSys::currentBzip2 == nullptr) std::terminate();
	FileSys::currentBzip2->DecompressionError("libbzip2: internal error number %d\n", errorCode);
}
