#include <gtest/gtest.h>

#include "utility/user_paths.h"

TEST(ProgramDirectoryTest, FolderOfTheProgramName)
{
	EXPECT_STREQ(ProgramDirectory("velmor").GetChars(), "./");
	EXPECT_STREQ(ProgramDirectory(nullptr).GetChars(), "./");
	// A path realpath cannot resolve is cut after its last '/'.
	EXPECT_STREQ(ProgramDirectory("/no/such/folder/velmor").GetChars(), "/no/such/folder/");
	// An existing program resolves to an absolute folder.
	const FString resolved = ProgramDirectory("/bin/sh");
	ASSERT_FALSE(resolved.IsEmpty());
	EXPECT_EQ(resolved[0], '/');
	EXPECT_EQ(resolved[resolved.Len() - 1], '/');
}
