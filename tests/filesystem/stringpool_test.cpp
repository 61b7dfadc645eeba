#include "filesystem/string_pool.h"

#include <gtest/gtest.h>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace
{

std::ptrdiff_t Distance(const void* from, const void* to)
{
	return static_cast<const char*>(to) - static_cast<const char*>(from);
}

TEST(StringPool, StrdupTakesLengthRoundedDownPlusEight)
{
	struct Case
	{
		size_t length;
		std::ptrdiff_t taken;
	};
	const Case cases[] = {{0, 8}, {1, 8}, {7, 8}, {8, 16}, {15, 16}, {16, 24}, {100, 104}};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.length);
		FileSys::StringPool pool;
		std::string text(c.length, 'x');
		char* copy = pool.Strdup(text.c_str());
		char* next = pool.Strdup("y");
		EXPECT_STREQ(copy, text.c_str());
		EXPECT_EQ(Distance(copy, next), c.taken);
		EXPECT_STREQ(next, "y");
	}
}

TEST(StringPool, StrdupOfNullIsNull)
{
	FileSys::StringPool pool;
	EXPECT_EQ(pool.Strdup(nullptr), nullptr);
}

TEST(StringPool, AllocRoundsUpToEightAndStaysAligned)
{
	struct Case
	{
		size_t size;
		std::ptrdiff_t taken;
	};
	const Case cases[] = {{1, 8}, {8, 8}, {9, 16}, {17, 24}};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.size);
		FileSys::StringPool pool;
		void* first = pool.Alloc(c.size);
		void* second = pool.Alloc(1);
		EXPECT_EQ(reinterpret_cast<uintptr_t>(first) % 8, 0u);
		EXPECT_EQ(Distance(first, second), c.taken);
	}
}

TEST(StringPool, OversizedRequestGetsAnExactBlockAndOlderRoomIsStillUsed)
{
	FileSys::StringPool pool(64);
	char* small = static_cast<char*>(pool.Alloc(8));
	char* large = static_cast<char*>(pool.Alloc(1000));
	std::memset(large, 0x5A, 1000);
	// The large block is newest and would be searched first; the next request
	// lands in the older block only if the large one has no byte to spare.
	char* next = static_cast<char*>(pool.Alloc(8));
	EXPECT_EQ(next, small + 8);
	EXPECT_EQ(large[999], 0x5A);
}

TEST(StringPool, FullBlocksGrowTheChainWithoutOverlap)
{
	FileSys::StringPool pool(128);
	std::vector<char*> copies;
	for (int i = 0; i < 200; i++)
		copies.push_back(pool.Strdup(("name" + std::to_string(i) + std::string(size_t(i % 23), '#')).c_str()));
	for (int i = 0; i < 200; i++)
		EXPECT_EQ(copies[size_t(i)], "name" + std::to_string(i) + std::string(size_t(i % 23), '#'));
}

TEST(StringPool, AddBlockPutsAFreshBlockFirst)
{
	FileSys::StringPool pool(64);
	char* first = static_cast<char*>(pool.Alloc(8));
	pool.AddBlock(8);
	char* second = static_cast<char*>(pool.Alloc(8));
	EXPECT_NE(second, first + 8);
	// The fresh block serves the following requests as well.
	EXPECT_EQ(static_cast<char*>(pool.Alloc(8)), second + 8);
}

TEST(StringPool, KeepsItsSettings)
{
	FileSys::StringPool shared(10240, true);
	EXPECT_TRUE(shared.shared);
	EXPECT_EQ(shared.blockSize, 10240u);
	FileSys::StringPool owned;
	EXPECT_FALSE(owned.shared);
	EXPECT_EQ(owned.blockSize, 10240u);
}

}
