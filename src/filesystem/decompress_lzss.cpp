// LZSS as used by compressed WAD lumps: a flag byte announces eight tokens,
// each a literal byte (bit 0) or a 12-bit back reference with a 4-bit length
// (bit 1). A reference of length field 0 ends the stream.

#include "filesystem/decompressor.h"

#include <cstring>

namespace FileSys
{

namespace
{

class DecompressorLZSS final : public DecompressorBase
{
public:
	using DecompressorBase::DecompressorBase;

	bool Open(FileReader* parent, int method) override
	{
		if (!AttachParent(parent))
		{
			return false;
		}
		inputFill = int(FillInput(input, InputBufferSize));
		inputPos = 0;
		return true;
	}

	int64_t Produce(void* buffer, int64_t length) override
	{
		auto out = static_cast<uint8_t*>(buffer);
		int64_t produced = 0;
		// Bytes of a reference that did not fit the previous request.
		while (produced < length && pendingCount > 0)
		{
			out[produced++] = history[(historyPos - pendingCount) & HistoryMask];
			pendingCount--;
		}
		while (produced < length && state == StreamState::Running)
		{
			if (flagBitsLeft == 0)
			{
				if (!NextByte(flags)) break;
				flagBitsLeft = 8;
			}
			if ((flags & 1) == 0)
			{
				uint8_t literal;
				if (!NextByte(literal)) break;
				history[historyPos++ & HistoryMask] = literal;
				out[produced++] = literal;
			}
			else
			{
				uint8_t low, high;
				if (!NextByte(low) || !NextByte(high)) break;
				int lengthField = high & 15;
				if (lengthField == 0)
				{
					state = StreamState::Ended;
					break;
				}
				uint32_t offset = (uint32_t(low) << 4) | (high >> 4);
				int copyLength = lengthField + 1;
				// Copied byte by byte so that short offsets repeat a pattern.
				for (int i = 0; i < copyLength; i++)
				{
					uint8_t byte = history[(historyPos - offset - 1) & HistoryMask];
					history[historyPos++ & HistoryMask] = byte;
					if (produced < length) out[produced++] = byte;
					else pendingCount++;
				}
			}
			flags >>= 1;
			flagBitsLeft--;
		}
		return produced;
	}

	bool NeedsEndMark() const override { return false; }
	const char* CorruptMessage() const override { return "Corrupt LZSS stream"; }
	const char* RanOutMessage() const override { return "Ran out of data in LZSS stream"; }

private:
	static constexpr uint32_t HistorySize = 4096;
	static constexpr uint32_t HistoryMask = HistorySize - 1;

	bool NextByte(uint8_t& byte)
	{
		if (inputPos >= inputFill)
		{
			if (endOfInput)
			{
				state = StreamState::Truncated;
				return false;
			}
			inputFill = int(FillInput(input, InputBufferSize));
			inputPos = 0;
			if (inputFill == 0)
			{
				state = StreamState::Truncated;
				return false;
			}
		}
		byte = input[inputPos++];
		return true;
	}

	uint8_t input[InputBufferSize];
	int inputPos = 0;
	int inputFill = 0;
	uint8_t flags = 0;
	int flagBitsLeft = 0;
	// The history starts as zeros, so references before the first byte read
	// zeros.
	uint8_t history[HistorySize] = {};
	uint32_t historyPos = 0;
	int pendingCount = 0;
};

}

std::unique_ptr<DecompressorBase> CreateLzssDecompressor(bool throws)
{
	return std::make_unique<DecompressorLZSS>(throws);
}

}
