// The file manager's services over temporary folders: sorted listings,
// added dates, whole-file replacement, copies to new names.

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>

#include <sys/stat.h>
#include <sys/time.h>

#include "foundation/file_manager.h"
#include "support/tempdir.h"

namespace
{

TEST(FileManager, ListingIsSortedByBytesWithoutDotEntries)
{
	testsupport::TempDir folder;
	for (const char* name : {"b.wad", "B.wad", "a.pk3", "\xc3\xa9t\xc3\xa9.wad", "_x", "Z"})
		folder.write(name, "x");
	std::filesystem::create_directory(folder.path() / "Preferences");
	std::string error;
	const auto names = ContentsOfDirectory(folder.path().string(), &error);
	ASSERT_TRUE(names) << error;
	EXPECT_EQ(*names, (std::vector<std::string>{"B.wad", "Preferences", "Z", "_x", "a.pk3", "b.wad",
						  "\xc3\xa9t\xc3\xa9.wad"}));
	EXPECT_EQ(ContentsOfDirectory((folder.path() / "empty-missing").string(), &error), std::nullopt);
	EXPECT_EQ(error, (folder.path() / "empty-missing").string() + ": No such file or directory");
}

TEST(FileManager, AddedDateIsTheBirthOrModificationTimeAndNothingForAMissingFile)
{
	testsupport::TempDir folder;
	const std::time_t before = std::time(nullptr);
	const auto file = folder.write("doom2.wad", "x");
	const auto added = AddedToDirectoryDate(file.string());
	ASSERT_TRUE(added);
	// Birth time where the file system keeps one, else the modification
	// time: either is this file's creation, within the clock's granularity.
	EXPECT_GE(added->unixTime(), double(before) - 2);
	EXPECT_LE(added->unixTime(), double(std::time(nullptr)) + 2);
	EXPECT_EQ(AddedToDirectoryDate((folder.path() / "gone.wad").string()), std::nullopt);
}

TEST(FileManager, ReplacementWritesWholeFilesAndKeepsTheirMode)
{
	testsupport::TempDir folder;
	const std::string path = (folder.path() / "note.txt").string();
	const std::vector<uint8_t> first = {'o', 'n', 'e'};
	ASSERT_TRUE(WriteFileAtomically(path, first));
	ASSERT_EQ(chmod(path.c_str(), 0640), 0);
	const std::vector<uint8_t> second = {'t', 'w', 'o', '!'};
	ASSERT_TRUE(WriteFileAtomically(path, second));
	EXPECT_EQ(testsupport::readFile(path), second);
	struct stat info;
	ASSERT_EQ(stat(path.c_str(), &info), 0);
	EXPECT_EQ(info.st_mode & 0777, 0640u);

	std::string error;
	const std::string inMissingFolder = (folder.path() / "none" / "x.txt").string();
	EXPECT_FALSE(WriteFileAtomically(inMissingFolder, first, &error));
	EXPECT_EQ(error.rfind(inMissingFolder + ": ", 0), 0u) << error;
}

TEST(FileManager, CopyMakesANewFileAndNeverReplacesOne)
{
	testsupport::TempDir folder;
	const std::string from = folder.write("picked/mod.pk3", std::string(200'000, 'm')).string();
	const std::string to = (folder.path() / "mod.pk3").string();
	std::string error;
	ASSERT_TRUE(CopyItem(from, to, &error)) << error;
	EXPECT_EQ(testsupport::readFile(to), testsupport::readFile(from));

	const std::string kept = folder.write("kept.pk3", "mine").string();
	struct Case
	{
		std::string from;
		std::string to;
		std::string error;
	};
	const std::string missing = (folder.path() / "missing.pk3").string();
	const std::string picked = (folder.path() / "picked").string();
	const Case cases[] = {
		{from, kept, kept + ": File exists"},
		{missing, (folder.path() / "new.pk3").string(), missing + ": No such file or directory"},
		{picked, (folder.path() / "dir.pk3").string(), picked + ": Is a directory"},
		{from, (folder.path() / "none" / "x.pk3").string(), (folder.path() / "none" / "x.pk3").string() +
			": No such file or directory"},
	};
	for (const Case& test : cases)
	{
		EXPECT_FALSE(CopyItem(test.from, test.to, &error)) << test.to;
		EXPECT_EQ(error, test.error);
	}
	EXPECT_EQ(testsupport::readFile(kept), (std::vector<uint8_t>{'m', 'i', 'n', 'e'}));
	EXPECT_FALSE(std::filesystem::exists(folder.path() / "new.pk3"));
	EXPECT_FALSE(std::filesystem::exists(folder.path() / "dir.pk3"));
}

}
