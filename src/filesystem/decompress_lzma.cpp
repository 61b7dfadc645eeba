// LZMA members with ZIP's framing, and XZ streams, both on liblzma.

#include "filesystem/decompressor.h"

#include <cstdlib>
#include <cstring>
#include <lzma.h>

namespace FileSys
{

namespace
{

// The largest dictionary a member may make the decoder allocate. The
// dictionary size is a header field, allocated before any data is decoded, so
// without a bound a few bytes of a damaged or hostile member ask for up to
// 4 GiB. The largest presets of the common compressors use 64 MiB; a
// dictionary never needs to be larger than the data it decodes, so clamping
// it changes nothing for any member up to this size.
constexpr uint32_t MaxDictionarySize = 256u << 20;

// Shared decode loop: liblzma takes the whole request as output space and the
// input in 4096-byte pieces.
class LzmaFamilyDecompressor : public DecompressorBase
{
public:
	using DecompressorBase::DecompressorBase;

	~LzmaFamilyDecompressor() override { lzma_end(&stream); }

	int64_t Produce(void* buffer, int64_t length) override
	{
		if (state != StreamState::Running || length <= 0) return 0;
		stream.next_out = static_cast<uint8_t*>(buffer);
		stream.avail_out = size_t(length);
		while (stream.avail_out > 0)
		{
			if (stream.avail_in == 0 && !endOfInput)
			{
				stream.next_in = input;
				stream.avail_in = size_t(FillInput(input, InputBufferSize));
			}
			bool inputGone = stream.avail_in == 0 && endOfInput;
			lzma_ret result = lzma_code(&stream, inputGone ? LZMA_FINISH : LZMA_RUN);
			if (result == LZMA_OK) continue;
			if (result == LZMA_STREAM_END)
			{
				state = StreamState::Ended;
				break;
			}
			// liblzma answers LZMA_BUF_ERROR once it can make no progress.
			if (result == LZMA_BUF_ERROR && stream.avail_in == 0 && endOfInput)
			{
				state = StreamState::Truncated;
				break;
			}
			state = StreamState::Corrupt;
			break;
		}
		return length - int64_t(stream.avail_out);
	}

protected:
	lzma_stream stream = LZMA_STREAM_INIT;
	uint8_t input[InputBufferSize];
};

class DecompressorLZMA final : public LzmaFamilyDecompressor
{
public:
	using LzmaFamilyDecompressor::LzmaFamilyDecompressor;

	bool Open(FileReader* parent, int method) override
	{
		if (!AttachParent(parent))
		{
			return false;
		}

		// ZIP's framing: a 2-byte version, a 2-byte properties size, then the
		// properties of the LZMA coder.
		uint8_t header[9];
		if (parent->Read(header, 9) < 9)
		{
			DecompressionError("DecompressorLZMA: File too short\n");
			return false;
		}
		int propertiesSize = header[2] | (header[3] << 8);
		if (propertiesSize != 5)
		{
			DecompressionError("DecompressorLZMA: LZMA props size is %d (expected %d)\n", propertiesSize, 5);
			return false;
		}
		stream.next_in = input;
		stream.avail_in = size_t(FillInput(input, InputBufferSize));

		lzma_filter filters[2] = { { LZMA_FILTER_LZMA1, nullptr }, { LZMA_VLI_UNKNOWN, nullptr } };
		lzma_ret result = lzma_properties_decode(&filters[0], nullptr, header + 4, 5);
		if (result == LZMA_OK)
		{
			auto* options = static_cast<lzma_options_lzma*>(filters[0].options);
			if (options->dict_size > MaxDictionarySize) options->dict_size = MaxDictionarySize;
			result = lzma_raw_decoder(&stream, filters);
		}
		free(filters[0].options);
		if (result != LZMA_OK)
		{
			DecompressionError("DecompressorLZMA: LzmaDec_Allocate failed: %d\n", int(result));
			return false;
		}
		return true;
	}

	// ZIP members may omit the end mark; the member then ends with its data.
	bool NeedsEndMark() const override { return false; }
	const char* CorruptMessage() const override { return "Corrupt LZMA stream"; }
	const char* RanOutMessage() const override { return "Ran out of data in LZMA stream"; }
};

class DecompressorXZ final : public LzmaFamilyDecompressor
{
public:
	using LzmaFamilyDecompressor::LzmaFamilyDecompressor;

	bool Open(FileReader* parent, int method) override
	{
		if (!AttachParent(parent))
		{
			return false;
		}

		// Nothing shorter than a stream header can be XZ. The bytes read for
		// the check stay at the front of the first input piece, so the parent
		// never has to seek back.
		constexpr int HeaderSize = 12;
		if (parent->Read(input, HeaderSize) < HeaderSize)
		{
			DecompressionError("DecompressorXZ: File too short\n");
			return false;
		}
		stream.next_in = input;
		stream.avail_in = HeaderSize + size_t(FillInput(input + HeaderSize, InputBufferSize - HeaderSize));

		// The same bound, as liblzma's memory limit: a stream that needs more
		// fails as corrupt instead of allocating it.
		lzma_ret result = lzma_stream_decoder(&stream, uint64_t(MaxDictionarySize) + (16u << 20), 0);
		if (result != LZMA_OK)
		{
			DecompressionError("DecompressorXZ: decoder set-up failed: %d\n", int(result));
			return false;
		}
		return true;
	}

	const char* CorruptMessage() const override { return "Corrupt XZ stream"; }
	const char* RanOutMessage() const override { return "Ran out of data in XZ stream"; }
};

}

std::unique_ptr<DecompressorBase> CreateLzmaDecompressor(bool throws)
{
	return std::make_unique<DecompressorLZMA>(throws);
}

std::unique_ptr<DecompressorBase> CreateXzDecompressor(bool throws)
{
	return std::make_unique<DecompressorXZ>(throws);
}

}
