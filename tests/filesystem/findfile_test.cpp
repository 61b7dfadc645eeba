#include "filesystem/find_file.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;

struct Listed
{
	std::string relativePath;
	bool folder;

	bool operator==(const Listed&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Listed& entry)
{
	return out << entry.relativePath << (entry.folder ? "/" : "");
}

std::vector<Listed> Summary(const std::vector<FileSys::FileListEntry>& list)
{
	std::vector<Listed> result;
	for (const auto& entry : list)
		result.push_back({entry.relativePath, entry.folder});
	return result;
}

class ScanDirectoryTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		dir.write("b.wad", "bbbb");
		dir.write("a.wad", "aa");
		dir.write("sub/c.wad", "c");
		dir.write("sub/readme.txt", "hello");
		fs::create_directory(dir.path() / "sub" / "empty");
	}

	std::string Root() const { return dir.path().string(); }

	testsupport::TempDir dir;
};

TEST_F(ScanDirectoryTest, ListsMatchingNamesSortedAndEntersOnlyMatchingFolders)
{
	struct Case
	{
		const char* pattern;
		bool nosubdir;
		bool result;
		std::vector<Listed> expected;
	};
	const Case cases[] = {
		{"*.wad", false, true, {{"a.wad", false}, {"b.wad", false}}},
		{"*", false, true,
			{{"a.wad", false}, {"b.wad", false}, {"sub", true}, {"sub/c.wad", false}, {"sub/empty", true},
				{"sub/readme.txt", false}}},
		{"*", true, true, {{"a.wad", false}, {"b.wad", false}, {"sub", true}}},
		{"?.wad", true, true, {{"a.wad", false}, {"b.wad", false}}},
		{"sub/*.txt", false, true, {{"readme.txt", false}}},
		{"*.pk3", false, false, {}},
		{"*.WAD", false, false, {}},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.pattern);
		std::vector<FileSys::FileListEntry> list;
		EXPECT_EQ(FileSys::ScanDirectory(list, Root().c_str(), c.pattern, c.nosubdir), c.result);
		EXPECT_EQ(Summary(list), c.expected);
	}
}

TEST_F(ScanDirectoryTest, FillsNamesPathsAndSizes)
{
	std::vector<FileSys::FileListEntry> list;
	ASSERT_TRUE(FileSys::ScanDirectory(list, Root().c_str(), "*"));
	ASSERT_EQ(list.size(), 6u);
	const std::string root = Root() + "/";

	EXPECT_EQ(list[0].fileName, "a.wad");
	EXPECT_EQ(list[0].filePath, root + "a.wad");
	EXPECT_EQ(list[0].length, 2u);
	EXPECT_EQ(list[1].length, 4u);

	EXPECT_EQ(list[2].fileName, "sub");
	EXPECT_EQ(list[2].filePath, root + "sub");
	EXPECT_EQ(list[2].length, 0u);

	EXPECT_EQ(list[5].fileName, "readme.txt");
	EXPECT_EQ(list[5].filePath, root + "sub/readme.txt");
	EXPECT_EQ(list[5].relativePath, "sub/readme.txt");
	EXPECT_EQ(list[5].length, 5u);
	for (const auto& entry : list)
	{
		EXPECT_FALSE(entry.readOnly);
		EXPECT_FALSE(entry.hidden);
		EXPECT_FALSE(entry.system);
	}
}

TEST_F(ScanDirectoryTest, AcceptsBackslashesAndATrailingSeparator)
{
	std::string backslashed = Root() + "\\sub\\";
	std::vector<FileSys::FileListEntry> list;
	ASSERT_TRUE(FileSys::ScanDirectory(list, backslashed.c_str(), "*.txt"));
	ASSERT_EQ(list.size(), 1u);
	EXPECT_EQ(list[0].filePath, Root() + "/sub/readme.txt");
}

TEST_F(ScanDirectoryTest, AppendsToTheGivenList)
{
	std::vector<FileSys::FileListEntry> list(1);
	list[0].fileName = "kept";
	ASSERT_TRUE(FileSys::ScanDirectory(list, Root().c_str(), "*.wad"));
	ASSERT_EQ(list.size(), 3u);
	EXPECT_EQ(list[0].fileName, "kept");
}

TEST_F(ScanDirectoryTest, DotEntriesCountForTheResultButAreNotListed)
{
	std::vector<FileSys::FileListEntry> list;
	std::string empty = Root() + "/sub/empty";
	EXPECT_TRUE(FileSys::ScanDirectory(list, empty.c_str(), "*"));
	EXPECT_TRUE(list.empty());
	EXPECT_FALSE(FileSys::ScanDirectory(list, empty.c_str(), "*.wad"));
	EXPECT_TRUE(list.empty());
}

TEST_F(ScanDirectoryTest, UnreadableFolderGivesFalseAndNothing)
{
	const std::string missing = Root() + "/missing";
	const std::string file = Root() + "/a.wad";
	for (const std::string& path : {missing, file})
	{
		SCOPED_TRACE(path);
		std::vector<FileSys::FileListEntry> list;
		EXPECT_FALSE(FileSys::ScanDirectory(list, path.c_str(), "*"));
		EXPECT_TRUE(list.empty());
	}
}

TEST_F(ScanDirectoryTest, SymlinkLoopsAreListedButNotFollowedAround)
{
	fs::create_directory_symlink("..", dir.path() / "sub" / "up");
	fs::create_directory_symlink(".", dir.path() / "sub" / "self");
	std::vector<FileSys::FileListEntry> list;
	ASSERT_TRUE(FileSys::ScanDirectory(list, Root().c_str(), "*"));
	const std::vector<Listed> expected = {{"a.wad", false}, {"b.wad", false}, {"sub", true}, {"sub/c.wad", false},
		{"sub/empty", true}, {"sub/readme.txt", false}, {"sub/self", true}, {"sub/up", true}};
	EXPECT_EQ(Summary(list), expected);
}

TEST_F(ScanDirectoryTest, SymlinkToASiblingFolderIsEntered)
{
	// Only folders on the current path are refused; the same folder reached
	// from elsewhere is listed again.
	fs::create_directory_symlink(dir.path() / "sub" / "empty", dir.path() / "link");
	dir.write("sub/empty/x.txt", "x");
	std::vector<FileSys::FileListEntry> list;
	ASSERT_TRUE(FileSys::ScanDirectory(list, Root().c_str(), "*"));
	std::vector<std::string> paths;
	for (const auto& entry : list)
		paths.push_back(entry.relativePath);
	EXPECT_NE(std::find(paths.begin(), paths.end(), "link/x.txt"), paths.end());
	EXPECT_NE(std::find(paths.begin(), paths.end(), "sub/empty/x.txt"), paths.end());
}

TEST(DirEntryExists, ReportsExistenceAndFolders)
{
	testsupport::TempDir dir;
	const std::string file = dir.write("file.txt", "x").string();
	const std::string folder = dir.path().string();
	const std::string missing = folder + "/missing";
	struct Case
	{
		const char* path;
		bool exists;
		bool isFolder;
	};
	const Case cases[] = {
		{nullptr, false, false},
		{"", false, false},
		{missing.c_str(), false, false},
		{file.c_str(), true, false},
		{folder.c_str(), true, true},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.path ? c.path : "<null>");
		bool isFolder = !c.isFolder;
		EXPECT_EQ(FileSys::FS_DirEntryExists(c.path, &isFolder), c.exists);
		EXPECT_EQ(isFolder, c.isFolder);
		EXPECT_EQ(FileSys::FS_DirEntryExists(c.path, nullptr), c.exists);
	}
}

TEST(FullPath, ResolvesOrReturnsThePathUnchanged)
{
	testsupport::TempDir dir;
	dir.write("sub/a.wad", "a");
	const std::string canonical = fs::canonical(dir.path() / "sub" / "a.wad").string();
	EXPECT_EQ(FileSys::FS_FullPath((dir.path().string() + "/sub/../sub/./a.wad").c_str()), canonical);

	const std::string missing = dir.path().string() + "/nothing/here";
	EXPECT_EQ(FileSys::FS_FullPath(missing.c_str()), missing);
	EXPECT_EQ(FileSys::FS_FullPath(""), "");
	EXPECT_EQ(FileSys::FS_FullPath(nullptr), "");
}

TEST(FullPath, HandlesPathsLongerThanAKilobyte)
{
	testsupport::TempDir dir;
	fs::path deep = dir.path();
	for (int i = 0; i < 6; i++)
		deep /= std::string(200, char('a' + i));
	fs::create_directories(deep);
	const std::string path = (deep / ".").string();
	ASSERT_GT(path.size(), 1024u);
	EXPECT_EQ(FileSys::FS_FullPath(path.c_str()), fs::canonical(deep).string());
}

}
