#include "world/byte_stream.h"

#include <cstring>

namespace
{

void WriteBigEndian(uint64_t value, size_t count, uint8_t** stream)
{
	uint8_t* out = *stream;
	for (size_t i = 0; i < count; i++)
	{
		out[i] = uint8_t(value >> (8 * (count - 1 - i)));
	}
	*stream = out + count;
}

}

void WriteInt8(uint8_t value, uint8_t** stream)
{
	*(*stream)++ = value;
}

void WriteInt16(int16_t value, uint8_t** stream)
{
	WriteBigEndian(uint16_t(value), 2, stream);
}

void WriteInt32(int32_t value, uint8_t** stream)
{
	WriteBigEndian(uint32_t(value), 4, stream);
}

void WriteInt64(int64_t value, uint8_t** stream)
{
	WriteBigEndian(uint64_t(value), 8, stream);
}

void WriteFloat(float value, uint8_t** stream)
{
	uint32_t bits;
	memcpy(&bits, &value, sizeof(bits));
	WriteBigEndian(bits, 4, stream);
}

void WriteDouble(double value, uint8_t** stream)
{
	uint64_t bits;
	memcpy(&bits, &value, sizeof(bits));
	WriteBigEndian(bits, 8, stream);
}

void WriteString(const char* text, uint8_t** stream)
{
	if (text == nullptr)
	{
		text = "";
	}
	const size_t length = strlen(text) + 1;
	memcpy(*stream, text, length);
	*stream += length;
}

// ---------------------------------------------------------------------------

void FByteReader::Fail()
{
	failed = true;
	position = end;
}

const uint8_t* FByteReader::Take(size_t count)
{
	if (failed || Remaining() < count)
	{
		Fail();
		return nullptr;
	}
	const uint8_t* at = position;
	position += count;
	return at;
}

uint64_t FByteReader::ReadBigEndian(size_t count)
{
	const uint8_t* at = Take(count);
	if (at == nullptr)
	{
		return 0;
	}
	uint64_t value = 0;
	for (size_t i = 0; i < count; i++)
	{
		value = (value << 8) | at[i];
	}
	return value;
}

uint8_t FByteReader::ReadInt8()
{
	return uint8_t(ReadBigEndian(1));
}

int16_t FByteReader::ReadInt16()
{
	return int16_t(uint16_t(ReadBigEndian(2)));
}

int32_t FByteReader::ReadInt32()
{
	return int32_t(uint32_t(ReadBigEndian(4)));
}

int64_t FByteReader::ReadInt64()
{
	return int64_t(ReadBigEndian(8));
}

float FByteReader::ReadFloat()
{
	const uint32_t bits = uint32_t(ReadBigEndian(4));
	float value;
	memcpy(&value, &bits, sizeof(value));
	return value;
}

double FByteReader::ReadDouble()
{
	const uint64_t bits = ReadBigEndian(8);
	double value;
	memcpy(&value, &bits, sizeof(value));
	return value;
}

const char* FByteReader::ReadStringConst()
{
	if (failed || AtEnd())
	{
		Fail();
		return "";
	}
	const void* terminator = memchr(position, 0, Remaining());
	if (terminator == nullptr)
	{
		Fail();
		return "";
	}
	const char* text = reinterpret_cast<const char*>(position);
	position = static_cast<const uint8_t*>(terminator) + 1;
	return text;
}

FString FByteReader::ReadString()
{
	return FString(ReadStringConst());
}

void FByteReader::Skip(size_t count)
{
	Take(count);
}

void FByteReader::SkipString()
{
	ReadStringConst();
}
