// FName and the name table.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "utility/fstring.h"
#include "utility/name.h"

namespace
{

// Runs during static initialisation, possibly before the name table's own
// source file has been initialised.
const int StaticActorIndex = FName("Actor").GetIndex();
const FName StaticNewName("StaticInitialiserName");

FName::NameManager& Table()
{
	return FName::NameData;
}

// A text not yet in the table, so the tests also hold when repeated.
std::string FreshText(const std::string& stem, size_t length = 0)
{
	static int serial = 0;
	for (;;)
	{
		std::string text = stem + std::to_string(serial++);
		if (text.size() < length)
		{
			text.append(length - text.size(), 'x');
		}
		if (FName(text.c_str(), true).GetIndex() == 0)
		{
			return text;
		}
	}
}

}

TEST(FName, StaticInitialisersMayUseNames)
{
	EXPECT_EQ(StaticActorIndex, NAME_Actor);
	EXPECT_STREQ(StaticNewName.GetChars(), "StaticInitialiserName");
	EXPECT_EQ(FName("staticinitialisername"), StaticNewName);
}

TEST(FName, PredefinedNamesHaveTheirFixedIndices)
{
	struct Case { const char* text; int index; };
	const Case cases[] = {
		{ "None", 0 },
		{ "none", 0 },
		{ "NONE", 0 },
		{ "Null", 1 },
		{ "_", 2 },
		{ "Actor", 5 },
		{ "ACTOR", 5 },
		{ "Multiply", 24 },
		{ "__zovavivo_internal_int__", 69 },
		{ "menu/cursor", 82 },
		{ "menu/advance", 88 },
		{ "_a_chase_default", 520 },
		{ "Count", 993 },
		{ "Corona", 1045 },
	};
	for (const Case& c : cases)
	{
		EXPECT_EQ(FName(c.text).GetIndex(), c.index) << c.text;
	}
	EXPECT_EQ(NAME_menu_cursor, 82);
	EXPECT_EQ(NAME_a_chase_default, 520);
	EXPECT_EQ(NAME_Count, 993);
	EXPECT_EQ(NAME_Corona, 1045);
	EXPECT_EQ(NUM_PREDEFINED_NAMES, 1046);
	EXPECT_STREQ(FName(NAME_Underscore).GetChars(), "_");
	EXPECT_STREQ(FName(NAME_zovavivo_internal_bool).GetChars(), "__zovavivo_internal_bool__");
}

TEST(FName, EveryPredefinedNameFindsItself)
{
	// Two predefined names equal but for case would give the second the
	// first one's index and shift every constant after it.
	for (int index = 0; index < NUM_PREDEFINED_NAMES; ++index)
	{
		const char* text = FName(ENamedName(index)).GetChars();
		ASSERT_NE(text, nullptr);
		EXPECT_EQ(FName(text, true).GetIndex(), index) << text;
	}
}

TEST(FName, NullDefaultAndEmptyText)
{
	EXPECT_EQ(FName().GetIndex(), 0);
	EXPECT_EQ(FName(static_cast<const char*>(nullptr)).GetIndex(), 0);
	EXPECT_EQ(FName(nullptr, size_t(4), false).GetIndex(), 0);

	FName empty("");
	EXPECT_NE(empty.GetIndex(), 0);
	EXPECT_EQ(FName(""), empty);
	EXPECT_STREQ(empty.GetChars(), "");
	EXPECT_EQ(FName("x", size_t(0), false), empty);
}

TEST(FName, CaseInsensitiveAndTheFirstSpellingStays)
{
	FName first("TestFooCase");
	FName second("TESTFOOCASE");
	EXPECT_EQ(first, second);
	EXPECT_STREQ(second.GetChars(), "TestFooCase");
	EXPECT_NE(FName("TestFooCasf"), first);
}

TEST(FName, NoCreateLookupAddsNothing)
{
	std::string text = FreshText("NeverSeenBefore");
	int before = Table().NumNames;
	EXPECT_EQ(FName(text.c_str(), true).GetIndex(), 0);
	EXPECT_EQ(FName(text.c_str(), text.size(), true).GetIndex(), 0);
	EXPECT_EQ(Table().NumNames, before);

	FName created(text.c_str());
	EXPECT_EQ(created.GetIndex(), before);
	EXPECT_EQ(Table().NumNames, before + 1);
	EXPECT_EQ(FName("NEVERSEENBEFORE", true).GetIndex(), 0);
	for (char& c : text)
	{
		c = char(tolower(static_cast<unsigned char>(c)));
	}
	EXPECT_EQ(FName(text.c_str(), true), created);
}

TEST(FName, CountedLookups)
{
	const char* text = "Actor.Health";
	EXPECT_EQ(FName(text, size_t(5), false).GetIndex(), NAME_Actor);
	EXPECT_EQ(FName(text + 6, size_t(6), false).GetIndex(), NAME_Health);

	// A counted creation stores exactly the counted bytes.
	FName part("QzxDef", size_t(3), false);
	EXPECT_STREQ(part.GetChars(), "Qzx");
	EXPECT_EQ(FName("qzx", true), part);
	// A prefix of a stored name is not that name.
	EXPECT_EQ(FName("Qz", size_t(2), true).GetIndex(), 0);

	// Bytes after a zero byte can never be part of a stored name.
	EXPECT_EQ(FName("Actor\0xyz", size_t(9), false).GetIndex(), NAME_Actor);

	FString actor("aCtOr");
	EXPECT_EQ(FName(actor).GetIndex(), NAME_Actor);
	EXPECT_EQ(FName(FString("NoSuchNameFromString"), true).GetIndex(), 0);
}

TEST(FName, PredefinedNamesFitTheFirstEntryArray)
{
	EXPECT_GE(Table().MaxNames, NUM_PREDEFINED_NAMES + 256);
	EXPECT_EQ((Table().MaxNames - (NUM_PREDEFINED_NAMES + 256)) % 256, 0);
}

TEST(FName, EntryArrayGrowsBy256AndTextsNeverMove)
{
	const char* kept = FName("TextThatMustNotMove").GetChars();
	char text[32];
	int capacityBefore = Table().MaxNames;
	int grownSteps = 0;
	std::string last;
	for (int i = 0; i < 600; ++i)
	{
		last = FreshText("GrowthName");
		snprintf(text, sizeof(text), "%s", last.c_str());
		int capacity = Table().MaxNames;
		FName name(text);
		if (Table().MaxNames != capacity)
		{
			EXPECT_EQ(Table().MaxNames, capacity + 256);
			++grownSteps;
		}
		EXPECT_LT(name.GetIndex(), Table().MaxNames);
	}
	EXPECT_GE(grownSteps, 2);
	EXPECT_EQ(Table().MaxNames, capacityBefore + 256 * grownSteps);
	EXPECT_EQ(FName("TextThatMustNotMove").GetChars(), kept);
	EXPECT_STREQ(kept, "TextThatMustNotMove");
	std::string lower = last;
	for (char& c : lower)
	{
		c = char(tolower(static_cast<unsigned char>(c)));
	}
	EXPECT_STREQ(FName(lower.c_str(), true).GetChars(), last.c_str());
}

// A file may bring millions of names (a directory of lumps): the chains stay
// a few names long and the entry array is not copied again every 256 names,
// or the lookups of such a file took minutes.
TEST(FName, ManyNamesKeepShortChainsAndGrowTheArrayByHalves)
{
	const int start = Table().NumNames;
	std::vector<std::string> texts;
	for (int i = 0; i < 100000; ++i)
	{
		texts.push_back(FreshText("ManyName"));
	}
	int reallocations = 0;
	for (const std::string& text : texts)
	{
		const int capacity = Table().MaxNames;
		FName name(text.c_str());
		if (Table().MaxNames != capacity)
		{
			++reallocations;
			if (capacity >= 65536) EXPECT_EQ(Table().MaxNames, capacity + capacity / 2);
		}
	}
	EXPECT_LE(reallocations, 260) << "256 names a step only while the table is small";
	EXPECT_GE(Table().BucketCount * 4, Table().NumNames);
	int longest = 0;
	for (int bucket = 0; bucket < Table().BucketCount; ++bucket)
	{
		int length = 0;
		for (int scan = Table().Buckets[bucket]; scan >= 0; scan = Table().NameArray[scan].NextHash) ++length;
		longest = std::max(longest, length);
	}
	EXPECT_LT(longest, 32);
	// Every name is still found under its own index, newest first per chain.
	for (int i = 0; i < int(texts.size()); i += 997)
	{
		EXPECT_EQ(FName(texts[size_t(i)].c_str(), true).GetIndex(), start + i) << texts[size_t(i)];
	}
	EXPECT_EQ(FName("Actor", true).GetIndex(), NAME_Actor);
}

TEST(FName, ALongNameGetsABlockOfItsOwn)
{
	std::string longName = FreshText("LongName", 5000);
	ASSERT_EQ(longName.size(), 5000u);
	FName name(longName.c_str());
	FName::NameManager::NameBlock* block = Table().Blocks;
	EXPECT_EQ(block->NextAlloc, 5017u);
	EXPECT_EQ(name.GetChars(), reinterpret_cast<const char*>(block) + 16);
	EXPECT_EQ(strlen(name.GetChars()), 5000u);

	FName next(FreshText("AfterTheLongOne").c_str());
	EXPECT_NE(Table().Blocks, block);
	EXPECT_EQ(Table().Blocks->NextBlock, block);
	EXPECT_EQ(FName(longName.c_str(), true), name);
}

TEST(FName, AsMapKey)
{
	TMap<FName, int> map;
	map[FName("Actor")] = 1;
	map[NAME_Health] = 2;
	map[FName("SomeMapKeyName")] = 3;
	EXPECT_EQ(*map.CheckKey(FName("ACTOR")), 1);
	EXPECT_EQ(*map.CheckKey(FName("health")), 2);
	EXPECT_EQ(*map.CheckKey(FName("somemapkeyname")), 3);
	EXPECT_EQ(map.CheckKey(NAME_None), nullptr);
}
