#include "filesystem/string_pool.h"
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace FileSys
{

struct StringPool::Block
{
	Block* next;
	char* limit;
	char* avail;

	void* Alloc(size_t size);
};

namespace
{
constexpr size_t kAlignment = 8;
// The usable bytes start right after the header and must stay 8-byte aligned.
constexpr size_t kHeaderSize = (sizeof(void*) * 3 + kAlignment - 1) & ~(kAlignment - 1);

size_t RoundUp(size_t size)
{
	if (size > SIZE_MAX - kHeaderSize - kAlignment)
		throw std::bad_alloc();
	return (size + kAlignment - 1) & ~(kAlignment - 1);
}
}

void* StringPool::Block::Alloc(size_t size)
{
	if (size_t(limit - avail) < size)
		return nullptr;
	void* result = avail;
	avail += size;
	return result;
}

StringPool::~StringPool()
{
	for (Block* block = topBlock; block != nullptr;)
	{
		Block* next = block->next;
		std::free(block);
		block = next;
	}
	topBlock = nullptr;
}

void StringPool::AddBlock(size_t size)
{
	static_assert(sizeof(Block) <= kHeaderSize);
	size = RoundUp(size);
	size_t total = size + kHeaderSize;
	if (total < blockSize)
		total = blockSize;
	void* memory = std::malloc(total);
	if (memory == nullptr)
		throw std::bad_alloc();
	auto* block = static_cast<Block*>(memory);
	block->next = topBlock;
	block->avail = static_cast<char*>(memory) + kHeaderSize;
	block->limit = static_cast<char*>(memory) + total;
	topBlock = block;
}

void* StringPool::Alloc(size_t size)
{
	size = RoundUp(size);
	for (Block* block = topBlock; block != nullptr; block = block->next)
	{
		if (void* result = block->Alloc(size))
			return result;
	}
	AddBlock(size);
	return topBlock->Alloc(size);
}

char* StringPool::Strdup(const char* str)
{
	if (str == nullptr)
		return nullptr;
	size_t length = std::strlen(str);
	// Rounding the length down and adding 8 always leaves room for the zero.
	auto* copy = static_cast<char*>(Alloc((length & ~(kAlignment - 1)) + kAlignment));
	std::memcpy(copy, str, length + 1);
	return copy;
}

}
