// The frame memory of a render thread: 16-byte steps, block reuse after a
// clear, and requests larger than a block.

#include <gtest/gtest.h>

#include <cstring>

#include "render/software/render_memory.h"

TEST(RenderMemoryTest, AllocationsStepBySixteenBytes)
{
	RenderMemory memory;
	uint8_t* first = static_cast<uint8_t*>(memory.AllocBytes(1));
	EXPECT_EQ(memory.UsedBlockCount(), 1u);
	EXPECT_EQ(memory.CurrentPosition(), 16u);
	EXPECT_EQ(reinterpret_cast<uintptr_t>(first) % 16, 0u);
	uint8_t* empty = static_cast<uint8_t*>(memory.AllocBytes(0));
	EXPECT_EQ(empty, first + 16);
	EXPECT_EQ(memory.CurrentPosition(), 16u) << "a zero-byte request does not advance";
	uint8_t* next = static_cast<uint8_t*>(memory.AllocBytes(17));
	EXPECT_EQ(next, first + 16);
	EXPECT_EQ(memory.CurrentPosition(), 48u);
}

TEST(RenderMemoryTest, ZeroBytesTakeAFirstBlock)
{
	RenderMemory memory;
	EXPECT_NE(memory.AllocBytes(0), nullptr);
	EXPECT_EQ(memory.UsedBlockCount(), 1u);
	EXPECT_EQ(memory.CurrentPosition(), 0u);
}

TEST(RenderMemoryTest, TheExactRestStaysInTheBlockAndOneByteMoreTakesTheNext)
{
	RenderMemory memory;
	memory.AllocBytes(1024);
	const int rest = int(RenderMemory::BlockSize) - 1024;
	memory.AllocBytes(rest);
	EXPECT_EQ(memory.UsedBlockCount(), 1u);
	EXPECT_EQ(memory.CurrentPosition(), RenderMemory::BlockSize);

	RenderMemory other;
	other.AllocBytes(1024);
	other.AllocBytes(rest + 1);
	EXPECT_EQ(other.UsedBlockCount(), 2u);
	EXPECT_EQ(other.CurrentPosition(), uint32_t(rest + 16));
}

TEST(RenderMemoryTest, ClearReusesTheBlocksFromTheStart)
{
	RenderMemory memory;
	const int half = int(RenderMemory::BlockSize / 2);
	for (int i = 0; i < 6; i++)
	{
		memory.AllocBytes(half);
	}
	ASSERT_EQ(memory.UsedBlockCount(), 3u);
	memory.Clear();
	EXPECT_EQ(memory.UsedBlockCount(), 0u);
	EXPECT_EQ(memory.FreeBlockCount(), 3u);

	memory.AllocBytes(16);
	EXPECT_EQ(memory.CurrentPosition(), 16u) << "a reused block starts at position 0";
	for (int i = 0; i < 5; i++)
	{
		memory.AllocBytes(half - 16);
	}
	EXPECT_EQ(memory.UsedBlockCount(), 3u);
	EXPECT_EQ(memory.FreeBlockCount(), 0u) << "no new block while freed ones remain";
	// The current block has half + 16 bytes left.
	memory.AllocBytes(half + 32);
	EXPECT_EQ(memory.UsedBlockCount(), 4u) << "a new block once the freed ones are used";
}

TEST(RenderMemoryTest, ALargeRequestGetsABlockOfItsOwnSize)
{
	RenderMemory memory;
	uint8_t* small = static_cast<uint8_t*>(memory.AllocBytes(32));
	const int large = 2 * 1024 * 1024;
	uint8_t* big = static_cast<uint8_t*>(memory.AllocBytes(large));
	ASSERT_NE(big, nullptr);
	// All of it is usable (the address sanitizer checks the ends).
	memset(big, 0xAB, size_t(large));
	EXPECT_EQ(big[large - 1], 0xAB);
	EXPECT_EQ(reinterpret_cast<uintptr_t>(big) % 16, 0u);
	// The current block keeps its free room.
	uint8_t* after = static_cast<uint8_t*>(memory.AllocBytes(16));
	EXPECT_EQ(after, small + 32);
	EXPECT_EQ(memory.UsedBlockCount(), 2u);

	memory.Clear();
	EXPECT_EQ(memory.FreeBlockCount(), 1u) << "the oversized block is freed with the frame";
}

TEST(RenderMemoryTest, ANegativeSizeIsRefused)
{
	RenderMemory memory;
	EXPECT_ANY_THROW(memory.AllocBytes(-1));
	EXPECT_EQ(memory.UsedBlockCount(), 0u);
}
