// Checked element access of the engine's containers, and how pointer keys
// spread over a map's nodes.

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <vector>

#include "utility/fstring.h"
#include "utility/scanner.h"
#include "utility/tarray.h"

namespace
{

#if defined(VELMOR_CHECKED)
constexpr bool ChecksLive = true;
#else
constexpr bool ChecksLive = false;
#endif

TEST(CheckedAccessDeathTest, OnePastTheEndAbortsWithFileLineAndIndex)
{
	if (!ChecksLive)
	{
		GTEST_SKIP() << "element checks are compiled out in this configuration";
	}
	TArray<int> numbers;
	numbers.Push(1);
	numbers.Push(2);
	numbers.Push(3);
	EXPECT_DEATH(numbers[numbers.Size()] = 4, R"(tarray\.h:[0-9]+: check failed: index .* = 3 is out of range \(size 3\))");
	const TArray<int>& constant = numbers;
	EXPECT_DEATH((void)constant[7], R"(tarray\.h:[0-9]+: check failed: index .* = 7 is out of range \(size 3\))");
	TArray<int> empty;
	EXPECT_DEATH((void)empty.Last(), R"(tarray\.h:[0-9]+: check failed: Count > 0)");

	FString text("abc");
	EXPECT_EQ(text[3], '\0') << "the terminating NUL stays readable";
	EXPECT_DEATH((void)text[4], R"(fstring\.h:[0-9]+: check failed: index .* = 4 is out of range \(size 4\))");

	TMap<int, int> map;
	map[5] = 6;
	EXPECT_DEATH((void)map.end()->Value, R"(tarray\.h:[0-9]+: check failed: index .* is out of range)");
}

TEST(CheckedAccess, InRangeAccessIsUnchanged)
{
	TArray<int> numbers;
	for (int i = 0; i < 5; i++)
	{
		numbers.Push(i * i);
	}
	EXPECT_EQ(numbers[4], 16);
	EXPECT_EQ(numbers.Last(), 16);
	int sum = 0;
	TMap<int, int> map;
	map[1] = 10;
	map[2] = 20;
	for (auto& pair : map)
	{
		sum += pair.Value;
	}
	EXPECT_EQ(sum, 30);

	FScanner scanner;
	scanner.OpenString("checks", "first second");
	ASSERT_TRUE(scanner.GetString());
	EXPECT_STREQ(scanner.TokenText, "first");
	ASSERT_TRUE(scanner.GetString());
	EXPECT_STREQ(scanner.TokenText, "second");
	EXPECT_FALSE(scanner.GetString());
}

// Blocks of one size class share their low address bits (16-byte alignment
// at the least), so a hash that kept the address unmixed would use a
// fraction of the nodes.
TEST(PointerKeys, HeapBlocksSpreadOverTheNodes)
{
	constexpr unsigned keyCount = 4096;
	std::vector<void*> blocks;
	std::set<unsigned> positions;
	for (unsigned i = 0; i < keyCount; i++)
	{
		blocks.push_back(malloc(40));
		positions.insert(THashTraits<void*>().Hash(blocks.back()) & (keyCount - 1));
	}
	EXPECT_GE(positions.size(), 3000u);

	TMap<void*, int> map;
	for (unsigned i = 0; i < keyCount; i++)
	{
		map[blocks[i]] = int(i);
	}
	for (unsigned i = 0; i < keyCount; i++)
	{
		ASSERT_NE(map.CheckKey(blocks[i]), nullptr);
		EXPECT_EQ(*map.CheckKey(blocks[i]), int(i));
	}
	for (void* block : blocks)
	{
		free(block);
	}
}

}
