#include "render/software/render_memory.h"

#include "utility/engine_errors.h"

RenderMemory::MemoryBlock::MemoryBlock(uint32_t blockSize)
	: data(static_cast<uint8_t*>(::operator new(blockSize, std::align_val_t(16)))), size(blockSize)
{
}

RenderMemory::MemoryBlock::~MemoryBlock()
{
	::operator delete(data, std::align_val_t(16));
}

RenderMemory::~RenderMemory()
{
	for (MemoryBlock* block : usedBlocks)
	{
		delete block;
	}
	for (MemoryBlock* block : freeBlocks)
	{
		delete block;
	}
}

void* RenderMemory::AllocBytes(int size)
{
	if (size < 0)
	{
		I_Error("RenderMemory: %d bytes asked for", size);
	}
	const uint32_t rounded = (uint32_t(size) + 15) & ~uint32_t(15);
	if (rounded > BlockSize)
	{
		// Taken before the block is placed, so that a failed allocation
		// leaves the arena as it was.
		MemoryBlock* own = new MemoryBlock(rounded);
		own->position = rounded;
		if (usedBlocks.Size() == 0)
		{
			usedBlocks.Push(own);
		}
		else
		{
			usedBlocks.Insert(usedBlocks.Size() - 1, own);
		}
		return own->data;
	}
	if (usedBlocks.Size() == 0 || usedBlocks.Last()->position + rounded > usedBlocks.Last()->size)
	{
		MemoryBlock* next = nullptr;
		if (freeBlocks.Size() > 0)
		{
			next = freeBlocks.Last();
			freeBlocks.Pop();
			next->position = 0;
		}
		else
		{
			next = new MemoryBlock();
		}
		usedBlocks.Push(next);
	}
	MemoryBlock* current = usedBlocks.Last();
	void* result = current->data + current->position;
	current->position += rounded;
	return result;
}

void RenderMemory::Clear()
{
	while (usedBlocks.Size() > 0)
	{
		MemoryBlock* block = usedBlocks.Last();
		usedBlocks.Pop();
		if (block->size != BlockSize)
		{
			// An oversized block would serve later small requests with room
			// nobody asked for; it goes with the frame that needed it.
			delete block;
			continue;
		}
		freeBlocks.Push(block);
	}
}
