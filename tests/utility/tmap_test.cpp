// TMap: node placement, growth, removal and copying.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "utility/fstring.h"
#include "utility/tarray.h"

namespace
{

using IntMap = TMap<int, int>;

std::vector<int> KeysInNodeOrder(const IntMap& map)
{
	std::vector<int> keys;
	for (const auto& pair : map)
	{
		keys.push_back(pair.Key);
	}
	return keys;
}

// Every key shares one main position, so all of them sit in one chain.
struct OneBucketTraits
{
	hash_t Hash(int) { return 0; }
	int Compare(int left, int right) { return left != right; }
};

}

TEST(TMap, GrowsOnlyWhenNoFreeNodeIsLeft)
{
	const unsigned expectedSizes[] = { 1, 2, 4, 4, 8 };
	IntMap map;
	EXPECT_EQ(map.NodeCount(), 1u);
	EXPECT_EQ(map.CountUsed(), 0u);
	for (int key = 1; key <= 5; ++key)
	{
		map.Insert(key, key * 10);
		EXPECT_EQ(map.NodeCount(), expectedSizes[key - 1]) << key << " keys";
		EXPECT_EQ(map.CountUsed(), unsigned(key));
	}
	for (int key = 1; key <= 5; ++key)
	{
		ASSERT_NE(map.CheckKey(key), nullptr);
		EXPECT_EQ(*map.CheckKey(key), key * 10);
	}
}

TEST(TMap, PlacementFollowsMainPositionsAndTheFreeCursor)
{
	// Keys 1..5 in a map of 8 nodes sit in their main positions, the free
	// cursor past the end. Each step gives the node order afterwards.
	IntMap map;
	for (int key = 1; key <= 5; ++key)
	{
		map[key] = key;
	}

	struct Step { bool insert; int key; std::vector<int> order; unsigned size; };
	const Step steps[] = {
		// 9 collides with 1 (which heads its chain) and takes the top free node.
		{ true, 9, { 1, 2, 3, 4, 5, 9 }, 8 },
		// 7's main position is held by 9, which belongs to 1's chain: 9 moves
		// to the next free node below the cursor and 7 takes its own place.
		{ true, 7, { 1, 2, 3, 4, 5, 9, 7 }, 8 },
		// Removing the head of a chain pulls its successor into the head node.
		{ false, 1, { 9, 2, 3, 4, 5, 7 }, 8 },
		// Node 6 is free again but above the cursor; 17 gets node 0.
		{ true, 17, { 17, 9, 2, 3, 4, 5, 7 }, 8 },
		// The cursor is at the bottom: the map doubles although node 6 is free.
		{ true, 25, { 17, 2, 3, 4, 5, 7, 9, 25 }, 16 },
	};
	for (const Step& step : steps)
	{
		if (step.insert)
		{
			map[step.key] = step.key;
		}
		else
		{
			map.Remove(step.key);
		}
		EXPECT_EQ(KeysInNodeOrder(map), step.order) << (step.insert ? "insert " : "remove ") << step.key;
		EXPECT_EQ(map.NodeCount(), step.size) << step.key;
	}
	for (int key : { 2, 3, 4, 5, 7, 9, 17, 25 })
	{
		ASSERT_NE(map.CheckKey(key), nullptr) << key;
		EXPECT_EQ(*map.CheckKey(key), key);
	}
	EXPECT_EQ(map.CheckKey(1), nullptr);
}

TEST(TMap, KeysSharingOneMainPositionStayReachable)
{
	TMap<int, int, OneBucketTraits> map;
	for (int key = 0; key < 12; ++key)
	{
		map.Insert(key, key + 100);
	}
	// Remove the chain's head, a middle node and the tail, then look up the rest.
	for (int key : { 0, 5, 11 })
	{
		map.Remove(key);
		EXPECT_EQ(map.CheckKey(key), nullptr) << key;
	}
	EXPECT_EQ(map.CountUsed(), 9u);
	for (int key = 0; key < 12; ++key)
	{
		if (key == 0 || key == 5 || key == 11)
		{
			continue;
		}
		ASSERT_NE(map.CheckKey(key), nullptr) << key;
		EXPECT_EQ(*map.CheckKey(key), key + 100);
	}
	map.Insert(5, 5);
	EXPECT_EQ(*map.CheckKey(5), 5);
}

TEST(TMap, RemovingAnAbsentKeyChangesNothing)
{
	IntMap fresh;
	fresh.Remove(3);
	EXPECT_EQ(fresh.CountUsed(), 0u);
	EXPECT_EQ(fresh.NodeCount(), 1u);

	IntMap map;
	for (int key : { 1, 2, 3, 6 })
	{
		map[key] = key;
	}
	std::vector<int> before = KeysInNodeOrder(map);
	// 10 and 14 share the main position of a chain; 0's main position holds
	// a key of another chain.
	for (int absent : { 10, 14, 0, 7 })
	{
		map.Remove(absent);
		EXPECT_EQ(KeysInNodeOrder(map), before) << absent;
		EXPECT_EQ(map.CountUsed(), 4u);
	}
}

TEST(TMap, CopyUsesTheSmallestPowerOfTwo)
{
	IntMap source;
	for (int key = 1; key <= 5; ++key)
	{
		source[key] = key * 2;
	}
	source.Remove(4);
	source.Remove(5);
	ASSERT_EQ(source.NodeCount(), 8u);

	IntMap copy(source);
	EXPECT_EQ(copy.NodeCount(), 4u);
	EXPECT_EQ(copy.CountUsed(), 3u);
	for (int key = 1; key <= 3; ++key)
	{
		ASSERT_NE(copy.CheckKey(key), nullptr);
		EXPECT_EQ(*copy.CheckKey(key), key * 2);
	}

	IntMap assigned;
	assigned[42] = 1;
	assigned = source;
	EXPECT_EQ(assigned.NodeCount(), 4u);
	EXPECT_EQ(assigned.CheckKey(42), nullptr);
	EXPECT_EQ(KeysInNodeOrder(assigned), KeysInNodeOrder(copy));

	IntMap& self = assigned;
	assigned = self;
	EXPECT_EQ(assigned.CountUsed(), 3u);

	IntMap empty;
	assigned = empty;
	EXPECT_EQ(assigned.NodeCount(), 1u);
	EXPECT_EQ(assigned.CountUsed(), 0u);
}

TEST(TMap, MoveSwapAndClear)
{
	IntMap source;
	source[1] = 10;
	source[2] = 20;
	IntMap moved(std::move(source));
	EXPECT_EQ(moved.CountUsed(), 2u);
	EXPECT_EQ(source.CountUsed(), 0u);
	EXPECT_EQ(source.NodeCount(), 1u);
	source[3] = 30; // the emptied map is usable

	moved.Swap(source);
	EXPECT_EQ(moved.CountUsed(), 1u);
	EXPECT_EQ(*moved.CheckKey(3), 30);
	EXPECT_EQ(*source.CheckKey(2), 20);

	source.Clear();
	EXPECT_EQ(source.CountUsed(), 0u);
	EXPECT_EQ(source.NodeCount(), 1u);
	EXPECT_EQ(source.CheckKey(1), nullptr);
}

TEST(TMap, StringKeysAreCaseSensitive)
{
	TMap<FString, FString> map;
	map.Insert(FString("abc"), FString("lower"));
	map.Insert(FString("ABC"), FString("upper"));
	EXPECT_EQ(map.CountUsed(), 2u);
	EXPECT_STREQ(map.CheckKey(FString("abc"))->GetChars(), "lower");
	EXPECT_STREQ(map.CheckKey(FString("ABC"))->GetChars(), "upper");
	EXPECT_EQ(map.CheckKey(FString("Abc")), nullptr);

	map.Insert(FString("abc"), FString("again"));
	EXPECT_EQ(map.CountUsed(), 2u);
	EXPECT_STREQ(map.CheckKey(FString("abc"))->GetChars(), "again");

	EXPECT_TRUE(map[FString("new")].IsEmpty());
	EXPECT_EQ(map.CountUsed(), 3u);
}

// Nodes of string maps keep their keys' hashes: growth, removal from the
// middle of chains and copies must carry them along, and a probe that shares
// no characters with the stored key must still match it.
TEST(TMap, StringKeysThroughGrowthRemovalAndCopies)
{
	TMap<FString, int> map;
	std::map<std::string, int> model;
	for (int i = 0; i < 3000; i++)
	{
		const FString key = FStringf("key%d", (i * 7919) % 2000);
		if (i % 3 == 2)
		{
			map.Remove(key);
			model.erase(key.GetChars());
		}
		else
		{
			map.Insert(key, i);
			model[key.GetChars()] = i;
		}
	}
	const TMap<FString, int> copy(map);
	for (const TMap<FString, int>* checked : { static_cast<const TMap<FString, int>*>(&map), &copy })
	{
		EXPECT_EQ(checked->CountUsed(), model.size());
		for (int k = 0; k < 2000; k++)
		{
			const std::string text = "key" + std::to_string(k);
			const int* found = checked->CheckKey(FString(text.c_str()));
			const auto expected = model.find(text);
			if (expected == model.end())
			{
				EXPECT_EQ(found, nullptr) << text;
			}
			else
			{
				ASSERT_NE(found, nullptr) << text;
				EXPECT_EQ(*found, expected->second) << text;
			}
		}
	}
}

TEST(TMap, InsertingAValueFromTheMapWhileItGrows)
{
	// Four keys fill four nodes, so the next key resizes the node array
	// that the value being inserted lives in.
	TMap<FString, FString> map;
	for (const char* key : { "a", "b", "c", "d" })
	{
		map.Insert(FString(key), FStringf("value of %s", key));
	}
	ASSERT_EQ(map.NodeCount(), 4u);
	map.Insert(FString("e"), *map.CheckKey(FString("b")));
	EXPECT_GT(map.NodeCount(), 4u);
	EXPECT_STREQ(map.CheckKey(FString("e"))->GetChars(), "value of b");
}

TEST(TMap, ValueTraitsInitialiseNewValues)
{
	struct Record { int a; double b; void* c; };
	TMap<int, Record> records;
	Record& record = records[7];
	EXPECT_EQ(record.a, 0);
	EXPECT_EQ(record.b, 0.0);
	EXPECT_EQ(record.c, nullptr);

	TMap<unsigned, int, THashTraits<unsigned>, InitIntToZero> counters;
	EXPECT_EQ(counters[3u]++, 0);
	EXPECT_EQ(counters[3u], 1);

	int objects[3];
	TMap<int*, int> byAddress;
	byAddress[&objects[0]] = 1;
	byAddress[&objects[2]] = 3;
	EXPECT_EQ(*byAddress.CheckKey(&objects[2]), 3);
	EXPECT_EQ(byAddress.CheckKey(&objects[1]), nullptr);
}
