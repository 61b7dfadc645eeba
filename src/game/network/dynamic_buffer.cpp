#include "game/network/dynamic_buffer.h"

#include <cstring>

#include "utility/allocator.h"

FDynamicBuffer::~FDynamicBuffer()
{
	if (data != nullptr)
	{
		M_Free(data);
	}
}

void FDynamicBuffer::SetData(const uint8_t* source, int count)
{
	if (count < 0)
	{
		count = 0;
	}
	if (count > capacity)
	{
		// Steps of 256 keep the growth of a busy player's buffer rare.
		capacity = (count + 255) & ~255;
		data = static_cast<uint8_t*>(M_Realloc(data, size_t(capacity)));
	}
	if (source == nullptr)
	{
		length = 0;
		return;
	}
	if (count > 0)
	{
		memmove(data, source, size_t(count));
	}
	length = count;
}

uint8_t* FDynamicBuffer::GetData(int* count)
{
	if (count != nullptr)
	{
		*count = length;
	}
	return length > 0 ? data : nullptr;
}
