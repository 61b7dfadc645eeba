#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string>

#include "utility/user_paths.h"

TEST(ProgramDirectoryTest, FolderOfTheProgramName)
{
	EXPECT_STREQ(ProgramDirectoryFromName("velmor").GetChars(), "./");
	EXPECT_STREQ(ProgramDirectoryFromName(nullptr).GetChars(), "./");
	// A path realpath cannot resolve is cut after its last '/'.
	EXPECT_STREQ(ProgramDirectoryFromName("/no/such/folder/velmor").GetChars(), "/no/such/folder/");
	// An existing program resolves to an absolute folder.
	const FString resolved = ProgramDirectoryFromName("/bin/sh");
	ASSERT_FALSE(resolved.IsEmpty());
	EXPECT_EQ(resolved[0], '/');
	EXPECT_EQ(resolved[resolved.Len() - 1], '/');
}

// A program started as ./velmor whose working folder then changed (the
// launcher works in its resources folder) still finds its own folder.
TEST(ProgramDirectoryTest, RunningProgramAfterAChangeOfFolder)
{
	char before[PATH_MAX];
	ASSERT_NE(getcwd(before, sizeof before), nullptr);
	ASSERT_EQ(chdir("/"), 0) << strerror(errno);
	const FString folder = ProgramDirectory("./velmor");
	const FString unnamed = ProgramDirectory(nullptr);
	ASSERT_EQ(chdir(before), 0) << strerror(errno);

	ASSERT_FALSE(folder.IsEmpty());
	EXPECT_EQ(folder[0], '/') << folder.GetChars();
	EXPECT_EQ(folder[folder.Len() - 1], '/') << folder.GetChars();
	// The folder holds this very test program.
	const std::string self = std::string(folder.GetChars()) + program_invocation_short_name;
	EXPECT_EQ(access(self.c_str(), X_OK), 0) << self;
	EXPECT_STREQ(unnamed.GetChars(), folder.GetChars());
}
