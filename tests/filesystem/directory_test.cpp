// Disk folders opened as archives.

#include "archive_test_helpers.h"
#include "filesystem/folder_archive.h"
#include "filesystem/resource_file.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

using namespace archivetest;
using FileSys::FResourceFile;
using testsupport::TempDir;

namespace
{

ArchivePtr OpenFolder(const std::filesystem::path& path, FileSys::LumpFilterInfo* filter = nullptr)
{
	return ArchivePtr(FResourceFile::OpenDirectory(path.c_str(), filter, RecordMessage));
}

}

TEST(Directory, BackupsAndCachesAreLeftOut)
{
	TempDir dir;
	dir.write("mod/a.txt", "a");
	dir.write("mod/sub/b.txt", "bee");
	dir.write("mod/a.txt.bak", "old");
	dir.write("mod/c.cache.png", "cache");
	dir.write("mod/A.BAK", "old");
	dir.write("mod/x.orig", "old");
	auto folder = OpenFolder(dir.path() / "mod");
	ASSERT_TRUE(folder);
	EXPECT_EQ(Names(*folder), (std::vector<std::string>{ "a.txt", "sub/b.txt" }));
	EXPECT_EQ(folder->entries[1].flags, FileSys::ENTRYF_PATHNAME);
	EXPECT_EQ(folder->entries[1].length, 3u);
	EXPECT_EQ(Text(folder->Read(1)), "bee");
	EXPECT_EQ(folder->GetHash()[0], 0);
	std::string expectedPath = std::filesystem::canonical(dir.path() / "mod").string() + "/";
	EXPECT_STREQ(folder->FileName(), expectedPath.c_str());
}

TEST(Directory, EmptyFolderHasNoEntries)
{
	TempDir dir;
	std::filesystem::create_directories(dir.path() / "empty/inner");
	MessageLog log;
	auto folder = OpenFolder(dir.path() / "empty");
	ASSERT_TRUE(folder);
	EXPECT_EQ(folder->entryCount, 0u);
	EXPECT_TRUE(log.all().empty());
}

TEST(Directory, ReaderKinds)
{
	TempDir dir;
	dir.write("mod/lump.txt", "lump data");
	auto folder = OpenFolder(dir.path() / "mod");
	ASSERT_TRUE(folder);
	auto memory = folder->GetEntryReader(0, FileSys::READERKIND_MEMORY, 0);
	ASSERT_TRUE(memory.isOpen());
	EXPECT_NE(memory.DirectBuffer(), nullptr);
	EXPECT_EQ(Text(memory.Read(9)), "lump data");
	auto file = folder->GetEntryReader(0, FileSys::READERKIND_WINDOW, 0);
	ASSERT_TRUE(file.isOpen());
	EXPECT_EQ(file.DirectBuffer(), nullptr);
	EXPECT_EQ(Text(file.Read(9)), "lump data");
	EXPECT_FALSE(folder->GetEntryReader(1, FileSys::READERKIND_WINDOW, 0).isOpen());
}

TEST(Directory, FolderPathHoldingTheFileNameStillFindsTheFile)
{
	// The file's relative path also occurs inside the folder's own path.
	TempDir dir;
	dir.write("a.txt.d/a.txt", "inner");
	auto folder = OpenFolder(dir.path() / "a.txt.d");
	ASSERT_TRUE(folder);
	ASSERT_EQ(folder->entryCount, 1u);
	EXPECT_EQ(Text(folder->Read(0)), "inner");
}

TEST(Directory, AcceptFileSeesLowerCaseNames)
{
	TempDir dir;
	dir.write("mod/Keep.TXT", "keep");
	dir.write("mod/drop.txt", "drop");
	FileSys::LumpFilterInfo filter;
	std::vector<std::string> asked;
	filter.acceptFile = [&](const char* name, const char* fullPath) {
		asked.push_back(name);
		EXPECT_TRUE(std::filesystem::exists(fullPath));
		return std::string(name) != "drop.txt";
	};
	auto folder = OpenFolder(dir.path() / "mod", &filter);
	ASSERT_TRUE(folder);
	EXPECT_EQ(Names(*folder), (std::vector<std::string>{ "keep.txt" }));
	std::sort(asked.begin(), asked.end());
	EXPECT_EQ(asked, (std::vector<std::string>{ "drop.txt", "keep.txt" }));
}

TEST(Directory, UnreadableFolderAndVanishedFile)
{
	TempDir dir;
	{
		MessageLog log;
		auto folder = OpenFolder(dir.path() / "missing");
		ASSERT_TRUE(folder);
		EXPECT_EQ(folder->entryCount, 0u);
		ASSERT_EQ(log.countLevel(1), 1);
		EXPECT_EQ(log.all()[0].text.rfind("Could not scan '", 0), 0u);
	}
	dir.write("mod/gone.txt", "soon gone");
	auto folder = OpenFolder(dir.path() / "mod");
	ASSERT_TRUE(folder);
	std::filesystem::remove(dir.path() / "mod/gone.txt");
	EXPECT_FALSE(folder->GetEntryReader(0, FileSys::READERKIND_MEMORY, 0).isOpen());
	EXPECT_TRUE(folder->Read(0).empty());
}
