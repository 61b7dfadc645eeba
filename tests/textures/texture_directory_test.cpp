// Binary texture directories: PNAMES with TEXTURE1 and TEXTURE2 in both
// record layouts, duplicates within and across files, and damaged lumps.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/text_search.h"
#include "texture_fixture.h"
#include "textures/multipatch_texture.h"
#include "utility/engine_errors.h"

namespace
{

using namespace texturetest;

class TextureDirectories : public TextureLoadFixture
{
protected:
	// Patches PA (index 1) and PB (index 2), 8 x 8, between the patch
	// markers.
	static Lumps WithPatches(Lumps extra)
	{
		Lumps lumps = { { "P_START", {} }, { "PA", SolidPatch(8, 8, 1) }, { "PB", SolidPatch(8, 8, 2) }, { "P_END", {} } };
		lumps.insert(lumps.end(), extra.begin(), extra.end());
		return lumps;
	}
};

TEST_F(TextureDirectories, RecordsBecomeCompositesInBothLayouts)
{
	// The compact layout shows itself in WALL's first patch, at x 8: a
	// standard record holds zeros there.
	for (const bool compact : { false, true })
	{
		SCOPED_TRACE(compact ? "compact" : "standard");
		ASSERT_TRUE(MountFiles({ WithPatches({ { "PNAMES", Pnames({ "PA", "PB" }) },
			{ "TEXTURE1", DirectoryLump({ { "AASHITTY", 16, 16, { { 0, 0, 0 } } }, { "WALL", 16, 8, { { 8, 0, 1 }, { 0, 0, 0 } } },
							  { "SINGLE", 8, 8, { { 0, 0, 1 } } } },
							  compact) } }) }));
		const std::string printed = Load();
		EXPECT_EQ(printed, "");

		FGameTexture* first = Find("AASHITTY", TexUse_Wall);
		ASSERT_NE(first, nullptr);
		EXPECT_EQ(first->GetUseType(), TexUse_FirstDefined);
		EXPECT_EQ(texManager.CheckForTexture("AASHITTY", TexUse_Wall, 0), FTextureID(0)) << "draws as no texture";
		EXPECT_EQ(texManager.GetGameTexture(FTextureID(0))->GetTexelWidth(), 16) << "the null texture takes its size";

		FGameTexture* wall = Find("WALL", TexUse_Wall);
		ASSERT_NE(wall, nullptr);
		EXPECT_EQ(wall->GetTexelWidth(), 16);
		const TArray<uint8_t> pixels = Pixels(wall);
		ASSERT_EQ(pixels.Size(), 128u);
		EXPECT_EQ(pixels[0], 1);
		EXPECT_EQ(pixels[8 * 8], 2) << "column 8 comes from PB";

		FGameTexture* single = Find("SINGLE", TexUse_Wall);
		ASSERT_NE(single, nullptr);
		EXPECT_EQ(single->GetTexture(), Find("PB", TexUse_WallPatch)->GetTexture())
			<< "a record that only renames a patch uses the patch itself";
		texManager.DeleteAll();
		fileSystem.DeleteAll();
	}
}

TEST_F(TextureDirectories, CompactLayoutShowsInANegativeCountAtOffsetTwenty)
{
	// In the compact layout the first patch's x lies at offset 20; -1 there
	// cannot be a standard record's patch count.
	ASSERT_TRUE(MountFiles({ WithPatches({ { "PNAMES", Pnames({ "PA", "PB" }) },
		{ "TEXTURE1", DirectoryLump({ { "FIRST", 8, 8, { { 0, 0, 0 } } }, { "SHIFTED", 8, 8, { { -1, 0, 1 } } } }, true) } }) }));
	const std::string printed = Load();
	EXPECT_EQ(printed, "");
	FGameTexture* shifted = Find("SHIFTED", TexUse_Wall);
	ASSERT_NE(shifted, nullptr);
	const TArray<uint8_t> pixels = Pixels(shifted);
	EXPECT_EQ(pixels[0], 2);
	EXPECT_EQ(pixels[7 * 8], 0) << "the patch starts one column to the left";
}

TEST_F(TextureDirectories, TheFirstRecordOfANameWinsWithinAFile)
{
	const Lumps base = WithPatches({ { "PNAMES", Pnames({ "PA", "PB" }) },
		{ "TEXTURE1", DirectoryLump({ { "FIRST", 8, 8, { { 0, 0, 0 } } }, { "TWICE", 8, 8, { { 0, 0, 0 } } } }) },
		{ "TEXTURE2", DirectoryLump({ { "TWICE", 16, 16, { { 0, 0, 1 } } } }) } });
	const Lumps later = { { "TEXTURE1", DirectoryLump({ { "FIRST2", 8, 8, {} }, { "TWICE", 32, 32, { { 0, 0, 1 } } } }) } };
	ASSERT_TRUE(MountFiles({ base, later }));
	const std::string printed = Load();
	EXPECT_EQ(printed, "Texture FIRST2 is left without any patches\n");
	TArray<FTextureID> list;
	texManager.ListTextures("TWICE", list, true);
	ASSERT_EQ(list.Size(), 2u) << "one from each file";
	EXPECT_EQ(texManager.GetGameTexture(list[0])->GetTexelWidth(), 32) << "the later file's, newest first";
	EXPECT_EQ(texManager.GetGameTexture(list[1])->GetTexelWidth(), 8) << "TEXTURE1's, not TEXTURE2's";
}

TEST_F(TextureDirectories, PnamesCounts)
{
	struct Case
	{
		const char* what;
		std::vector<uint8_t> pnames;
		const char* printed;
		bool built;
	};
	std::vector<uint8_t> twoBytes = { 1, 0 };
	const Case cases[] = {
		{ "negative count", Pnames({ "PA", "PB" }, -1),
			"Corrupt PNAMES lump found (negative amount of entries reported)\n", false },
		{ "count beyond the lump", Pnames({ "PA", "PB" }, 5),
			"PNAMES lump is shorter than required (5 entries reported but only 20 bytes (2 entries) long\n", true },
		{ "two bytes", twoBytes, "", false },
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.what);
		ASSERT_TRUE(MountFiles({ WithPatches({ { "PNAMES", c.pnames },
			{ "TEXTURE1", DirectoryLump({ { "FIRST", 8, 8, { { 0, 0, 0 } } }, { "WALL", 8, 8, { { 0, 0, 1 } } } }) } }) }));
		const std::string printed = Load();
		EXPECT_EQ(printed, c.printed);
		EXPECT_EQ(Find("WALL", TexUse_Wall) != nullptr, c.built);
		texManager.DeleteAll();
		fileSystem.DeleteAll();
	}
}

TEST_F(TextureDirectories, DamagedDirectoriesStopTheirLump)
{
	std::vector<uint8_t> pastEnd = DirectoryLump({ { "FIRST", 8, 8, { { 0, 0, 0 } } }, { "LONG", 8, 8, { { 0, 0, 0 }, { 0, 0, 1 } } } });
	pastEnd.resize(pastEnd.size() - 4);
	std::vector<uint8_t> badOffset = DirectoryLump({ { "FIRST", 8, 8, { { 0, 0, 0 } } } });
	badOffset[4] = 0xF0;
	std::vector<uint8_t> tooShort = { 9, 0, 0, 0, 8, 0, 0, 0 };
	struct Case
	{
		const char* what;
		std::vector<uint8_t> directory;
		const char* printed;
	};
	const Case cases[] = {
		{ "patch list past the end", pastEnd, "Bad texture directory\n" },
		{ "offset past the end", badOffset, "Bad texture directory\n" },
		{ "directory too short", tooShort, "Texture directory is too short\n" },
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.what);
		ASSERT_TRUE(MountFiles({ WithPatches({ { "PNAMES", Pnames({ "PA", "PB" }) }, { "TEXTURE1", c.directory } }) }));
		EXPECT_EQ(Load(), c.printed);
		EXPECT_EQ(Find("LONG", TexUse_Wall), nullptr);
		texManager.DeleteAll();
		fileSystem.DeleteAll();
	}
}

TEST_F(TextureDirectories, BadPatchNumbersAndSizes)
{
	ASSERT_TRUE(MountFiles({ WithPatches({ { "PNAMES", Pnames({ "PA", "PB" }) },
		{ "TEXTURE1", DirectoryLump({ { "FIRST", 8, 8, { { 0, 0, 0 } } }, { "BADINDEX", 8, 8, { { 0, 0, 2 } } } }) } }) }));
	texManager.Init();
	PrintCapture capture;
	try
	{
		texManager.AddTextures(nullptr, nullptr, nullptr);
		ADD_FAILURE() << "a patch index past PNAMES was accepted";
	}
	catch (const CRecoverableError& error)
	{
		EXPECT_STREQ(error.GetMessage(), "Bad PNAMES and/or texture directory:\n\nPNAMES has 2 entries, but\nBADINDEX wants to use entry 3.");
	}
	texManager.DeleteAll();
	fileSystem.DeleteAll();

	ASSERT_TRUE(MountFiles({ WithPatches({ { "PNAMES", Pnames({ "PA" }) },
		{ "TEXTURE1", DirectoryLump({ { "FIRST", 8, 8, { { 0, 0, 0 } } }, { "ZERO", 0, 8, { { 0, 0, 0 } } },
						  { "HUGE", -1, 8, { { 0, 0, 0 } } } }) } }) }));
	const std::string printed = Load();
	EXPECT_TRUE(Contains(printed, "Texture ZERO has invalid dimensions (0, 8)\n")) << printed;
	EXPECT_TRUE(Contains(printed, "Texture HUGE has invalid dimensions (-1, 8)\n")) << printed;
	FGameTexture* zero = texManager.GetGameTexture(texManager.CheckForTexture("ZERO", TexUse_Any, TexLookup_Unfiltered));
	ASSERT_NE(zero, nullptr);
	EXPECT_EQ(zero->GetUseType(), TexUse_Null);
	EXPECT_EQ(zero->GetTexelWidth(), 1);
}

} // namespace
