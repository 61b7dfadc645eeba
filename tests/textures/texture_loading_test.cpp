// The start-up fill of the texture table: the built-in textures, the order
// of kinds within a file, high-resolution replacements, sprite offset
// adjustments, the fallback and renderer textures, and freedoom's textures.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/engine_archive.h"
#include "support/text_search.h"
#include "texture_fixture.h"
#include "textures/multipatch_texture.h"
#include "textures/palette.h"

namespace
{

using namespace texturetest;
using testsupport::Contains;

class TextureLoading : public TextureLoadFixture
{
};

int ProgressCalls = 0;
void CountProgress()
{
	ProgressCalls++;
}

// A patch of 256 x 256 texels of one index (two posts per column).
std::vector<uint8_t> LargePatch(uint8_t index)
{
	const std::vector<uint8_t> half(128, index);
	std::vector<std::vector<uint8_t>> columns(256, imagetest::Column({ imagetest::Post(0, half), imagetest::Post(128, half) }));
	return imagetest::MakePatch(256, 256, columns);
}

TEST_F(TextureLoading, InitRegistersTheBuiltInTextures)
{
	texManager.Init();
	ASSERT_EQ(texManager.NumTextures(), 8);
	FGameTexture* null = texManager.GetGameTexture(FTextureID(0));
	EXPECT_EQ(null->GetUseType(), TexUse_Null);
	EXPECT_STREQ(null->GetName().GetChars(), "");
	ASSERT_NE(null->GetTexture(), nullptr) << "the null texture has an empty picture";
	FGameTexture* placeholder = texManager.GetGameTexture(FTextureID(1));
	EXPECT_EQ(placeholder->GetUseType(), TexUse_Override);
	EXPECT_EQ(placeholder->GetTexelWidth(), 1);
	EXPECT_EQ(placeholder->GetDisplayHeight(), 1.f);
	const char* const names[] = { "BarShaderhf", "BarShaderhr", "BarShadervf", "BarShadervr", "AnimTextureFrame1",
		"AnimTextureFrame2" };
	for (int i = 0; i < 6; i++)
	{
		EXPECT_STREQ(texManager.GetGameTexture(FTextureID(i + 2))->GetName().GetChars(), names[i]);
		EXPECT_EQ(texManager.GetGameTexture(FTextureID(i + 2))->GetUseType(), TexUse_Override);
	}
	EXPECT_EQ(texManager.GetGameTexture(FTextureID(6))->GetUpscaleFlag(), 2) << "movie frames are never upscaled";
}

TEST_F(TextureLoading, BarShadersAreGreyRamps)
{
	texManager.Init();
	FGameTexture* vertical = Find("BarShadervf", TexUse_Override);
	ASSERT_NE(vertical, nullptr);
	EXPECT_EQ(vertical->GetTexelWidth(), 2);
	EXPECT_EQ(vertical->GetTexelHeight(), 256);
	const TArray<uint8_t> column = vertical->GetTexture()->Get8BitPixels(true);
	ASSERT_EQ(column.Size(), 512u);
	for (int row = 0; row < 256; row++)
	{
		EXPECT_EQ(column[unsigned(row)], row) << "row " << row << " of the first column";
		EXPECT_EQ(column[unsigned(256 + row)], row) << "row " << row << " of the second column";
	}
	const TArray<uint8_t> reversed = Find("BarShadervr", TexUse_Override)->GetTexture()->Get8BitPixels(true);
	EXPECT_EQ(reversed[0], 255);

	FGameTexture* horizontal = Find("BarShaderhf", TexUse_Override);
	ASSERT_NE(horizontal, nullptr);
	const TArray<uint8_t> rows = horizontal->GetTexture()->Get8BitPixels(true);
	ASSERT_EQ(rows.Size(), 512u);
	EXPECT_EQ(rows[0], 255) << "left";
	EXPECT_EQ(rows[255 * 2 + 1], 0) << "right";
	EXPECT_EQ(horizontal->GetTexture()->Get8BitPixels(false)[0], GPalette.GrayToIndex[255]);

	FBitmap bitmap = horizontal->GetTexture()->GetBgraBitmap(nullptr);
	const uint8_t* left = bitmap.GetPixels();
	EXPECT_EQ(left[0], 255);
	EXPECT_EQ(left[3], 255) << "opaque";
}

TEST_F(TextureLoading, KindsAreSortedWithinAFile)
{
	// Lumps in the opposite order of the id order.
	ASSERT_TRUE(MountFiles({ {
		{ "TEXTURES", Text("walltexture DEFINED, 8, 8 { patch PA, 0, 0 }") },
		{ "F_START", {} }, { "FLOOR", std::vector<uint8_t>(4096, 4) }, { "F_END", {} },
		{ "PNAMES", Pnames({ "PA" }) },
		{ "TEXTURE1", DirectoryLump({ { "FIRST", 8, 8, { { 0, 0, 0 } } }, { "WALL", 16, 16, { { 0, 0, 0 } } } }) },
		{ "P_START", {} }, { "PA", SolidPatch(8, 8, 1) }, { "P_END", {} },
		{ "S_START", {} }, { "TROOA1", SolidPatch(8, 8, 2) }, { "S_END", {} },
	} }));
	ProgressCalls = 0;
	texManager.Init();
	texManager.AddTextures(CountProgress, nullptr, nullptr);
	EXPECT_GT(ProgressCalls, 0);
	const int sprite = texManager.CheckForTexture("TROOA1", TexUse_Sprite).GetIndex();
	const int patch = texManager.CheckForTexture("PA", TexUse_WallPatch).GetIndex();
	const int wall = texManager.CheckForTexture("WALL", TexUse_Wall).GetIndex();
	const int defined = texManager.CheckForTexture("DEFINED", TexUse_Wall).GetIndex();
	const int flat = texManager.CheckForTexture("FLOOR", TexUse_Flat).GetIndex();
	EXPECT_GE(sprite, 8);
	EXPECT_LT(sprite, patch);
	EXPECT_LT(patch, wall);
	EXPECT_LT(wall, defined) << "walls in file order: the directory before TEXTURES";
	EXPECT_LT(defined, flat);
	for (int i = 0; i < texManager.NumTextures(); i++)
	{
		EXPECT_EQ(texManager.GetGameTexture(FTextureID(i))->GetID(), FTextureID(i));
	}
}

TEST_F(TextureLoading, RawTextureOfAShiftedSinglePatchWall)
{
	ASSERT_TRUE(MountFiles({ {
		{ "P_START", {} }, { "PA", SolidPatch(8, 8, 1) }, { "P_END", {} },
		{ "PNAMES", Pnames({ "PA" }) },
		{ "TEXTURE1", DirectoryLump({ { "FIRST", 8, 8, { { 0, 0, 0 } } }, { "SHIFTED", 8, 8, { { 0, -4, 0 } } },
						  { "PLAIN", 8, 8, { { 0, 0, 0 } } } }) },
	} }));
	Load();
	const FTextureID shifted = texManager.CheckForTexture("SHIFTED", TexUse_Wall);
	const FTextureID raw = texManager.GetRawTexture(shifted);
	ASSERT_NE(raw, shifted) << "a composite of one patch moved up has a raw picture";
	EXPECT_EQ(texManager.GetGameTexture(raw)->GetTexture()->GetSourceImage(),
		Find("PA", TexUse_WallPatch)->GetTexture()->GetSourceImage());
	EXPECT_EQ(texManager.GetRawTexture(shifted), raw) << "decided once";
	const FTextureID plain = texManager.CheckForTexture("PLAIN", TexUse_Wall);
	EXPECT_EQ(texManager.GetRawTexture(plain), plain);
}

TEST_F(TextureLoading, HiresPicturesReplaceAtTheShownSize)
{
	ASSERT_TRUE(MountFiles({
		{ { "P_START", {} }, { "PA", SolidPatch(64, 64, 1, 6, 10) }, { "P_END", {} },
			{ "PNAMES", Pnames({ "PA" }) },
			{ "TEXTURE1", DirectoryLump({ { "FIRST", 8, 8, { { 0, 0, 0 } } }, { "HIWALL", 64, 64, { { 0, 0, 0 } } } }) } },
		{ { "hires/hiwall.lmp", LargePatch(9) }, { "hires/newpic.lmp", SolidPatch(8, 8, 5) },
			{ "hires/pa.lmp", LargePatch(9) } },
	}));
	Load();
	FGameTexture* wall = Find("HIWALL", TexUse_Wall);
	ASSERT_NE(wall, nullptr);
	EXPECT_EQ(wall->GetTexelWidth(), 256);
	EXPECT_EQ(wall->GetScaleX(), 4.f);
	EXPECT_EQ(wall->GetDisplayWidth(), 64.f);
	EXPECT_EQ(wall->GetDisplayHeight(), 64.f);
	EXPECT_TRUE(wall->useWorldPanning());
	FGameTexture* patch = Find("PA", TexUse_WallPatch);
	EXPECT_EQ(patch->GetTexelLeftOffset(0), 24) << "offsets scale with the picture";
	EXPECT_EQ(patch->GetTexelTopOffset(1), 40);
	FGameTexture* added = Find("NEWPIC", TexUse_Override);
	ASSERT_NE(added, nullptr) << "a hires picture of no texture's name is a new texture";
	EXPECT_EQ(added->GetDisplayWidth(), 8.f);
}

TEST_F(TextureLoading, SpriteOffsetAdjustments)
{
	struct Case
	{
		const char* what;
		bool replaceTroo;
		const char* word;
		bool applied;
	};
	const Case cases[] = {
		{ "iwad, nothing replaced", false, ", iwad", true },
		{ "iwad, TROO replaced", true, ", iwad", false },
		{ "iwadforced, TROO replaced", true, ", iwadforced", true },
		{ "no word: only sprites of the defining file", false, "", false },
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.what);
		Lumps later = { { "SPROFS", Text(std::string("TROOA1, 10, 20") + c.word + "\n") } };
		if (c.replaceTroo)
		{
			later.push_back({ "S_START", {} });
			later.push_back({ "TROOB1", SolidPatch(8, 8, 3) });
			later.push_back({ "S_END", {} });
		}
		ASSERT_TRUE(MountFiles({ { { "S_START", {} }, { "TROOA1", SolidPatch(8, 8, 1, 2, 3) }, { "TROOB1", SolidPatch(8, 8, 2) },
								   { "S_END", {} } },
			later }));
		Load();
		FGameTexture* sprite = Find("TROOA1", TexUse_Sprite);
		ASSERT_NE(sprite, nullptr);
		EXPECT_EQ(sprite->GetTexelLeftOffset(1), c.applied ? 10 : 2);
		EXPECT_EQ(sprite->GetTexelTopOffset(1), c.applied ? 20 : 3);
		EXPECT_EQ(sprite->GetTexelLeftOffset(0), 2) << "the picture's own offsets stay";
		texManager.DeleteAll();
		fileSystem.DeleteAll();
	}
}

TEST_F(TextureLoading, FallbackAndRendererTexturesComeFromTheArchive)
{
	ASSERT_TRUE(MountFiles({ {
		{ "textures/-noflat-.png", SolidPatch(8, 8, 1) },
		{ "glstuff/glpart.png", SolidPatch(4, 4, 2) },
		{ "glstuff/glpart2.png", SolidPatch(4, 4, 3) },
		{ "glstuff/mirror.png", SolidPatch(4, 4, 4) },
		{ "localized/textures/titlepic.png", SolidPatch(4, 4, 4) },
	} }));
	const std::string printed = Load();
	EXPECT_EQ(texManager.GetDefaultTexture(), texManager.CheckForTexture("-NOFLAT-", TexUse_Override));
	EXPECT_TRUE(texManager.GetDefaultTexture().isValid());
	EXPECT_EQ(texManager.GetGameTexture(texManager.GlPartTexture)->GetTexelWidth(), 4);
	EXPECT_TRUE(texManager.GlPartTexture2.isValid());
	EXPECT_TRUE(texManager.MirrorSurfaceTexture.isValid());
	EXPECT_NE(texManager.GlPartTexture, texManager.GlPartTexture2);
	EXPECT_TRUE(Contains(printed, "localized/textures/titlepic.png contains no language IDs and will be ignored\n")) << printed;
}

TEST_F(TextureLoading, LocalizedVariants)
{
	ASSERT_TRUE(MountFiles({ {
		{ "graphics/titlepic.lmp", SolidPatch(8, 8, 1) },
		{ "localized/textures/titlepic.fra-deu.lmp", SolidPatch(8, 8, 2) },
		{ "localized/textures/titlepic.x.lmp", SolidPatch(8, 8, 3) },
		{ "localized/textures/titlepic.ita.lmp", SolidPatch(4, 4, 3) },
	} }));
	const std::string printed = Load();
	EXPECT_TRUE(Contains(printed, "Invalid language ID in texture localized/textures/titlepic.x.lmp\n")) << printed;
	EXPECT_TRUE(Contains(printed, "Localized texture localized/textures/titlepic.ita.lmp must be the same size")) << printed;
	const FTextureID title = texManager.CheckForTexture("TITLEPIC", TexUse_Graphic);
	const FTextureID french = texManager.CheckForTexture("localized/textures/titlepic.fra-deu.lmp", TexUse_Graphic,
		TexLookup_AnyUseType | TexLookup_NoCreate);
	ASSERT_TRUE(french.isValid());
	EXPECT_NE(title, french);
}

// The engine archive as built: its fallback texture stands in for unknown
// names, and the renderers' particle and mirror pictures are found.
TEST_F(TextureLoading, TheEngineArchivesFallbackAndRendererPictures)
{
	VELMOR_SKIP_WITHOUT_ENGINE_ARCHIVE();
	std::vector<std::string> names = { VELMOR_ENGINE_ARCHIVE };
	ASSERT_TRUE(fileSystem.InitMultipleFiles(names));
	texManager.Init();
	{
		PrintCapture capture;
		texManager.AddTextures(nullptr, nullptr, nullptr);
	}
	const FTextureID noFlat = texManager.GetDefaultTexture();
	ASSERT_TRUE(noFlat.isValid());
	EXPECT_EQ(texManager.GetGameTexture(noFlat)->GetName().CompareNoCase("-NOFLAT-"), 0);
	EXPECT_EQ(texManager.GetGameTexture(noFlat)->GetTexelWidth(), 64);
	{
		PrintCapture capture;
		EXPECT_EQ(texManager.GetTextureID("NOSUCHTX", TexUse_Wall), noFlat);
	}
	const struct
	{
		FTextureID id;
		int size;
	} pictures[] = { { texManager.GlPartTexture, 32 }, { texManager.GlPartTexture2, 32 },
		{ texManager.MirrorSurfaceTexture, 16 } };
	for (const auto& picture : pictures)
	{
		ASSERT_TRUE(picture.id.isValid());
		EXPECT_EQ(texManager.GetGameTexture(picture.id)->GetTexelWidth(), picture.size);
	}
	texManager.DeleteAll();
	fileSystem.DeleteAll();
}

class FreedoomTextures : public TextureLoadFixture
{
protected:
	void SetUp() override
	{
		if (!std::filesystem::exists(Freedoom2))
		{
			GTEST_SKIP() << "freedoom2.wad is not installed";
		}
		TextureLoadFixture::SetUp();
		std::vector<std::string> names = { Freedoom2.string() };
		ASSERT_TRUE(fileSystem.InitMultipleFiles(names));
		fileSystem.iwadFile = 0;
		fileSystem.lastIwadFile = 0;
		InitPalette();
	}

	const std::filesystem::path Freedoom2 = std::filesystem::path(VELMOR_FREEDOOM_DIR) / "freedoom2.wad";
};

TEST_F(FreedoomTextures, EveryTextureFlatAndSpriteIsLoaded)
{
	ProgressCalls = 0;
	texManager.Init();
	const int estimate = texManager.GuesstimateNumTextures();
	{
		PrintCapture capture;
		texManager.AddTextures(CountProgress, nullptr, nullptr);
	}
	// The start-up window's maximum is the estimate + 5.
	EXPECT_NEAR(ProgressCalls, estimate, 5);

	const FileSys::FileData texture1 = fileSystem.ReadFile(fileSystem.CheckNumForName("TEXTURE1"));
	const uint8_t* bytes = texture1.bytes();
	const int count = bytes[0] | bytes[1] << 8;
	EXPECT_EQ(count, 903);
	for (int i = 0; i < count; i++)
	{
		const uint8_t* offset = bytes + 4 + 4 * i;
		char name[9] = {};
		memcpy(name, bytes + (offset[0] | offset[1] << 8 | offset[2] << 16), 8);
		EXPECT_GT(texManager.CheckForTexture(name, TexUse_Wall, TexLookup_AllowFirstDefined).GetIndex(), 0) << name;
	}

	int flats = 0;
	int lastSprite = -1;
	int firstOther = texManager.NumTextures();
	for (int i = 0; i < texManager.NumTextures(); i++)
	{
		FGameTexture* texture = texManager.GetGameTexture(FTextureID(i));
		switch (texture->GetUseType())
		{
		case TexUse_Flat:
			// The nested markers (F1_START ...) lie in the flats namespace
			// too and make empty flats; the real ones are 4096 bytes.
			if (fileSystem.FileLength(texture->GetTexture()->GetSourceLump()) == 4096) flats++;
			EXPECT_EQ(texture->GetTexelWidth(), 64) << texture->GetName().GetChars();
			EXPECT_EQ(texture->GetTexelHeight(), 64) << texture->GetName().GetChars();
			firstOther = std::min(firstOther, i);
			break;
		case TexUse_Sprite:
			lastSprite = i;
			break;
		case TexUse_WallPatch:
		case TexUse_Wall:
			firstOther = std::min(firstOther, i);
			break;
		default:
			break;
		}
	}
	EXPECT_EQ(flats, 233);
	EXPECT_GT(lastSprite, 0);
	EXPECT_LT(lastSprite, firstOther) << "sprites come first within the file";

	// A composite draws: STARTAN3's texels are its patches' texels.
	FGameTexture* wall = texManager.GetGameTexture(texManager.CheckForTexture("STARTAN3", TexUse_Wall));
	ASSERT_NE(wall, nullptr);
	const TArray<uint8_t> pixels = wall->GetTexture()->Get8BitPixels(false);
	int set = 0;
	for (uint8_t value : pixels) set += value != 0;
	EXPECT_GT(set, int(pixels.Size()) / 2);
}

} // namespace
