#include "archive_test_helpers.h"
#include "filesystem/files.h"
#include "filesystem/filesystem.h"
#include "filesystem/lump_text.h"
#include "support/fixtures.h"
#include "support/tempdir.h"
#include "support/wad_directory.h"
#include "utility/scanner.h"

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

// The scanner and the string readers hold a text lump whole; a definition
// of any real mod is far below the limit, and a larger one is refused by
// name before anything is read.
TEST(GetStringFromLump, TextLumpsLargerThanTheLimitAreRefused)
{
	testsupport::TempDir dir;
	auto pk3 = dir.write("defs.pk3", testsupport::ZipBuilder()
										  .member("mapinfo.txt", std::string(17, 'm'), testsupport::ZipBuilder::Deflated)
										  .member("zovavivo.txt", std::string(16, 'z'))
										  .build());
	LoadedDirectory directory({ pk3.string() });
	ASSERT_TRUE(directory.loaded);
	FileSys::ResourceLimits lowered;
	lowered.textLumpSize = 16;
	archivetest::ScopedLimits limits(lowered);
	const int mapinfo = fileSystem.CheckNumForFullName("mapinfo.txt");
	const int zovavivo = fileSystem.CheckNumForFullName("zovavivo.txt");
	EXPECT_EQ(GetStringFromLump(zovavivo).Len(), 16u);
	const std::string refusal = "defs.pk3:mapinfo.txt: The text lump holds 17 bytes, more than the 16 a text lump may hold";
	try
	{
		GetStringFromLump(mapinfo);
		ADD_FAILURE() << "the text lump was read";
	}
	catch (const FileSys::FileSystemException& error)
	{
		EXPECT_EQ(std::string(error.what()), refusal);
	}
	// The scanner opens lumps through the same reader.
	try
	{
		FScanner sc(mapinfo);
		ADD_FAILURE() << "the scanner opened the text lump";
	}
	catch (const FileSys::FileSystemException& error)
	{
		EXPECT_EQ(std::string(error.what()), refusal);
	}
}

// The text goes straight into the string: neither a packed nor a stored lump
// is first read into a block of its own and then copied.
TEST(GetStringFromLump, TextIsReadWithoutASecondCopy)
{
	constexpr size_t size = size_t(1) << 20;
	std::string text(size, ' ');
	for (size_t i = 0; i < size; i += 64) text[i] = '\n';
	testsupport::TempDir dir;
	auto pk3 = dir.write("defs.pk3", testsupport::ZipBuilder()
										  .member("packed.txt", text, testsupport::ZipBuilder::Deflated)
										  .member("stored.txt", text)
										  .build());
	LoadedDirectory directory({ pk3.string() });
	ASSERT_TRUE(directory.loaded);
	for (const char* name : { "packed.txt", "stored.txt" })
	{
		SCOPED_TRACE(name);
		const int lump = fileSystem.CheckNumForFullName(name);
		ASSERT_GE(lump, 0);
		FString read;
		const int copies = archivetest::LargeAllocationsDuring(size, [&] { read = GetStringFromLump(lump, false); });
		if (copies < 0) GTEST_SKIP() << "allocations are only counted under the sanitizer runtime";
		EXPECT_EQ(copies, 1);
		EXPECT_EQ(std::string(read.GetChars(), read.Len()), text);
		read = FString();
		EXPECT_EQ(archivetest::LargeAllocationsDuring(size, [&] { FScanner sc(lump); }), 1);
	}
}
