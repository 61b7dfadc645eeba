#include "world/net_command_stream.h"

#include <algorithm>
#include <cstring>

#include "utility/allocator.h"
#include "utility/printf.h"
#include "world/world_state.h"

FTicCommandStream TicCommandStream;

FTicCommandStream::FTicCommandStream()
{
	for (int i = 0; i < BACKUPTICS; i++)
	{
		buffers[i] = static_cast<uint8_t*>(M_Malloc(capacity));
		lengths[i] = 0;
	}
}

FTicCommandStream::~FTicCommandStream()
{
	for (uint8_t* buffer : buffers)
	{
		M_Free(buffer);
	}
}

void FTicCommandStream::Write(const uint8_t* bytes, size_t count)
{
	if (writePosition == nullptr)
	{
		return;
	}
	if (used + count >= capacity)
	{
		capacity = std::max(capacity * 2, used + count + 30);
		DPrintf(3, "Expanding special size to %zu\n", capacity);
		for (uint8_t*& buffer : buffers)
		{
			buffer = static_cast<uint8_t*>(M_Realloc(buffer, capacity));
		}
		writePosition = buffers[currentTic % BACKUPTICS] + used;
	}
	memcpy(writePosition, bytes, count);
	writePosition += count;
	used += count;
}

void FTicCommandStream::NewMakeTic(int tic)
{
	if (tic < 0)
	{
		return;
	}
	if (currentTic != -1 && currentTic != tic)
	{
		lengths[currentTic % BACKUPTICS] = used;
	}
	currentTic = tic;
	writePosition = buffers[tic % BACKUPTICS];
	used = 0;
}

namespace
{

void WriteBigEndian(uint64_t value, size_t count)
{
	uint8_t bytes[8];
	for (size_t i = 0; i < count; i++)
	{
		bytes[i] = uint8_t(value >> (8 * (count - 1 - i)));
	}
	TicCommandStream.Write(bytes, count);
}

}

void Net_WriteInt8(uint8_t value)
{
	TicCommandStream.Write(&value, 1);
}

void Net_WriteInt16(int16_t value)
{
	WriteBigEndian(uint16_t(value), 2);
}

void Net_WriteInt32(int32_t value)
{
	WriteBigEndian(uint32_t(value), 4);
}

void Net_WriteInt64(int64_t value)
{
	WriteBigEndian(uint64_t(value), 8);
}

void Net_WriteFloat(float value)
{
	uint32_t bits;
	memcpy(&bits, &value, sizeof(bits));
	WriteBigEndian(bits, 4);
}

void Net_WriteDouble(double value)
{
	uint64_t bits;
	memcpy(&bits, &value, sizeof(bits));
	WriteBigEndian(bits, 8);
}

void Net_WriteString(const char* text)
{
	if (text == nullptr)
	{
		text = "";
	}
	TicCommandStream.Write(reinterpret_cast<const uint8_t*>(text), strlen(text) + 1);
}

void Net_WriteBytes(const uint8_t* bytes, size_t count)
{
	for (size_t i = 0; i < count; i++)
	{
		TicCommandStream.Write(bytes + i, 1);
	}
}

void Net_NewMakeTic()
{
	TicCommandStream.NewMakeTic(maketic / (ticdup > 0 ? ticdup : 1));
}
