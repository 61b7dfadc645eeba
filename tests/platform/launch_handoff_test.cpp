#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/launch_handoff.h"

namespace
{

char HandOffProgram[] = "/usr/games/velmor";
char HandOffSwitch[] = "-nosound";
char* HandOffProcessArguments[] = { HandOffProgram, HandOffSwitch, nullptr };

std::vector<std::string> EntryArguments()
{
	const FMainArguments arguments = I_MainArguments();
	std::vector<std::string> words;
	for (int i = 0; i < arguments.argc; i++)
	{
		EXPECT_NE(arguments.argv[i], nullptr) << "entry " << i;
		words.emplace_back(arguments.argv[i] != nullptr ? arguments.argv[i] : "(null)");
	}
	EXPECT_EQ(arguments.argv[arguments.argc], nullptr) << "the vector ends with a null entry";
	return words;
}

// Fails its allocation number FailAt (counted from 1), mallocs the others.
int HandOffAllocations = 0;
int HandOffFailAt = 0;
void* FailingAllocate(size_t size)
{
	return ++HandOffAllocations == HandOffFailAt ? nullptr : malloc(size);
}

}

TEST(LaunchHandOffTest, EntryGetsTheProgramPathAndEachWord)
{
	struct Case
	{
		std::vector<std::string> words;
		std::vector<std::string> expected;
	};
	const Case cases[] = {
		{ { "-iwad", "/x/freedoom2.wad" }, { "/usr/games/velmor", "-iwad", "/x/freedoom2.wad" } },
		{ {}, { "/usr/games/velmor" } },
		{ { "" }, { "/usr/games/velmor", "" } },
		// A word is one argument as it stands: no splitting at blanks, no
		// command separator.
		{ { "+map MAP01; quit", "C:\\a b" }, { "/usr/games/velmor", "+map MAP01; quit", "C:\\a b" } },
	};
	for (const Case& c : cases)
	{
		I_SaveMainArguments(2, HandOffProcessArguments);
		ASSERT_TRUE(startSDLMainWithArgs(c.words));
		EXPECT_TRUE(I_MainArguments().handedOff);
		EXPECT_EQ(EntryArguments(), c.expected);
	}
}

TEST(LaunchHandOffTest, WithoutAHandOffTheEntryGetsTheProcessArguments)
{
	I_SaveMainArguments(2, HandOffProcessArguments);
	const FMainArguments arguments = I_MainArguments();
	EXPECT_FALSE(arguments.handedOff);
	EXPECT_EQ(arguments.argc, 2);
	EXPECT_EQ(arguments.argv, HandOffProcessArguments);
}

TEST(LaunchHandOffTest, WordsAreCopies)
{
	I_SaveMainArguments(2, HandOffProcessArguments);
	std::vector<std::string> words = { "-warp", "1" };
	ASSERT_TRUE(startSDLMainWithArgs(words));
	words[0] = "-skill";
	words.clear();
	EXPECT_EQ(EntryArguments(), (std::vector<std::string>{ "/usr/games/velmor", "-warp", "1" }));
}

TEST(LaunchHandOffTest, AFailedCopyKeepsThePreviousVectorAndStartsNothing)
{
	// Allocation 1 is the vector, 2 the program path, 3 and 4 the words.
	for (int failAt = 1; failAt <= 4; failAt++)
	{
		I_SaveMainArguments(2, HandOffProcessArguments);
		HandOffAllocations = 0;
		HandOffFailAt = failAt;
		testing::internal::CaptureStderr();
		EXPECT_FALSE(startSDLMainWithArgs({ "-iwad", "/x/freedoom2.wad" }, &FailingAllocate)) << failAt;
		EXPECT_EQ(testing::internal::GetCapturedStderr(), "Could not allocate memory for incoming arguments\n");
		EXPECT_FALSE(I_MainArguments().handedOff) << failAt;
		EXPECT_EQ(EntryArguments(), (std::vector<std::string>{ "/usr/games/velmor", "-nosound" })) << failAt;
	}

	// After a hand-off that worked, a failing one leaves that one in place.
	I_SaveMainArguments(2, HandOffProcessArguments);
	ASSERT_TRUE(startSDLMainWithArgs({ "-warp", "1" }));
	HandOffAllocations = 0;
	HandOffFailAt = 3;
	testing::internal::CaptureStderr();
	EXPECT_FALSE(startSDLMainWithArgs({ "-iwad", "/x/freedoom2.wad" }, &FailingAllocate));
	testing::internal::GetCapturedStderr();
	EXPECT_TRUE(I_MainArguments().handedOff);
	EXPECT_EQ(EntryArguments(), (std::vector<std::string>{ "/usr/games/velmor", "-warp", "1" }));
}
