#pragma once
// The per-frame scratch arena of one render thread: everything a frame slice
// makes (draw segments, planes, clip arrays, sprite records, drawer
// commands) is carved from 1 MiB blocks and never freed piece by piece; the
// next slice clears the arena in one step and reuses its blocks. One thread
// uses an arena at a time, so it takes no lock.

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

#include "utility/tarray.h"

class RenderMemory
{
public:
	static constexpr uint32_t BlockSize = 1024 * 1024;

	RenderMemory() = default;
	~RenderMemory();
	RenderMemory(const RenderMemory&) = delete;
	RenderMemory& operator=(const RenderMemory&) = delete;

	// size rounded up to a multiple of 16, 16-byte aligned. A request larger
	// than a block gets a block of its own size, kept until the next Clear.
	// A negative size is refused with an error.
	void* AllocBytes(int size);

	// One object or an array constructed in place; none is ever destroyed
	// one by one, so only types that need no destructor belong here.
	template<typename T, typename... Arguments>
	T* NewObject(Arguments&&... arguments)
	{
		return new (AllocBytes(int(sizeof(T)))) T(std::forward<Arguments>(arguments)...);
	}
	template<typename T>
	T* AllocArray(int count)
	{
		return static_cast<T*>(AllocBytes(int(sizeof(T)) * count));
	}

	// Every pointer handed out before becomes invalid; the blocks are kept
	// for reuse.
	void Clear();

	unsigned UsedBlockCount() const { return usedBlocks.Size(); }
	unsigned FreeBlockCount() const { return freeBlocks.Size(); }
	// Bytes handed out of the current block; 0 without one.
	uint32_t CurrentPosition() const { return usedBlocks.Size() > 0 ? usedBlocks.Last()->position : 0; }

	struct MemoryBlock
	{
		explicit MemoryBlock(uint32_t blockSize = BlockSize);
		~MemoryBlock();
		MemoryBlock(const MemoryBlock&) = delete;
		MemoryBlock& operator=(const MemoryBlock&) = delete;

		uint8_t* data;
		uint32_t position = 0;
		uint32_t size;
	};

private:
	// The blocks taken since the last clear, in order; the last is current.
	// A block of its own size for an oversized request sits just before the
	// current one, so the current block keeps its free room.
	TArray<MemoryBlock*> usedBlocks;
	TArray<MemoryBlock*> freeBlocks;
};
