// The run-time string pool and the world and global variables: ids, the
// collection and its locks, the listing, and their savegame form.
#include <gtest/gtest.h>

#include <string>

#include "objects/serializer.h"
#include "simulation/mapscripts/acs/string_pool.h"
#include "simulation/mapscripts/acs/world_variables.h"
#include "support/print_capture.h"
#include "utility/engine_errors.h"

namespace
{

class StringPoolTest : public ::testing::Test
{
protected:
	void SetUp() override { P_ClearACSVars(true); }
	void TearDown() override { P_ClearACSVars(true); }

	static std::string Write()
	{
		FSerializer arc;
		EXPECT_TRUE(arc.OpenWriter());
		P_WriteACSVars(arc);
		return arc.GetOutput();
	}

	static void Read(const std::string& text)
	{
		FSerializer arc;
		ASSERT_TRUE(arc.OpenReader(text.data(), text.size()));
		P_ReadACSVars(arc);
		arc.Close();
	}
};

TEST_F(StringPoolTest, EqualTextsShareOneIdAndCaseMatters)
{
	ACSStringPool& pool = GlobalStringPool;
	const int hello = pool.AddString("hello");
	EXPECT_GE(hello, 0x7FF00000);
	EXPECT_EQ(pool.AddString("hello"), hello);
	EXPECT_EQ(pool.AddString(FString("hello")), hello);
	EXPECT_EQ(pool.AddString(nullptr), pool.AddString(""));
	EXPECT_NE(pool.AddString("A"), pool.AddString("a"));
	EXPECT_STREQ(pool.GetString(hello), "hello");
	EXPECT_EQ(pool.GetString(0x7FF00000 | 999), nullptr) << "past the entries";
}

TEST_F(StringPoolTest, SweepFreesUnheldTextsAndReusesTheLowestIndex)
{
	ACSStringPool& pool = GlobalStringPool;
	int ids[6];
	for (int i = 0; i < 6; i++) ids[i] = pool.AddString(("text" + std::to_string(i)).c_str());
	pool.LockString(5, ids[1]);
	pool.MarkString(ids[2]);
	pool.PurgeStrings();
	EXPECT_EQ(pool.GetString(ids[0]), nullptr);
	EXPECT_STREQ(pool.GetString(ids[1]), "text1") << "locked by level 5";
	EXPECT_STREQ(pool.GetString(ids[2]), "text2") << "marked";
	EXPECT_EQ(pool.GetString(ids[3]), nullptr);
	EXPECT_EQ(pool.AddString("new") & 0xFFFFF, 0) << "the lowest free index first";
	EXPECT_EQ(pool.AddString("text2"), ids[2]) << "a survivor is still found by its text";

	// The lock holds through every sweep until its level unlocks it.
	pool.PurgeStrings();
	pool.PurgeStrings();
	EXPECT_STREQ(pool.GetString(ids[1]), "text1");
	pool.UnlockForLevel(4);
	pool.PurgeStrings();
	EXPECT_STREQ(pool.GetString(ids[1]), "text1");
	pool.UnlockForLevel(5);
	pool.PurgeStrings();
	EXPECT_EQ(pool.GetString(ids[1]), nullptr);

	const int again = pool.AddString("again");
	pool.LockString(7, again);
	pool.UnlockAll();
	pool.PurgeStrings();
	EXPECT_EQ(pool.GetString(again), nullptr);
}

TEST_F(StringPoolTest, CollectionKeepsWhatStacksAndVariablesHold)
{
	ACSStringPool& pool = GlobalStringPool;
	const int onStack = pool.AddString("on the stack");
	const int inGlobal = pool.AddString("in a global array");
	const int inWorld = pool.AddString("in a world variable");
	const int loose = pool.AddString("loose");
	GlobalArrays[3][-2] = inGlobal;
	WorldVariables[9] = inWorld;
	{
		FACSStack stack;
		stack.buffer[0] = onStack;
		stack.sp = 1;
		P_CollectACSGlobalStrings();
	}
	EXPECT_STREQ(pool.GetString(onStack), "on the stack");
	EXPECT_STREQ(pool.GetString(inGlobal), "in a global array");
	EXPECT_STREQ(pool.GetString(inWorld), "in a world variable");
	EXPECT_EQ(pool.GetString(loose), nullptr);

	// Leaving a cluster keeps what the globals hold, not the world set.
	P_ClearACSVars(false);
	EXPECT_STREQ(pool.GetString(inGlobal), "in a global array");
	EXPECT_EQ(pool.GetString(inWorld), nullptr);
	EXPECT_EQ(WorldVariables[9], 0);
}

TEST_F(StringPoolTest, DumpListsLiveEntriesAndTheFirstFree)
{
	GlobalStringPool.AddString("only");
	PrintCapture capture;
	GlobalStringPool.Dump();
	EXPECT_EQ(capture.Take(), "   0. ( 0) \"only\"\nFirst free 1\n");
}

TEST_F(StringPoolTest, SaveFormKeepsIdsLocksAndLeavesOutEmptyParts)
{
	EXPECT_EQ(Write().find("acs"), std::string::npos) << "nothing set writes no key";

	const int first = GlobalStringPool.AddString("first");
	const int second = GlobalStringPool.AddString("second");
	GlobalStringPool.LockString(3, second);
	GlobalStringPool.MarkString(second);
	GlobalStringPool.LockString(3, first);
	GlobalStringPool.PurgeStrings();
	GlobalStringPool.UnlockForLevel(3);
	GlobalStringPool.LockString(4, second);
	GlobalStringPool.PurgeStrings(); // "first" goes, "second" stays at index 1
	WorldVariables[7] = 5;
	GlobalVariables[2] = second;
	WorldArrays[4][300] = 8;
	GlobalArrays[0][-1] = 6;
	const std::string text = Write();
	EXPECT_NE(text.find("\"acsworldvars\":[0,0,0,0,0,0,0,5]"), std::string::npos) << text;
	EXPECT_NE(text.find("\"poolsize\":100"), std::string::npos) << text;

	P_ClearACSVars(true);
	Read(text);
	EXPECT_EQ(WorldVariables[7], 5);
	EXPECT_EQ(GlobalVariables[2], second);
	EXPECT_EQ(WorldArrays[4][300], 8);
	EXPECT_EQ(GlobalArrays[0][-1], 6);
	EXPECT_STREQ(GlobalStringPool.GetString(second), "second");
	EXPECT_EQ(GlobalStringPool.GetString(first), nullptr);
	EXPECT_EQ(GlobalStringPool.FirstFree(), 0u);
	EXPECT_EQ(GlobalStringPool.AddString("second"), second) << "the chains were rebuilt";
	EXPECT_EQ(GlobalStringPool.Entry(1).locks.Size(), 1u);
}

TEST_F(StringPoolTest, ReadingSkipsWhatDoesNotFit)
{
	// An array member keyed outside the table is skipped; a longer list fills
	// the table and stops.
	Read("{\"acsworldarrays\":{\"300\":{\"1\":5},\"2\":{\"x\":4}},\"acsglobalvars\":[1,2]}");
	EXPECT_EQ(WorldArrays[2][0], 4) << "a key without digits reads as 0";
	EXPECT_EQ(GlobalVariables[1], 2);
	for (const FWorldGlobalArray& array : WorldArrays)
	{
		EXPECT_EQ(array.CheckKey(1), nullptr);
	}
	std::string many = "{\"acsworldvars\":[";
	for (int i = 0; i < 300; i++) many += std::to_string(i + 1) + (i < 299 ? "," : "]}");
	Read(many);
	EXPECT_EQ(WorldVariables[255], 256);
}

TEST_F(StringPoolTest, ImpossiblePoolSizesFailTheLoad)
{
	for (const char* size : { "-1", "1048577" })
	{
		const std::string text = std::string("{\"acsglobalstrings\":{\"poolsize\":") + size + "}}";
		FSerializer arc;
		ASSERT_TRUE(arc.OpenReader(text.data(), text.size()));
		EXPECT_THROW(P_ReadACSVars(arc), CRecoverableError) << size;
		EXPECT_EQ(GlobalStringPool.Size(), 0u);
	}
	Read("{\"acsglobalstrings\":{\"poolsize\":1048576}}");
	EXPECT_EQ(GlobalStringPool.Size(), 1048576u);
}

} // namespace
