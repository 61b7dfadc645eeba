#include "common/audio/movies/ivf_reader.h"

#include <cstring>

namespace
{
constexpr uint32_t MaxIvfSide = 4096;

uint32_t IvfLe(const uint8_t* p, int bytes)
{
	uint32_t value = 0;
	for (int i = 0; i < bytes; i++)
	{
		value |= uint32_t(p[i]) << (8 * i);
	}
	return value;
}
}

bool ReadIvfHeader(FileSys::FileReader& reader, IvfHeader& header)
{
	uint8_t bytes[32];
	if (reader.Read(bytes, 32) != 32 || memcmp(bytes, "DKIF", 4) != 0 || IvfLe(bytes + 4, 2) != 0 || IvfLe(bytes + 6, 2) != 32)
	{
		return false;
	}
	if (memcmp(bytes + 8, "VP80", 4) == 0)
	{
		header.vp9 = false;
	}
	else if (memcmp(bytes + 8, "VP90", 4) == 0)
	{
		header.vp9 = true;
	}
	else
	{
		return false;
	}
	header.width = uint16_t(IvfLe(bytes + 12, 2));
	header.height = uint16_t(IvfLe(bytes + 14, 2));
	header.fpsNumerator = IvfLe(bytes + 16, 4);
	header.fpsDenominator = IvfLe(bytes + 20, 4);
	header.frameCount = IvfLe(bytes + 24, 4);
	if (header.frameCount == 0 || header.width == 0 || header.height == 0 || header.width > MaxIvfSide ||
		header.height > MaxIvfSide)
	{
		return false;
	}
	if (header.fpsNumerator == 0 || header.fpsDenominator == 0)
	{
		header.fpsNumerator = 30;
		header.fpsDenominator = 1;
	}
	return true;
}

bool ReadIvfFrame(FileSys::FileReader& reader, std::vector<uint8_t>& frame)
{
	uint8_t fields[12];
	if (reader.Read(fields, 12) != 12)
	{
		return false;
	}
	const uint32_t size = IvfLe(fields, 4);
	// The size is outside data: never more than the file still holds.
	if (size == 0 || int64_t(size) > reader.GetLength() - reader.Tell())
	{
		return false;
	}
	frame.resize(size);
	return reader.Read(frame.data(), size) == int64_t(size);
}
