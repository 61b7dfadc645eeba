#include <algorithm>
#include <cstring>
#include <new>

#include "utility/allocator.h"
#include "scripting/vm/types.h"
#include "scripting/vm/vm.h"

FMemArena ClassDataAllocator(32768);

void VMFrame::InitRegS()
{
	FString* regs = GetRegS();
	for (int i = 0; i < NumRegS; ++i)
	{
		::new (&regs[i]) FString;
	}
}

VMFrameStack::~VMFrameStack()
{
	while (TopFrame() != nullptr)
	{
		PopFrame();
	}
	for (BlockHeader* list : {TopBlock, SpareBlocks})
	{
		while (list != nullptr)
		{
			BlockHeader* next = list->Next;
			M_Free(list);
			list = next;
		}
	}
	TopBlock = nullptr;
	SpareBlocks = nullptr;
}

uint8_t* VMFrameStack::CarveBlock(size_t size, const VMScriptFunction* func)
{
	const size_t needed = std::max<size_t>(size + 32, 4096);
	// Only blocks that hold frames count: one left empty under the top (a
	// call from native code that needed a larger block than the last) holds
	// nothing. A walk over the blocks is cheap beside the block it makes.
	size_t used = needed;
	for (const BlockHeader* block = TopBlock; block != nullptr; block = block->Next)
	{
		if (block->LastFrame != nullptr)
		{
			used += size_t(block->Capacity);
		}
	}
	if (used > VMMaxFrameBytes)
	{
		VMStackOverflow(func);
	}
	BlockHeader* block = nullptr;
	for (BlockHeader** link = &SpareBlocks; *link != nullptr; link = &(*link)->Next)
	{
		if (size_t((*link)->Capacity) >= needed)
		{
			block = *link;
			*link = block->Next;
			break;
		}
	}
	if (block == nullptr)
	{
		block = static_cast<BlockHeader*>(M_Malloc(needed));
		block->Capacity = int32_t(needed);
	}
	block->LastFrame = nullptr;
	block->Fill = block->Start() + size;
	block->Next = TopBlock;
	TopBlock = block;
	return block->Start();
}

uint8_t* VMFrameStack::Carve(size_t size)
{
	uint8_t* space;
	if (TopBlock == nullptr || TopBlock->Fill + size > TopBlock->End())
	{
		space = CarveBlock(size, nullptr);
	}
	else
	{
		space = TopBlock->Fill;
		TopBlock->Fill += size;
	}
	memset(space, 0, size);
	return space;
}

void* VMFrameStack::Alloc(int size)
{
	// At least the link word and the function slot, which PopFrame reads.
	const size_t rounded = (size_t(std::max(size, 16)) + 15) & ~size_t(15);
	VMFrame* caller = TopFrame();
	uint8_t* space = Carve(rounded);
	memcpy(space, &caller, sizeof(caller));
	TopBlock->LastFrame = reinterpret_cast<VMFrame*>(space);
	return space;
}

VMFrame* VMFrameStack::PopFrameSlow()
{
	VMFrame* frame = TopBlock->LastFrame;
	if (frame->Func != nullptr)
	{
		frame->Func->DestroyExtra(frame->GetExtra());
		FString* regs = frame->GetRegS();
		for (int i = 0; i < frame->NumRegS; ++i)
		{
			regs[i].~FString();
		}
	}
	VMFrame* caller = frame->Caller;
	if (caller == nullptr)
	{
		TopBlock->LastFrame = nullptr;
		TopBlock->Fill = TopBlock->Start();
		return nullptr;
	}
	auto* address = reinterpret_cast<uint8_t*>(caller);
	if (address < reinterpret_cast<uint8_t*>(TopBlock) || address >= TopBlock->End())
	{
		BlockHeader* block = TopBlock;
		TopBlock = block->Next;
		block->Next = SpareBlocks;
		SpareBlocks = block;
	}
	else
	{
		TopBlock->LastFrame = caller;
		TopBlock->Fill = reinterpret_cast<uint8_t*>(frame);
	}
	return caller;
}

thread_local VMFrameStack GlobalVMStack;

void ClearGlobalVMStack()
{
	VMFrameStack& stack = GlobalVMStack;
	while (stack.TopFrame() != nullptr)
	{
		stack.PopFrame();
	}
}
