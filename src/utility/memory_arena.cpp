#include "utility/memory_arena.h"

#include <new>

#include "utility/allocator.h"
#include "utility/superfasthash.h"

void* FMemArena::Block::Alloc(size_t size)
{
	if (Avail > Limit || size > size_t(Limit - Avail))
	{
		return nullptr;
	}
	void* allocation = Avail;
	Avail = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(Avail) + size + 7) & ~uintptr_t(7));
	return allocation;
}

FMemArena::FMemArena(size_t blockSize) : BlockSize(blockSize)
{
}

FMemArena::~FMemArena()
{
	FreeAllBlocks();
}

void* FMemArena::Alloc(size_t size)
{
	return iAlloc((size + 15) & ~size_t(15));
}

void* FMemArena::Calloc(size_t size)
{
	size = (size + 15) & ~size_t(15);
	void* allocation = iAlloc(size);
	memset(allocation, 0, size);
	return allocation;
}

const char* FMemArena::Strdup(const char* text)
{
	size_t length = strlen(text);
	auto copy = static_cast<char*>(iAlloc((length & ~size_t(15)) + 16));
	memcpy(copy, text, length + 1);
	return copy;
}

void* FMemArena::iAlloc(size_t size)
{
	for (Block* block = TopBlock; block != nullptr; block = block->NextBlock)
	{
		if (void* allocation = block->Alloc(size))
		{
			return allocation;
		}
	}
	return AddBlock(size)->Alloc(size);
}

FMemArena::Block* FMemArena::AddBlock(size_t size)
{
	size += sizeof(Block);
	Block* block = nullptr;
	for (Block** link = &FreeBlocks; *link != nullptr; link = &(*link)->NextBlock)
	{
		Block* candidate = *link;
		if (size_t(candidate->Limit - reinterpret_cast<char*>(candidate)) >= size)
		{
			*link = candidate->NextBlock;
			block = candidate;
			break;
		}
	}
	if (block == nullptr)
	{
		if (size < BlockSize)
		{
			size = BlockSize;
		}
		else
		{
			// Spare room at the end lets the oversized block serve later small requests too.
			size += BlockSize / 2;
		}
		block = static_cast<Block*>(M_Malloc(size));
		block->Limit = reinterpret_cast<char*>(block) + size;
	}
	block->Reset();
	block->NextBlock = TopBlock;
	TopBlock = block;
	return block;
}

void FMemArena::FreeAll()
{
	Block* next;
	for (Block* block = TopBlock; block != nullptr; block = next)
	{
		next = block->NextBlock;
		block->Reset();
		block->NextBlock = FreeBlocks;
		FreeBlocks = block;
	}
	TopBlock = nullptr;
}

void FMemArena::FreeAllBlocks()
{
	FreeBlockChain(TopBlock);
	FreeBlockChain(FreeBlocks);
}

void FMemArena::FreeBlockChain(Block*& top)
{
	Block* next;
	for (Block* block = top; block != nullptr; block = next)
	{
		next = block->NextBlock;
		M_Free(block);
	}
	top = nullptr;
}

// Both figures use each block's own size: oversized and reused blocks are
// larger than the standard size.
FString FMemArena::DumpInfo()
{
	size_t allocated = 0;
	size_t used = 0;
	for (Block* block = TopBlock; block != nullptr; block = block->NextBlock)
	{
		char* start = reinterpret_cast<char*>(block);
		allocated += size_t(block->Limit - start);
		used += size_t(block->Avail - start);
	}
	FString info;
	info.Format("%zu bytes allocated, %zu bytes in use\n", allocated, used);
	return info;
}

void FMemArena::DumpData(FILE* file)
{
	for (Block* block = TopBlock; block != nullptr; block = block->NextBlock)
	{
		char* start = reinterpret_cast<char*>(block);
		fwrite(start, 1, size_t(block->Avail - start), file);
	}
}

// ---------------------------------------------------------------------------

FSharedStringArena::FSharedStringArena() : FMemArena(10240)
{
}

FSharedStringArena::~FSharedStringArena()
{
	FreeAll();
}

FString* FSharedStringArena::Alloc(const FString& source)
{
	return Alloc(source.GetChars(), source.Len());
}

FString* FSharedStringArena::Alloc(const char* text)
{
	return Alloc(text, strlen(text));
}

FString* FSharedStringArena::Alloc(const char* text, size_t length)
{
	uint32_t hash;
	Node* node = FindString(text, length, hash);
	if (node != nullptr)
	{
		return &node->String;
	}
	node = static_cast<Node*>(iAlloc(sizeof(Node)));
	new (&node->String) FString(text, length);
	node->Hash = hash;
	Node*& bucket = Buckets[hash & 255];
	node->Next = bucket;
	bucket = node;
	return &node->String;
}

FSharedStringArena::Node* FSharedStringArena::FindString(const char* text, size_t length, uint32_t& hash)
{
	hash = SuperFastHash(text, length);
	for (Node* node = Buckets[hash & 255]; node != nullptr; node = node->Next)
	{
		if (node->Hash == hash && node->String.Len() == length && memcmp(node->String.GetChars(), text, length) == 0)
		{
			return node;
		}
	}
	return nullptr;
}

void FSharedStringArena::FreeAll()
{
	// Nodes are the only allocations in these blocks and lie back to back.
	for (Block* block = TopBlock; block != nullptr; block = block->NextBlock)
	{
		for (char* allocation = block->DataStart(); allocation < block->Avail; allocation += (sizeof(Node) + 7) & ~size_t(7))
		{
			reinterpret_cast<Node*>(allocation)->String.~FString();
		}
	}
	FMemArena::FreeAll();
	for (Node*& bucket : Buckets)
	{
		bucket = nullptr;
	}
}
