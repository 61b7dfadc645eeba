// Build-engine tile archives with their palette, loaded as the texture
// manager's custom-texture step.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/print_capture.h"
#include "texture_fixture.h"
#include "textures/build_tiles.h"
#include "textures/sprite_frames.h"
#include "textures/texture_animator.h"

using namespace texturetest;
using testsupport::putLE16;
using testsupport::putLE32;

namespace
{

struct Tile
{
	int width;
	int height;
	uint32_t animation = 0;
	uint8_t fill = 1;
};

std::vector<uint8_t> MakeArt(int32_t first, const std::vector<Tile>& tiles, uint32_t version = 1)
{
	std::vector<uint8_t> art;
	putLE32(art, version);
	putLE32(art, uint32_t(tiles.size()));
	putLE32(art, uint32_t(first));
	putLE32(art, uint32_t(first + int32_t(tiles.size()) - 1));
	for (const Tile& tile : tiles) putLE16(art, uint16_t(tile.width));
	for (const Tile& tile : tiles) putLE16(art, uint16_t(tile.height));
	for (const Tile& tile : tiles) putLE32(art, tile.animation);
	for (const Tile& tile : tiles)
	{
		for (int i = 0; i < tile.width * tile.height; i++) art.push_back(uint8_t(tile.fill + i));
	}
	return art;
}

// Colour j is (j / 4, 63 - j / 4, 1) in 6-bit components, or stored as given
// with a byte of 64 or more when eightBit.
std::vector<uint8_t> MakePalette(bool eightBit)
{
	std::vector<uint8_t> palette;
	for (int j = 0; j < 256; j++)
	{
		palette.push_back(uint8_t(j / 4));
		palette.push_back(uint8_t(63 - j / 4));
		palette.push_back(1);
	}
	if (eightBit) palette[5] = 200;
	return palette;
}

class BuildTileTest : public TextureLoadFixture
{
protected:
	void TearDown() override
	{
		texAnimator.DeleteAll();
		TextureLoadFixture::TearDown();
	}

	std::string LoadTiles()
	{
		PrintCapture capture;
		texManager.Init();
		texAnimator.DeleteAll();
		texManager.AddTextures(nullptr, nullptr, InitBuildTiles);
		return capture.Take();
	}

	FGameTexture* Tile(const char* name) { return Find(name, TexUse_Override); }

	int TileCount()
	{
		int count = 0;
		for (int i = 0; i < texManager.NumTextures(); i++)
		{
			FGameTexture* texture = texManager.GetGameTexture(FTextureID(i));
			if (texture != nullptr && texture->GetName().IndexOf("BTIL") >= 0) count++;
		}
		return count;
	}
};

TEST_F(BuildTileTest, TilesBecomeTexturesOfTheirFolder)
{
	// Tile 1 has no width, so it takes no pixel bytes: tile 2 follows tile 0.
	const std::vector<::Tile> tiles = { { 2, 3, 0x0002FF00u, 10 }, { 0, 5, 0, 99 }, { 1, 1, 0, 60 } };
	ASSERT_TRUE(MountFiles({ { { "art/palette.dat", MakePalette(false) }, { "art/tiles000.art", MakeArt(0, tiles) } } }));
	LoadTiles();
	FGameTexture* first = Tile("art/BTIL0000");
	ASSERT_NE(first, nullptr);
	EXPECT_EQ(first->GetTexelWidth(), 2);
	EXPECT_EQ(first->GetTexelHeight(), 3);
	EXPECT_EQ(first->GetTexelLeftOffset(), -1 + 1);
	EXPECT_EQ(first->GetTexelTopOffset(), 2 + 1);
	EXPECT_EQ(Tile("art/BTIL0001"), nullptr);
	FGameTexture* third = Tile("art/BTIL0002");
	ASSERT_NE(third, nullptr);

	FBitmap bitmap = third->GetTexture()->GetBgraBitmap(nullptr);
	const uint8_t* pixel = bitmap.GetPixels();
	// Colour 60 is (15, 48, 1): 6-bit, widened.
	EXPECT_EQ(pixel[2], (15 << 2) | (15 >> 4));
	EXPECT_EQ(pixel[1], (48 << 2) | (48 >> 4));
	EXPECT_EQ(pixel[0], 4);
	const TArray<uint8_t> texels = Pixels(first);
	EXPECT_EQ(texels[0], paletteMatcher.PickColor(8, (61 << 2) | (61 >> 4), 4)) << "column-major tile bytes through the translation";
}

TEST_F(BuildTileTest, PaletteIsWidenedOnlyWhenAllBytesAreSixBit)
{
	for (bool eightBit : { false, true })
	{
		std::vector<uint8_t> palette = MakePalette(eightBit);
		palette[0] = 63;
		ASSERT_TRUE(MountFiles({ { { "art/palette.dat", palette }, { "art/tiles000.art", MakeArt(0, { { 1, 1, 0, 0 } }) } } }));
		LoadTiles();
		FGameTexture* tile = Tile("art/BTIL0000");
		ASSERT_NE(tile, nullptr) << eightBit;
		FBitmap bitmap = tile->GetTexture()->GetBgraBitmap(nullptr);
		EXPECT_EQ(bitmap.GetPixels()[2], eightBit ? 63 : 255) << eightBit;
		texManager.DeleteAll();
		fileSystem.DeleteAll();
	}
}

TEST_F(BuildTileTest, ArchivesMustStartAtZeroInThePalettesFile)
{
	ASSERT_TRUE(MountFiles({ { { "art/palette.dat", MakePalette(false) }, { "art/tiles001.art", MakeArt(0, { { 1, 1 } }) } },
		{ { "other/tiles000.art", MakeArt(0, { { 1, 1 } }) } } }));
	LoadTiles();
	EXPECT_EQ(TileCount(), 0);
}

TEST_F(BuildTileTest, OnlyTheNewestPaletteOfAFullNameIsUsed)
{
	ASSERT_TRUE(MountFiles({ { { "art/palette.dat", MakePalette(false) }, { "art/tiles000.art", MakeArt(0, { { 1, 1 } }) } },
		{ { "art/palette.dat", MakePalette(true) }, { "art/tiles000.art", MakeArt(7, { { 1, 1 } }) } } }));
	LoadTiles();
	EXPECT_EQ(TileCount(), 1);
	EXPECT_NE(Tile("art/BTIL0007"), nullptr) << "the archive next to the newer palette";
}

TEST_F(BuildTileTest, AnimationWordsMakeRangeAnimations)
{
	// 5 frames, forward, speed exponent 3: 8000 / 120 = 66 ms.
	const uint32_t forward = 5 | (2 << 6) | (3u << 24);
	std::vector<::Tile> tiles = { { 1, 1, forward }, { 1, 1 }, { 1, 1 }, { 1, 1 }, { 1, 1 }, { 1, 1, 2 | (1 << 6) }, { 1, 1 } };
	ASSERT_TRUE(MountFiles({ { { "art/palette.dat", MakePalette(false) }, { "art/tiles000.art", MakeArt(0, tiles) } } }));
	LoadTiles();
	ASSERT_EQ(texAnimator.NumAnimations(), 2u);
	const FAnimDef& first = texAnimator.GetAnimation(0);
	EXPECT_EQ(first.BasePic, Tile("art/BTIL0000")->GetID());
	EXPECT_EQ(first.NumFrames, 5);
	EXPECT_EQ(first.AnimType, FAnimDef::ANIM_Forward);
	EXPECT_EQ(first.Frames[0].SpeedMin, 66u);
	const FAnimDef& second = texAnimator.GetAnimation(1);
	EXPECT_EQ(second.AnimType, FAnimDef::ANIM_OscillateUp);
	EXPECT_EQ(second.Frames[0].SpeedMin, 8u);
}

TEST_F(BuildTileTest, RotationSetsNameOnlyExistingTiles)
{
	// Tile 0: eight views over tiles 0-7; tile 8: five views over 8-11, of
	// which 11 does not exist.
	std::vector<::Tile> tiles(11, ::Tile{ 1, 1 });
	tiles[0].animation = 2u << 28;
	tiles[8].animation = 1u << 28;
	ASSERT_TRUE(MountFiles({ { { "art/palette.dat", MakePalette(false) }, { "art/tiles000.art", MakeArt(0, tiles) } } }));
	LoadTiles();
	FGameTexture* eight = Tile("art/BTIL0000");
	ASSERT_NE(eight, nullptr);
	ASSERT_NE(eight->GetRotations(), 0xFFFF);
	ASSERT_LT(unsigned(eight->GetRotations()), SpriteFrameRecords.Size());
	const SpriteFrameRecord& record = SpriteFrameRecords[unsigned(eight->GetRotations())];
	EXPECT_EQ(record.Flip, 0);
	EXPECT_EQ(record.Voxel, nullptr);
	EXPECT_EQ(record.Texture[0], eight->GetID());
	EXPECT_EQ(record.Texture[1], eight->GetID());
	EXPECT_EQ(record.Texture[2], Tile("art/BTIL0007")->GetID()) << "direction 1 shows tile + 7";
	EXPECT_EQ(record.Texture[14], Tile("art/BTIL0001")->GetID());
	EXPECT_EQ(Tile("art/BTIL0008")->GetRotations(), 0xFFFF) << "tile 11 is missing";
}

TEST_F(BuildTileTest, FiveViewsMirrorTheRightSide)
{
	std::vector<::Tile> tiles(4, ::Tile{ 1, 1 });
	tiles[0].animation = 1u << 28;
	ASSERT_TRUE(MountFiles({ { { "art/palette.dat", MakePalette(false) }, { "art/tiles000.art", MakeArt(0, tiles) } } }));
	LoadTiles();
	FGameTexture* base = Tile("art/BTIL0000");
	ASSERT_NE(base, nullptr);
	ASSERT_LT(unsigned(base->GetRotations()), SpriteFrameRecords.Size());
	const SpriteFrameRecord& record = SpriteFrameRecords[unsigned(base->GetRotations())];
	EXPECT_EQ(record.Flip, 0x00FC);
	const int expected[8] = { 0, 1, 2, 3, 0, 3, 2, 1 };
	for (int direction = 0; direction < 8; direction++)
	{
		EXPECT_EQ(record.Texture[direction * 2].GetIndex(), base->GetID().GetIndex() + expected[direction]) << direction;
	}
}

TEST_F(BuildTileTest, DamagedArchivesAreSkipped)
{
	// A tile range of 2^31 - 1 tiles in a few bytes.
	std::vector<uint8_t> huge = MakeArt(0, { { 1, 1 } });
	huge[12] = 0xFE;
	huge[13] = 0xFF;
	huge[14] = 0xFF;
	huge[15] = 0x7F;
	// Tiles whose pixels run past the archive.
	std::vector<uint8_t> shortPixels = MakeArt(0, { { 1, 1 }, { 200, 200 } });
	shortPixels.pop_back();
	// Another version: kept quietly, without tiles.
	const std::vector<uint8_t> version2 = MakeArt(0, { { 1, 1 } }, 2);
	const struct
	{
		std::vector<uint8_t> archive;
		bool damaged;
	} cases[] = { { huge, true }, { shortPixels, true }, { version2, false } };
	for (const auto& test : cases)
	{
		ASSERT_TRUE(MountFiles({ { { "art/palette.dat", MakePalette(false) }, { "art/tiles000.art", test.archive } } }));
		const std::string printed = LoadTiles();
		EXPECT_EQ(TileCount(), 0);
		EXPECT_EQ(printed.find("Tile archive art/tiles000.art is damaged and is skipped") != std::string::npos, test.damaged)
			<< printed;
		texManager.DeleteAll();
		fileSystem.DeleteAll();
	}
}

} // namespace
