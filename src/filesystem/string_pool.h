#pragma once
#include <cstddef>

namespace FileSys
{

// Block allocator for the names the file system keeps for a whole run. Names
// are never freed one by one: everything goes when the pool goes.
class StringPool
{
	struct Block;

public:
	explicit StringPool(size_t blockSize = 10240, bool shared = false)
		: blockSize(blockSize), shared(shared)
	{
	}
	~StringPool();
	StringPool(const StringPool&) = delete;
	StringPool& operator=(const StringPool&) = delete;

	// 8-byte aligned room for size bytes, not cleared. Throws std::bad_alloc
	// when the system has no memory for a new block.
	void* Alloc(size_t size);
	// A pool copy of a zero-terminated string; null gives null.
	char* Strdup(const char* str);
	void AddBlock(size_t size);

private:
	Block* topBlock = nullptr;

public:
	size_t blockSize;
	// A pool owned by the lump directory; archives that use it never free it.
	bool shared;
};

}
