#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <string>

#include "support/fixtures.h"
#include "filesystem/filesystem.h"
#include "native_call.h"
#include "support/tempdir.h"
#include "support/wad_directory.h"

extern VMNativeFunction* _Wads_GetNumLumps_VMPtr;
extern VMNativeFunction* _Wads_CheckNumForName_VMPtr;
extern VMNativeFunction* _Wads_CheckNumForFullName_VMPtr;
extern VMNativeFunction* _Wads_FindLump_VMPtr;
extern VMNativeFunction* _Wads_FindLumpFullName_VMPtr;
extern VMNativeFunction* _Wads_GetLumpName_VMPtr;
extern VMNativeFunction* _Wads_GetLumpFullName_VMPtr;
extern VMNativeFunction* _Wads_GetLumpContainer_VMPtr;
extern VMNativeFunction* _Wads_GetContainerName_VMPtr;
extern VMNativeFunction* _Wads_GetLumpFullPath_VMPtr;
extern VMNativeFunction* _Wads_GetLumpNamespace_VMPtr;
extern VMNativeFunction* _Wads_ReadLump_VMPtr;
extern VMNativeFunction* _Wads_GetLumpLength_VMPtr;

using nativetest::CallInt;
using nativetest::CallString;

namespace
{

class WadsNatives : public nativetest::NativeWorld
{
protected:
	void TearDown() override
	{
		fileSystem.DeleteAll();
		nativetest::NativeWorld::TearDown();
	}
};

TEST_F(WadsNatives, FreedoomDirectory)
{
	const std::filesystem::path wad = std::filesystem::path(VELMOR_FREEDOOM_DIR) / "freedoom2.wad";
	if (!std::filesystem::exists(wad))
	{
		GTEST_SKIP() << "freedoom2.wad not installed";
	}
	// What to expect comes from the file's own directory, so a new release
	// of the package does not break the test.
	const auto directory = testsupport::ReadWadDirectory(wad);
	ASSERT_FALSE(directory.empty());
	const int count = int(directory.size());
	const int first = testsupport::FindWadEntry(directory, "PLAYPAL");
	ASSERT_GE(first, 0);
	int last = first;
	for (int next; (next = testsupport::FindWadEntry(directory, "PLAYPAL", last + 1)) >= 0;) last = next;
	const std::string palettes = testsupport::ReadWadEntry(wad, directory[size_t(last)]);
	ASSERT_EQ(palettes.size() % 768, 0u) << "palettes of 256 colours";
	ASSERT_FALSE(palettes.empty());

	ASSERT_TRUE(fileSystem.InitSingleFile(wad.string().c_str()));
	const FString playpal = "PLAYPAL";
	EXPECT_EQ(CallInt(_Wads_GetNumLumps_VMPtr, {}), count);
	const int lump = CallInt(_Wads_CheckNumForName_VMPtr, { VMValue(&playpal), VMValue(0), VMValue(-1), VMValue(0) });
	EXPECT_EQ(lump, last) << "the last of a name wins";
	EXPECT_EQ(CallInt(_Wads_CheckNumForName_VMPtr, { VMValue(&playpal), VMValue(0), VMValue(0), VMValue(1) }), last);
	EXPECT_EQ(CallInt(_Wads_GetLumpLength_VMPtr, { VMValue(last) }), int(palettes.size()));
	EXPECT_EQ(CallString(_Wads_GetLumpFullPath_VMPtr, { VMValue(last) }), "freedoom2.wad:PLAYPAL");
	EXPECT_EQ(CallString(_Wads_GetContainerName_VMPtr, { VMValue(0) }), "freedoom2.wad");
	EXPECT_EQ(CallString(_Wads_GetLumpName_VMPtr, { VMValue(last) }), "PLAYPAL");
	EXPECT_EQ(CallString(_Wads_GetLumpFullName_VMPtr, { VMValue(last) }), "PLAYPAL") << "a WAD lump goes by its short name";
	EXPECT_EQ(CallString(_Wads_GetLumpName_VMPtr, { VMValue(count) }), "");
	EXPECT_EQ(CallInt(_Wads_GetLumpContainer_VMPtr, { VMValue(last) }), 0);

	EXPECT_EQ(CallInt(_Wads_FindLump_VMPtr, { VMValue(&playpal), VMValue(0), VMValue(0) }), first);
	EXPECT_EQ(CallInt(_Wads_FindLump_VMPtr, { VMValue(&playpal), VMValue(last), VMValue(0) }), last);
	EXPECT_EQ(CallInt(_Wads_FindLump_VMPtr, { VMValue(&playpal), VMValue(last + 1), VMValue(0) }), -1);
	EXPECT_EQ(CallInt(_Wads_FindLump_VMPtr, { VMValue(&playpal), VMValue(count), VMValue(0) }), -1);

	const std::string data = CallString(_Wads_ReadLump_VMPtr, { VMValue(last) });
	EXPECT_EQ(data, palettes) << "palettes hold zero bytes, and all of them are read";
}

TEST_F(WadsNatives, ArchiveNamesAndWholeBinaryLumps)
{
	testsupport::TempDir folder;
	const std::string binary("ab\0cd\0", 6);
	const auto engine = folder.write("base/engine.wad", testsupport::WadBuilder(true)
		.lump("DATA", std::vector<uint8_t>(binary.begin(), binary.end()))
		.lump("TEXT", std::string("words"))
		.build());
	const auto mod = folder.write("mods/mod.pk3", testsupport::ZipBuilder()
		.member("scripts/data.bin", binary)
		.member("scripts/more.txt", std::string("more"))
		.build());
	std::vector<std::string> names = { engine.string(), mod.string() };
	ASSERT_TRUE(fileSystem.InitMultipleFiles(names));

	const FString data = "DATA";
	const FString fullName = "scripts/data.bin";
	const FString noExtension = "scripts/data";
	const int wadLump = CallInt(_Wads_CheckNumForName_VMPtr, { VMValue(&data), VMValue(0), VMValue(-1), VMValue(0) });
	const int zipLump = CallInt(_Wads_CheckNumForFullName_VMPtr, { VMValue(&fullName) });
	ASSERT_GE(wadLump, 0);
	ASSERT_GE(zipLump, 0);

	EXPECT_EQ(CallString(_Wads_ReadLump_VMPtr, { VMValue(wadLump) }), binary);
	EXPECT_EQ(CallString(_Wads_ReadLump_VMPtr, { VMValue(zipLump) }), binary);
	EXPECT_EQ(CallInt(_Wads_GetLumpLength_VMPtr, { VMValue(zipLump) }), 6);
	EXPECT_EQ(CallString(_Wads_GetLumpFullName_VMPtr, { VMValue(zipLump) }), "scripts/data.bin");
	EXPECT_EQ(CallString(_Wads_GetLumpFullPath_VMPtr, { VMValue(zipLump) }), "mod.pk3:scripts/data.bin");
	EXPECT_EQ(CallString(_Wads_GetContainerName_VMPtr, { VMValue(1) }), "mod.pk3") << "the path is not shown";
	EXPECT_EQ(CallInt(_Wads_GetLumpContainer_VMPtr, { VMValue(zipLump) }), 1);

	EXPECT_EQ(CallInt(_Wads_FindLumpFullName_VMPtr, { VMValue(&fullName), VMValue(0), VMValue(0) }), zipLump);
	EXPECT_EQ(CallInt(_Wads_FindLumpFullName_VMPtr, { VMValue(&fullName), VMValue(zipLump + 1), VMValue(0) }), -1);
	EXPECT_EQ(CallInt(_Wads_FindLumpFullName_VMPtr, { VMValue(&noExtension), VMValue(0), VMValue(1) }), zipLump);
	EXPECT_EQ(CallInt(_Wads_FindLumpFullName_VMPtr, { VMValue(&noExtension), VMValue(0), VMValue(0) }), -1);
}

TEST_F(WadsNatives, NumbersOutsideTheDirectoryGiveTheFallBacks)
{
	testsupport::TempDir folder;
	const auto wad = folder.write("one.wad", testsupport::WadBuilder().lump("ONLY", std::string("x")).build());
	ASSERT_TRUE(fileSystem.InitSingleFile(wad.string().c_str()));
	const int count = CallInt(_Wads_GetNumLumps_VMPtr, {});
	ASSERT_EQ(count, 1);
	const FString only = "ONLY";

	for (int bad : { -1, count, count + 1, INT_MIN, INT_MAX })
	{
		SCOPED_TRACE(bad);
		EXPECT_EQ(CallString(_Wads_GetLumpName_VMPtr, { VMValue(bad) }), "");
		EXPECT_EQ(CallString(_Wads_GetLumpFullName_VMPtr, { VMValue(bad) }), "");
		EXPECT_EQ(CallString(_Wads_GetLumpFullPath_VMPtr, { VMValue(bad) }), "");
		EXPECT_EQ(CallString(_Wads_ReadLump_VMPtr, { VMValue(bad) }), "");
		EXPECT_EQ(CallInt(_Wads_GetLumpContainer_VMPtr, { VMValue(bad) }), -1);
		EXPECT_EQ(CallInt(_Wads_GetLumpNamespace_VMPtr, { VMValue(bad) }), 0);
		EXPECT_EQ(CallInt(_Wads_GetLumpLength_VMPtr, { VMValue(bad) }), -1);
		EXPECT_EQ(CallInt(_Wads_FindLump_VMPtr, { VMValue(&only), VMValue(bad), VMValue(1) }), -1);
		EXPECT_EQ(CallInt(_Wads_FindLumpFullName_VMPtr, { VMValue(&only), VMValue(bad), VMValue(0) }), -1);
	}
	for (int bad : { -1, 1, INT_MIN, INT_MAX })
	{
		EXPECT_EQ(CallString(_Wads_GetContainerName_VMPtr, { VMValue(bad) }), "") << bad;
	}
	EXPECT_EQ(CallInt(_Wads_FindLump_VMPtr, { VMValue(&only), VMValue(0), VMValue(1) }), 0);
}

}
