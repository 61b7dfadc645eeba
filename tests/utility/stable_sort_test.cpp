// The project's stable sort: equal keys keep their input order, which node
// building and every other order-dependent result rely on across platforms.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "utility/stable_sort.h"
#include "utility/tarray.h"

namespace
{

struct Record
{
	int key;
	int order;
};

std::vector<Record> ManyTies()
{
	std::vector<Record> records;
	uint32_t state = 12345;
	for (int i = 0; i < 10000; ++i)
	{
		state = state * 1103515245u + 12345u;
		records.push_back({ int((state >> 16) % 37), i });
	}
	return records;
}

}

TEST(StableSort, EqualKeysKeepInputOrderAndRunsRepeat)
{
	std::vector<Record> records = ManyTies();
	StableSort(records.data(), records.size(), [](const Record& a, const Record& b) { return a.key < b.key; });
	for (size_t i = 1; i < records.size(); ++i)
	{
		ASSERT_LE(records[i - 1].key, records[i].key) << i;
		if (records[i - 1].key == records[i].key)
		{
			ASSERT_LT(records[i - 1].order, records[i].order) << i;
		}
	}

	std::vector<Record> again = ManyTies();
	StableSort(again.data(), again.size(), [](const Record& a, const Record& b) { return a.key < b.key; });
	for (size_t i = 0; i < records.size(); ++i) ASSERT_EQ(records[i].order, again[i].order);
}

TEST(StableSort, ShortAndOrderedInputsAndEngineArrays)
{
	struct Case { std::vector<int> input, expected; };
	const Case cases[] = {
		{ {}, {} },
		{ { 5 }, { 5 } },
		{ { 2, 1 }, { 1, 2 } },
		{ { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20 },
			{ 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20 } },
		{ { 20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1 },
			{ 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20 } },
	};
	for (const Case& c : cases)
	{
		std::vector<int> values = c.input;
		StableSort(values.data(), values.size(), [](int a, int b) { return a < b; });
		EXPECT_EQ(values, c.expected);
	}

	TArray<int> array;
	for (int value : { 3, 1, 2 }) array.Push(value);
	StableSort(array, [](int a, int b) { return a < b; });
	EXPECT_EQ(array[0], 1);
	EXPECT_EQ(array[2], 3);
}
