#pragma once
// Block arenas: many small allocations with one common lifetime, carved from large
// blocks and freed all at once.

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "utility/fstring.h"

// Hands out 16-byte-aligned allocations in blocks from M_Malloc. They cannot be
// freed one by one: FreeAll keeps the blocks for reuse, destruction returns
// them to the heap.
class FMemArena
{
public:
	explicit FMemArena(size_t blockSize = 10240);
	~FMemArena();
	FMemArena(const FMemArena&) = delete;
	FMemArena& operator=(const FMemArena&) = delete;

	void* Alloc(size_t size);
	void* Calloc(size_t size);
	const char* Strdup(const char* text);
	void FreeAll();
	void FreeAllBlocks();
	FString DumpInfo();
	void DumpData(FILE* file);

protected:
	struct Block
	{
		Block* NextBlock;
		char* Limit; // one past the end of the block
		char* Avail; // the next free byte
		void* Padding; // the data starts 32 bytes in, 16-byte aligned like the block

		char* DataStart() { return reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(this) + sizeof(Block) + 7) & ~uintptr_t(7)); }
		void Reset() { Avail = DataStart(); }
		void* Alloc(size_t size);
	};
	static_assert(sizeof(Block) == 32, "arena data starts 32 bytes into a block");

	// The allocation step without rounding the size (the caller rounds).
	void* iAlloc(size_t size);
	// Makes a block with room for size bytes current, reused or new.
	Block* AddBlock(size_t size);
	void FreeBlockChain(Block*& top);

	Block* TopBlock = nullptr;   // blocks in use, newest first
	Block* FreeBlocks = nullptr; // blocks kept for reuse after FreeAll
	size_t BlockSize;
};

// Interns strings: equal texts are stored once, and the returned FString
// pointer stays valid until the arena is cleared.
class FSharedStringArena : public FMemArena
{
public:
	FSharedStringArena();
	~FSharedStringArena();

	FString* Alloc(const FString& source);
	FString* Alloc(const char* text);
	FString* Alloc(const char* text, size_t length);
	void FreeAll();

protected:
	struct Node
	{
		Node* Next;
		FString String;
		uint32_t Hash;
	};

	Node* FindString(const char* text, size_t length, uint32_t& hash);

	Node* Buckets[256] = {};
};
