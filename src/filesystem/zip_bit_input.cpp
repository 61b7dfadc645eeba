#include "filesystem/zip_exploder.h"

namespace FileSys
{

void ZipBitInput::Reset(FileReader& reader, uint32_t compressedSize)
{
	input = &reader;
	bytesLeft = compressedSize;
	bufferPos = bufferFill = 0;
	bitBuffer = 0;
	bitCount = 0;
	missingBits = 0;
	ranOut = false;
}

int ZipBitInput::ReadByte()
{
	if (bytesLeft == 0) return -1;
	if (bufferPos >= bufferFill)
	{
		int64_t wanted = bytesLeft < sizeof(buffer) ? bytesLeft : sizeof(buffer);
		int64_t count = input->Read(buffer, wanted);
		if (count <= 0)
		{
			// A reader that stops early counts as the end of the member.
			bytesLeft = 0;
			return -1;
		}
		bufferFill = uint32_t(count);
		bufferPos = 0;
	}
	bytesLeft--;
	return buffer[bufferPos++];
}

uint32_t ZipBitInput::PeekBits(int count)
{
	while (bitCount < count)
	{
		int byte = ReadByte();
		if (byte < 0)
		{
			// Once the input is used up every further byte is missing, so
			// missing bits always lie above the real ones.
			missingBits += 8;
			byte = 0;
		}
		bitBuffer |= uint32_t(byte) << bitCount;
		bitCount += 8;
	}
	return bitBuffer & ((1u << count) - 1);
}

void ZipBitInput::DropBits(int count)
{
	if (count > bitCount - missingBits) ranOut = true;
	bitBuffer >>= count;
	bitCount -= count;
	if (missingBits > bitCount) missingBits = bitCount;
}

}
