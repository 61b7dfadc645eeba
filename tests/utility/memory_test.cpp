#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "utility/engine_errors.h"
#include "utility/allocator.h"
#include "utility/memory_arena.h"
#include "support/child_exit_codes.h"

namespace
{

struct Counters
{
	size_t alloc = GC::AllocBytes;
	size_t running = GC::RunningAllocBytes;
	size_t dealloc = GC::RunningDeallocBytes;

	// The change of each counter since the snapshot, as signed figures.
	ptrdiff_t AllocDelta() const { return ptrdiff_t(GC::AllocBytes - alloc); }
	ptrdiff_t RunningDelta() const { return ptrdiff_t(GC::RunningAllocBytes - running); }
	ptrdiff_t DeallocDelta() const { return ptrdiff_t(GC::RunningDeallocBytes - dealloc); }
};

TEST(Memory, MallocAndFreeCountTheRealBlockSize)
{
	Counters before;
	void* block = M_Malloc(100);
	size_t size = M_BlockSize(block);
	EXPECT_GE(size, 100u);
	EXPECT_EQ(before.AllocDelta(), ptrdiff_t(size));
	EXPECT_EQ(before.RunningDelta(), ptrdiff_t(size));
	EXPECT_EQ(before.DeallocDelta(), 0);

	M_Free(block);
	EXPECT_EQ(before.AllocDelta(), 0);
	EXPECT_EQ(before.RunningDelta(), ptrdiff_t(size));
	EXPECT_EQ(before.DeallocDelta(), ptrdiff_t(size));
}

TEST(Memory, FreeOfNullChangesNothing)
{
	Counters before;
	M_Free(nullptr);
	EXPECT_EQ(before.AllocDelta(), 0);
	EXPECT_EQ(before.RunningDelta(), 0);
	EXPECT_EQ(before.DeallocDelta(), 0);
}

TEST(Memory, ReallocOfNullCountsAsAllocation)
{
	Counters before;
	void* block = M_Realloc(nullptr, 64);
	size_t size = M_BlockSize(block);
	EXPECT_GE(size, 64u);
	EXPECT_EQ(before.AllocDelta(), ptrdiff_t(size));
	EXPECT_EQ(before.RunningDelta(), ptrdiff_t(size));
	EXPECT_EQ(before.DeallocDelta(), 0);
	M_Free(block);
}

TEST(Memory, ReallocMovesTheCountersByTheDifference)
{
	auto block = static_cast<char*>(M_Malloc(32));
	memcpy(block, "contents survive", 17);
	size_t small = M_BlockSize(block);

	Counters beforeGrow;
	block = static_cast<char*>(M_Realloc(block, 4000));
	size_t large = M_BlockSize(block);
	EXPECT_STREQ(block, "contents survive");
	EXPECT_EQ(beforeGrow.AllocDelta(), ptrdiff_t(large - small));
	EXPECT_EQ(beforeGrow.RunningDelta(), ptrdiff_t(large - small));
	EXPECT_EQ(beforeGrow.DeallocDelta(), 0);

	Counters beforeShrink;
	block = static_cast<char*>(M_Realloc(block, 16));
	size_t shrunk = M_BlockSize(block);
	EXPECT_LE(shrunk, large);
	EXPECT_EQ(beforeShrink.AllocDelta(), -ptrdiff_t(large - shrunk));
	EXPECT_EQ(beforeShrink.RunningDelta(), 0);
	EXPECT_EQ(beforeShrink.DeallocDelta(), ptrdiff_t(large - shrunk));

	Counters beforeFree;
	M_Free(block);
	EXPECT_EQ(beforeFree.AllocDelta(), -ptrdiff_t(shrunk));
}

TEST(Memory, CallocClearsAndCounts)
{
	Counters before;
	auto block = static_cast<unsigned char*>(M_Calloc(25, 8));
	size_t size = M_BlockSize(block);
	EXPECT_GE(size, 200u);
	EXPECT_EQ(before.AllocDelta(), ptrdiff_t(size));
	for (size_t i = 0; i < 200; i++)
	{
		ASSERT_EQ(block[i], 0) << "byte " << i;
	}
	M_Free(block);
}

// A fatal error stays raised for the whole process: each runs in a child.
using namespace testsupport;

TEST(MemoryDeathTest, CallocOverflowIsFatal)
{
	struct Case { size_t count, size; };
	const Case cases[] = {
		{ SIZE_MAX / 2 + 1, 2 },
		{ 2, SIZE_MAX / 2 + 1 },
		{ SIZE_MAX, SIZE_MAX },
		{ size_t(1) << 33, size_t(1) << 33 },
	};
	for (const Case& c : cases)
	{
		EXPECT_EXIT(
			{
				try
				{
					M_Calloc(c.count, c.size);
				}
				catch (const CFatalError& error)
				{
					_exit(strcmp(error.what(), "Could not malloc 18446744073709551615 bytes") == 0 ? Passed : WrongMessage);
				}
				_exit(NotThrown);
			},
			testing::ExitedWithCode(Passed), "")
			<< c.count << " x " << c.size;
	}
}

TEST(MemoryDeathTest, ExhaustedHeapIsFatal)
{
	// AddressSanitizer's heap aborts on an impossible request unless it may
	// return null. The threadsafe death-test child is a fresh run of this
	// program, which reads the setting at its start; other heaps ignore it.
	const char* previous = getenv("ASAN_OPTIONS");
	const std::string saved = previous != nullptr ? previous : "";
	setenv("ASAN_OPTIONS", (saved + (saved.empty() ? "" : ":") + "allocator_may_return_null=1").c_str(), 1);
	const std::string style = GTEST_FLAG_GET(death_test_style);
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_EXIT(
		{
			try
			{
				M_Malloc(SIZE_MAX - 4096);
			}
			catch (const CFatalError& error)
			{
				_exit(strcmp(error.what(), "Could not malloc 18446744073709547519 bytes") == 0 ? Passed : WrongMessage);
			}
			_exit(NotThrown);
		},
		testing::ExitedWithCode(Passed), "");
	EXPECT_EXIT(
		{
			void* block = M_Malloc(16);
			try
			{
				M_Realloc(block, SIZE_MAX - 4096);
			}
			catch (const CFatalError& error)
			{
				_exit(strcmp(error.what(), "Could not realloc 18446744073709547519 bytes") == 0 ? Passed : WrongMessage);
			}
			_exit(NotThrown);
		},
		testing::ExitedWithCode(Passed), "");
	GTEST_FLAG_SET(death_test_style, style);
	if (previous != nullptr)
	{
		setenv("ASAN_OPTIONS", saved.c_str(), 1);
	}
	else
	{
		unsetenv("ASAN_OPTIONS");
	}
}

// ---------------------------------------------------------------------------
// FMemArena

TEST(MemArena, SmallAllocationsAreAlignedAndAdjacent)
{
	FMemArena arena(10240);
	auto first = static_cast<char*>(arena.Alloc(1));
	auto second = static_cast<char*>(arena.Alloc(1));
	EXPECT_EQ(reinterpret_cast<uintptr_t>(first) % 16, 0u);
	EXPECT_EQ(second - first, 16);

	struct Case { size_t request, step; };
	const Case cases[] = { { 15, 16 }, { 16, 16 }, { 17, 32 }, { 100, 112 } };
	for (const Case& c : cases)
	{
		auto allocation = static_cast<char*>(arena.Alloc(c.request));
		auto next = static_cast<char*>(arena.Alloc(1));
		EXPECT_EQ(reinterpret_cast<uintptr_t>(allocation) % 16, 0u) << c.request;
		EXPECT_EQ(next - allocation, ptrdiff_t(c.step)) << c.request;
	}
}

TEST(MemArena, FirstBlockHasTheStandardSize)
{
	FMemArena arena(10240);
	Counters before;
	arena.Alloc(1);
	EXPECT_GE(before.AllocDelta(), 10240);
	EXPECT_STREQ(arena.DumpInfo().GetChars(), "10240 bytes allocated, 48 bytes in use\n");
}

TEST(MemArena, OversizedRequestGetsABlockWithSpareRoom)
{
	FMemArena arena(10240);
	arena.Alloc(10000); // the standard block now has 208 bytes left
	Counters beforeLarge;
	auto large = static_cast<char*>(arena.Alloc(20000));
	EXPECT_GE(beforeLarge.AllocDelta(), 25152);
	EXPECT_LT(beforeLarge.AllocDelta(), 25152 + 64);
	EXPECT_STREQ(arena.DumpInfo().GetChars(), "35392 bytes allocated, 30064 bytes in use\n");

	// The spare 5120 bytes serve requests the standard block has no room for.
	Counters beforeSmall;
	auto small = static_cast<char*>(arena.Alloc(300));
	auto other = static_cast<char*>(arena.Alloc(4000));
	EXPECT_EQ(small, large + 20000);
	EXPECT_EQ(other, small + 304);
	EXPECT_EQ(beforeSmall.AllocDelta(), 0);
}

TEST(MemArena, FreeAllKeepsBlocksForReuse)
{
	FMemArena arena(10240);
	std::vector<char*> first;
	for (int i = 0; i < 40; i++)
	{
		first.push_back(static_cast<char*>(arena.Alloc(1000))); // four standard blocks
	}
	arena.FreeAll();

	Counters before;
	for (int i = 0; i < 40; i++)
	{
		arena.Alloc(1000);
	}
	EXPECT_EQ(before.AllocDelta(), 0);
	EXPECT_EQ(before.RunningDelta(), 0);
}

TEST(MemArena, FreeListIsSearchedForABlockLargeEnough)
{
	FMemArena arena(10240);
	arena.Alloc(16);
	arena.Alloc(30000);
	arena.FreeAll();
	Counters before;
	auto allocation = static_cast<char*>(arena.Alloc(20000)); // only the 35152-byte block fits
	EXPECT_EQ(before.AllocDelta(), 0);
	memset(allocation, 0x55, 20000);
	EXPECT_STREQ(arena.DumpInfo().GetChars(), "35152 bytes allocated, 20032 bytes in use\n");
}

TEST(MemArena, CallocAndStrdup)
{
	FMemArena arena(10240);
	auto dirty = static_cast<unsigned char*>(arena.Alloc(64));
	memset(dirty, 0xAA, 64);
	arena.FreeAll();

	auto clean = static_cast<unsigned char*>(arena.Calloc(40));
	EXPECT_EQ(clean, dirty);
	for (int i = 0; i < 48; i++)
	{
		ASSERT_EQ(clean[i], 0) << "byte " << i;
	}

	struct Case { const char* text; ptrdiff_t size; };
	const Case cases[] = { { "", 16 }, { "fifteen chars..", 16 }, { "sixteen chars...", 32 }, { "E1M1", 16 } };
	for (const Case& c : cases)
	{
		const char* copy = arena.Strdup(c.text);
		auto next = static_cast<const char*>(arena.Alloc(1));
		EXPECT_STREQ(copy, c.text);
		EXPECT_EQ(next - copy, c.size) << '"' << c.text << '"';
	}
}

TEST(MemArena, DestructionReturnsEveryBlock)
{
	Counters before;
	{
		FMemArena arena(10240);
		arena.Alloc(5000);
		arena.Alloc(50000);
		arena.FreeAll();
		arena.Alloc(100); // one block in use, one on the free list
	}
	EXPECT_EQ(before.AllocDelta(), 0);
	EXPECT_GT(before.DeallocDelta(), 10240 + 50000);
}

// The figures once underflowed for a reused oversized block and the dump read
// past the block.
TEST(MemArena, DumpUsesEachBlocksRealSize)
{
	FMemArena arena(10240);
	arena.Alloc(30000);
	arena.FreeAll();
	arena.Alloc(16);
	EXPECT_STREQ(arena.DumpInfo().GetChars(), "35152 bytes allocated, 48 bytes in use\n");

	FILE* file = tmpfile();
	ASSERT_NE(file, nullptr);
	arena.DumpData(file);
	fflush(file);
	EXPECT_EQ(ftell(file), 48);
	fclose(file);
}

TEST(MemArena, EmptyArenaDumpsNothing)
{
	FMemArena arena(10240);
	EXPECT_STREQ(arena.DumpInfo().GetChars(), "0 bytes allocated, 0 bytes in use\n");
	arena.FreeAll();
	arena.FreeAllBlocks();
	EXPECT_STREQ(arena.DumpInfo().GetChars(), "0 bytes allocated, 0 bytes in use\n");
}

}
