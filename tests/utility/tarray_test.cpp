// TArray and TDeletingArray.

#include <gtest/gtest.h>

#include <vector>

#include "utility/allocator.h"
#include "utility/fstring.h"
#include "utility/tarray.h"

namespace
{

TArray<int> Numbers(int count)
{
	TArray<int> array;
	for (int i = 0; i < count; ++i)
	{
		array.Push(i);
	}
	return array;
}

std::vector<int> Contents(const TArray<int>& array)
{
	return std::vector<int>(array.begin(), array.end());
}

int32_t EmptyShareCount()
{
	return FString::NullString.Header.RefCount;
}

}

TEST(TArray, GrowsTo16ThenByHalf)
{
	struct Step { int pushes; unsigned capacity; };
	const Step steps[] = { { 1, 16 }, { 16, 16 }, { 17, 24 }, { 24, 24 }, { 25, 36 }, { 37, 54 } };
	TArray<int> array;
	EXPECT_EQ(array.Data(), nullptr);
	EXPECT_EQ(array.Max(), 0u);
	int pushed = 0;
	for (const Step& step : steps)
	{
		while (pushed < step.pushes)
		{
			EXPECT_EQ(array.Push(pushed * 3), unsigned(pushed));
			++pushed;
		}
		EXPECT_EQ(array.Max(), step.capacity) << step.pushes << " pushes";
	}
	for (int i = 0; i < pushed; ++i)
	{
		EXPECT_EQ(array[i], i * 3);
	}
}

TEST(TArray, FindReturnsCountForAMissingItem)
{
	TArray<int> array = Numbers(5);
	EXPECT_EQ(array.Find(3), 3u);
	EXPECT_EQ(array.Find(42), array.Size());
	TArray<int> empty;
	EXPECT_EQ(empty.Find(0), 0u);
}

TEST(TArray, DeleteCutsRangesAndIgnoresEmptyOnes)
{
	struct Case { unsigned index; int count; std::vector<int> expected; };
	const Case cases[] = {
		{ 1, 100, { 0 } },
		{ 0, 1, { 1, 2, 3, 4 } },
		{ 3, 2, { 0, 1, 2 } },
		{ 1, 2, { 0, 3, 4 } },
		{ 5, 1, { 0, 1, 2, 3, 4 } },
		{ 99, 1, { 0, 1, 2, 3, 4 } },
		{ 2, 0, { 0, 1, 2, 3, 4 } },
		{ 2, -3, { 0, 1, 2, 3, 4 } },
	};
	for (const Case& c : cases)
	{
		TArray<int> array = Numbers(5);
		array.Delete(c.index, c.count);
		EXPECT_EQ(Contents(array), c.expected) << "Delete(" << c.index << ", " << c.count << ")";
	}
}

TEST(TArray, DeleteDestroysTheRemovedStrings)
{
	TArray<FString> array;
	for (const char* text : { "zero", "one", "two", "three" })
	{
		array.Push(FString(text));
	}
	array.Delete(1, 2);
	ASSERT_EQ(array.Size(), 2u);
	EXPECT_STREQ(array[0].GetChars(), "zero");
	EXPECT_STREQ(array[1].GetChars(), "three");
}

TEST(TArray, InsertInsideAndPastTheEnd)
{
	TArray<int> array = Numbers(3);
	array.Insert(10, 77);
	EXPECT_EQ(array.Size(), 11u);
	EXPECT_EQ(array[10], 77);
	EXPECT_EQ(array[2], 2);

	TArray<int> middle = Numbers(3);
	middle.Insert(1, 9);
	EXPECT_EQ(Contents(middle), (std::vector<int> { 0, 9, 1, 2 }));
	middle.Insert(4, 8);
	EXPECT_EQ(Contents(middle), (std::vector<int> { 0, 9, 1, 2, 8 }));

	TArray<FString> strings;
	strings.Push(FString("a"));
	strings.Insert(3, FString("d"));
	ASSERT_EQ(strings.Size(), 4u);
	// The slots in between are constructed strings, safe to read and destroy.
	EXPECT_TRUE(strings[1].IsEmpty());
	EXPECT_TRUE(strings[2].IsEmpty());
	EXPECT_STREQ(strings[3].GetChars(), "d");
}

TEST(TArray, PushAndInsertOfItsOwnElement)
{
	// The item lives in the storage that growing moves or shifting overwrites.
	TArray<FString> strings;
	for (int i = 0; i < 16; ++i)
	{
		strings.Push(FStringf("text %d", i));
	}
	ASSERT_EQ(strings.Size(), strings.Max());
	strings.Push(strings[3]);
	EXPECT_STREQ(strings[16].GetChars(), "text 3");

	strings.Insert(0, strings[5]); // spare capacity: only the shift moves it
	EXPECT_STREQ(strings[0].GetChars(), "text 5");
	EXPECT_STREQ(strings[6].GetChars(), "text 5");

	while (strings.Size() < strings.Max())
	{
		strings.Push(FString("filler"));
	}
	strings.Insert(1, strings[strings.Size() - 1]); // full: growing moves it
	EXPECT_STREQ(strings[1].GetChars(), "filler");

	strings.Insert(strings.Max() + 2, strings[0]);
	EXPECT_STREQ(strings.Last().GetChars(), "text 5");

	TArray<int> numbers = Numbers(16);
	numbers.Push(numbers[15]);
	EXPECT_EQ(numbers[16], 15);
}

TEST(TArray, ResizeOfStringsUsesTheSharedEmptyBlock)
{
	int32_t before = EmptyShareCount();
	{
		TArray<FString> strings;
		strings.Resize(5);
		ASSERT_EQ(strings.Size(), 5u);
		for (const FString& text : strings)
		{
			EXPECT_EQ(text.GetChars(), FString::NullString.Nothing);
		}
		EXPECT_EQ(EmptyShareCount(), before + 5);
		strings.Resize(2);
		EXPECT_EQ(strings.Size(), 2u);
		EXPECT_EQ(EmptyShareCount(), before + 2);
		EXPECT_EQ(strings.Reserve(3), 2u);
		EXPECT_EQ(EmptyShareCount(), before + 5);
	}
	EXPECT_EQ(EmptyShareCount(), before);
}

TEST(TArray, CopyAllocatesExactlyTheCount)
{
	TArray<int> source = Numbers(20);
	TArray<int> copy(source);
	EXPECT_EQ(Contents(copy), Contents(source));
	EXPECT_EQ(copy.Max(), 20u);
	EXPECT_NE(copy.Data(), source.Data());

	TArray<int> assigned = Numbers(3);
	assigned = source;
	EXPECT_EQ(assigned.Max(), 20u);
	EXPECT_EQ(Contents(assigned), Contents(source));

	TArray<int>& self = assigned;
	assigned = self;
	EXPECT_EQ(Contents(assigned), Contents(source));

	TArray<int> empty;
	TArray<int> copyOfEmpty(empty);
	EXPECT_EQ(copyOfEmpty.Data(), nullptr);
	assigned = empty;
	EXPECT_EQ(assigned.Data(), nullptr);
	EXPECT_EQ(assigned.Max(), 0u);
}

TEST(TArray, MoveTakesTheStorage)
{
	TArray<int> source = Numbers(4);
	int* storage = source.Data();
	TArray<int> moved(std::move(source));
	EXPECT_EQ(moved.Data(), storage);
	EXPECT_EQ(source.Data(), nullptr);
	EXPECT_EQ(source.Size(), 0u);
	EXPECT_EQ(source.Max(), 0u);

	TArray<int> target = Numbers(2);
	target = std::move(moved);
	EXPECT_EQ(target.Data(), storage);
	EXPECT_EQ(Contents(target), (std::vector<int> { 0, 1, 2, 3 }));

	TArray<int>& self = target;
	target = std::move(self);
	EXPECT_EQ(Contents(target), (std::vector<int> { 0, 1, 2, 3 }));
}

TEST(TArray, PopClearShrinkAndAppend)
{
	TArray<int> array = Numbers(3);
	int last = -1;
	EXPECT_TRUE(array.Pop(last));
	EXPECT_EQ(last, 2);
	EXPECT_TRUE(array.Pop());
	EXPECT_TRUE(array.Pop());
	EXPECT_FALSE(array.Pop());
	EXPECT_FALSE(array.Pop(last));

	array = Numbers(20);
	array.Clear();
	EXPECT_EQ(array.Size(), 0u);
	EXPECT_EQ(array.Max(), 24u);
	array.ShrinkToFit();
	EXPECT_EQ(array.Data(), nullptr);
	EXPECT_EQ(array.Max(), 0u);

	array = Numbers(5);
	array.Grow(100);
	EXPECT_GE(array.Max(), 105u);
	EXPECT_EQ(array.Size(), 5u);
	array.ShrinkToFit();
	EXPECT_EQ(array.Max(), 5u);

	EXPECT_EQ(array.Append(array), 5u);
	EXPECT_EQ(Contents(array), (std::vector<int> { 0, 1, 2, 3, 4, 0, 1, 2, 3, 4 }));
}

TEST(TArray, StorageIsCountedByTheAccountingAllocator)
{
	size_t before = GC::AllocBytes;
	size_t allocatedBefore = GC::RunningAllocBytes;
	size_t freedBefore = GC::RunningDeallocBytes;
	{
		TArray<double> array;
		array.Push(1.0);
		EXPECT_GE(GC::AllocBytes, before + 16 * sizeof(double));
		EXPECT_GE(GC::RunningAllocBytes, allocatedBefore + 16 * sizeof(double));
	}
	EXPECT_EQ(GC::AllocBytes, before);
	EXPECT_GE(GC::RunningDeallocBytes, freedBefore + 16 * sizeof(double));
}

namespace
{

struct Counted
{
	explicit Counted(int* deletions) : Deletions(deletions) {}
	virtual ~Counted() { ++*Deletions; }
	int* Deletions;
};

struct DerivedCounted : Counted
{
	using Counted::Counted;
	~DerivedCounted() override { ++*Deletions; }
};

}

TEST(TDeletingArray, DeletesEveryOwnedElement)
{
	int deletions = 0;
	{
		TDeletingArray<Counted*> owned;
		owned.Push(new Counted(&deletions));
		owned.Push(nullptr);
		owned.Push(new DerivedCounted(&deletions)); // through the virtual destructor
	}
	EXPECT_EQ(deletions, 3);

	deletions = 0;
	TDeletingArray<Counted*> owned;
	owned.Push(new Counted(&deletions));
	owned.DeleteAndClear();
	EXPECT_EQ(deletions, 1);
	EXPECT_EQ(owned.Size(), 0u);
}
