#include "filesystem/files.h"
#include "filesystem/filesystem.h"
#include "filesystem/lump_text.h"
#include "support/fixtures.h"
#include "support/tempdir.h"
#include "support/wad_directory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

// Loads fixture files into the process-wide directory and empties it again.
class LoadedDirectory
{
public:
	explicit LoadedDirectory(const std::vector<std::string>& files)
	{
		std::vector<std::string> names = files;
		loaded = fileSystem.InitMultipleFiles(names);
	}
	~LoadedDirectory() { fileSystem.DeleteAll(); }
	bool loaded;
};

}

TEST(GetStringFromLump, FreedoomGenmidi)
{
	auto path = std::filesystem::path(VELMOR_FREEDOOM_DIR) / "freedoom2.wad";
	if (!std::filesystem::exists(path)) GTEST_SKIP() << "freedoom is not installed";
	// Where the lump stands and how long it is come from the file's own
	// directory, so a new release of the package does not break the test.
	const auto entries = testsupport::ReadWadDirectory(path);
	const int genmidi = testsupport::FindWadEntry(entries, "GENMIDI");
	ASSERT_GE(genmidi, 0);
	LoadedDirectory directory({ path.string() });
	ASSERT_TRUE(directory.loaded);
	ASSERT_STREQ(fileSystem.GetFileShortName(genmidi), "GENMIDI");
	EXPECT_EQ(GetStringFromLump(genmidi, false).Len(), entries[size_t(genmidi)].size);
	// The OPL instrument bank's signature, then a zero byte.
	EXPECT_STREQ(GetStringFromLump(genmidi, true).GetChars(), "#OPL_II#");
}

TEST(GetStringFromLump, ZeroBytesAndBadLumps)
{
	testsupport::TempDir dir;
	std::vector<uint8_t> text { 'a', 'b', 'c', 0, 'd', 'e' };
	auto wad = dir.write("text.wad", testsupport::WadBuilder().lump("TEXT", text).lump("EMPTY", "").build());
	LoadedDirectory directory({ wad.string() });
	ASSERT_TRUE(directory.loaded);

	FString whole = GetStringFromLump(0, false);
	ASSERT_EQ(whole.Len(), 6u);
	EXPECT_EQ(memcmp(whole.GetChars(), text.data(), 6), 0);
	EXPECT_STREQ(GetStringFromLump(0, true).GetChars(), "abc");
	EXPECT_EQ(GetStringFromLump(1, false).Len(), 0u);
	EXPECT_THROW(GetStringFromLump(2, true), FileSys::FileSystemException);
	EXPECT_THROW(GetStringFromLump(-1, true), FileSys::FileSystemException);
}
