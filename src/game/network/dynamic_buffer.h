#pragma once
// A growable byte buffer: one player's net-command bytes for one tic.

#include <cstddef>
#include <cstdint>

class FDynamicBuffer
{
public:
	FDynamicBuffer() = default;
	~FDynamicBuffer();
	FDynamicBuffer(const FDynamicBuffer&) = delete;
	FDynamicBuffer& operator=(const FDynamicBuffer&) = delete;

	// Grows the capacity to the next multiple of 256 at or above length when
	// it is smaller; copies length bytes from data, or empties the buffer
	// when data is null.
	void SetData(const uint8_t* data, int length);
	// The held bytes and their count; null when the buffer is empty.
	uint8_t* GetData(int* length = nullptr);
	int Capacity() const { return capacity; }

private:
	uint8_t* data = nullptr;
	int length = 0;
	int capacity = 0;
};
