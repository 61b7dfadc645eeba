// Whole-file replacement: contents, permission bits, links and leftovers.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <sys/stat.h>

#include "support/tempdir.h"
#include "utility/replace_file.h"

namespace
{

unsigned ModeOf(const std::filesystem::path& path)
{
	struct stat info;
	EXPECT_EQ(stat(path.c_str(), &info), 0);
	return info.st_mode & 07777;
}

size_t EntriesIn(const std::filesystem::path& folder)
{
	return size_t(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()));
}

TEST(ReplaceFile, ModesOfNewAndExistingFiles)
{
	struct Case
	{
		bool existing;
		unsigned existingMode;
		FileReplacement how;
		unsigned expected;
	};
	const mode_t mask = umask(022);
	const Case cases[] = {
		{false, 0, {0666, true, true}, 0644},
		{true, 0640, {0666, true, true}, 0640},
		{false, 0, {0600, false, false}, 0600},
		{true, 0644, {0600, false, true}, 0600},
	};
	for (const Case& c : cases)
	{
		testsupport::TempDir folder;
		const auto path = folder.path() / "file";
		if (c.existing)
		{
			folder.write("file", "old");
			ASSERT_EQ(chmod(path.c_str(), c.existingMode), 0);
		}
		const std::string text = "new contents";
		ASSERT_TRUE(M_ReplaceFileContents(path.c_str(), text.data(), text.size(), c.how));
		const auto bytes = testsupport::readFile(path);
		EXPECT_EQ(std::string(bytes.begin(), bytes.end()), text);
		EXPECT_EQ(ModeOf(path), c.expected) << std::oct << c.existingMode << " " << c.how.mode;
		EXPECT_EQ(EntriesIn(folder.path()), 1u);
	}
	umask(mask);
}

TEST(ReplaceFile, LinkStaysAndItsTargetIsReplaced)
{
	testsupport::TempDir folder;
	folder.write("real", "old");
	const auto link = folder.path() / "link";
	std::filesystem::create_symlink(folder.path() / "real", link);
	ASSERT_TRUE(M_ReplaceFileContents(link.c_str(), "new", 3));
	EXPECT_TRUE(std::filesystem::is_symlink(link));
	const auto bytes = testsupport::readFile(folder.path() / "real");
	EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "new");
}

TEST(ReplaceFile, MissingFolderFailsWithoutLeftovers)
{
	testsupport::TempDir folder;
	const auto path = folder.path() / "absent" / "file";
	EXPECT_FALSE(M_ReplaceFileContents(path.c_str(), "x", 1));
	EXPECT_EQ(errno, ENOENT);
	EXPECT_EQ(EntriesIn(folder.path()), 0u);
}

}
