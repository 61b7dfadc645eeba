#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "utility/allocator.h"
#include "utility/memory_arena.h"

namespace
{

TEST(SharedStringArena, EqualTextsShareOneEntry)
{
	FSharedStringArena arena;
	FString* first = arena.Alloc("abc");
	FString* second = arena.Alloc("abc");
	FString* upper = arena.Alloc("ABC");
	EXPECT_EQ(first, second);
	EXPECT_NE(first, upper);
	EXPECT_STREQ(first->GetChars(), "abc");
	EXPECT_STREQ(upper->GetChars(), "ABC");

	FString source("abc");
	EXPECT_EQ(arena.Alloc(source), first);
	EXPECT_EQ(arena.Alloc("abcd", 3), first);
	EXPECT_NE(arena.Alloc("abcd"), first);
}

TEST(SharedStringArena, LengthsAndZeroBytesCount)
{
	FSharedStringArena arena;
	FString* plain = arena.Alloc("ab", 2);
	FString* withZero = arena.Alloc("ab\0", 3);
	FString* empty = arena.Alloc("");
	EXPECT_NE(plain, withZero);
	EXPECT_EQ(withZero->Len(), 3u);
	EXPECT_EQ(arena.Alloc("ab\0", 3), withZero);
	EXPECT_EQ(empty->Len(), 0u);
	EXPECT_EQ(arena.Alloc("", 0), empty);
}

TEST(SharedStringArena, ManyStringsStayPutAcrossBlocks)
{
	FSharedStringArena arena;
	std::vector<FString*> stored;
	for (int i = 0; i < 3000; i++) // several 10240-byte blocks of nodes
	{
		stored.push_back(arena.Alloc(("string number " + std::to_string(i)).c_str()));
	}
	for (int i = 0; i < 3000; i++)
	{
		std::string text = "string number " + std::to_string(i);
		ASSERT_EQ(arena.Alloc(text.c_str()), stored[i]) << text;
		ASSERT_STREQ(stored[i]->GetChars(), text.c_str());
	}
}

TEST(SharedStringArena, FreeAllForgetsAndReusesBlocks)
{
	FSharedStringArena arena;
	for (int i = 0; i < 1000; i++)
	{
		arena.Alloc(std::string(40, char('a' + i % 26)).append(std::to_string(i)).c_str());
	}
	arena.FreeAll();
	size_t before = GC::AllocBytes;
	FString* again = arena.Alloc("after");
	EXPECT_STREQ(again->GetChars(), "after");
	EXPECT_EQ(arena.Alloc("after"), again);
	// The blocks came back from the free list; only the string's own block is new.
	EXPECT_EQ(GC::AllocBytes, before);
}

}
