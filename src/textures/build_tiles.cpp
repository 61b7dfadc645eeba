#include "textures/build_tiles.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <strings.h>
#include <unordered_map>
#include <vector>

#include "filesystem/filesystem.h"
#include "textures/palette.h"
#include "textures/picture_reading.h"
#include "textures/sprite_frames.h"
#include "textures/texture_animator.h"
#include "textures/textures.h"
#include "utility/fstring.h"
#include "utility/printf.h"

namespace
{
constexpr size_t TileHeaderSize = 16;
constexpr int MaxTileArchives = 1000;
// A game texture's rotation index is 16-bit, with 0xFFFF for none.
constexpr unsigned MaxRotationIndex = 0xFFFE;

enum class ArchiveState
{
	Usable,
	// Another version or an inverted range: kept, but yields nothing.
	Ignored,
	// Counts or sizes beyond the archive's bytes.
	Damaged,
};

struct ArchiveLayout
{
	int32_t First = 0;
	int64_t Count = 0;
};

ArchiveState CheckArchive(const TArray<uint8_t>& archive, ArchiveLayout& layout)
{
	const size_t size = archive.Size();
	if (size < TileHeaderSize)
	{
		return size >= 4 && PictureU32(archive.Data()) != 1 ? ArchiveState::Ignored : ArchiveState::Damaged;
	}
	const uint8_t* data = archive.Data();
	layout.First = int32_t(PictureU32(data + 8));
	const int32_t last = int32_t(PictureU32(data + 12));
	if (PictureU32(data) != 1 || last < layout.First || int64_t(last) - layout.First >= 0x7FFFFFFF)
	{
		return ArchiveState::Ignored;
	}
	layout.Count = int64_t(last) - layout.First + 1;
	// Widths, heights and animation words of every tile, then their pixels:
	// all of it must lie inside the archive.
	uint64_t needed = TileHeaderSize + 8 * uint64_t(layout.Count);
	if (needed > size)
	{
		return ArchiveState::Damaged;
	}
	const uint8_t* widths = data + TileHeaderSize;
	const uint8_t* heights = widths + 2 * layout.Count;
	for (int64_t i = 0; i < layout.Count; i++)
	{
		needed += uint64_t(PictureU16(widths + 2 * i)) * PictureU16(heights + 2 * i);
		if (needed > size)
		{
			return ArchiveState::Damaged;
		}
	}
	return ArchiveState::Usable;
}

struct PendingTile
{
	int TileNumber;
	uint32_t AnimationWord;
	FTextureID Texture;
};

void AddTileAnimation(const PendingTile& tile)
{
	const int frames = tile.AnimationWord & 63;
	const int kind = (tile.AnimationWord >> 6) & 3;
	if (frames == 0 || kind == 0)
	{
		return;
	}
	const int speed = (tile.AnimationWord >> 24) & 15;
	const uint32_t time = std::max(1u, (1000u << speed) / 120u);
	if (FAnimDef* anim = texAnimator.AddSimpleAnim(tile.Texture, frames, time))
	{
		static const uint8_t types[] = { 0, FAnimDef::ANIM_OscillateUp, FAnimDef::ANIM_Forward, FAnimDef::ANIM_Backward };
		anim->AnimType = types[kind];
	}
}

void AddTileRotations(const PendingTile& tile, const std::unordered_map<int, FTextureID>& textures)
{
	const int kind = (tile.AnimationWord >> 28) & 7;
	int offsets[8];
	uint16_t flip = 0;
	if (kind == 1)
	{
		// Five views: the right side mirrors the left.
		const int fiveViews[8] = { 0, 1, 2, 3, 0, 3, 2, 1 };
		std::copy(fiveViews, fiveViews + 8, offsets);
		flip = 0x00FC;
	}
	else if (kind == 2)
	{
		offsets[0] = 0;
		for (int direction = 1; direction < 8; direction++)
		{
			offsets[direction] = 8 - direction;
		}
	}
	else
	{
		return;
	}
	SpriteFrameRecord record;
	for (int direction = 0; direction < 8; direction++)
	{
		// Tile numbers stay below 2^31 - 8 here: the archive's range is
		// checked, and a sum past it names no tile.
		const int64_t number = int64_t(tile.TileNumber) + offsets[direction];
		const auto found = number <= INT32_MAX ? textures.find(int(number)) : textures.end();
		if (found == textures.end())
		{
			return;
		}
		record.Texture[direction * 2] = record.Texture[direction * 2 + 1] = found->second;
	}
	record.Flip = flip;
	if (SpriteFrameRecords.Size() > MaxRotationIndex)
	{
		return;
	}
	SpriteFrameRecords.Push(record);
	TexMan.GetGameTexture(tile.Texture)->SetRotations(int(SpriteFrameRecords.Size() - 1));
}

// The palette's translation, stored once in the standard table.
FRemapTable* MakeTileTranslation(const uint8_t* colors)
{
	bool sixBit = true;
	for (int i = 0; i < 765; i++)
	{
		if (colors[i] >= 64)
		{
			sixBit = false;
			break;
		}
	}
	FRemapTable remap;
	for (int j = 0; j < 255; j++)
	{
		uint8_t rgb[3];
		for (int c = 0; c < 3; c++)
		{
			const uint8_t value = colors[j * 3 + c];
			rgb[c] = sixBit ? uint8_t((value << 2) | (value >> 4)) : value;
		}
		remap.TargetColors[j] = PalEntry(255, rgb[0], rgb[1], rgb[2]);
		remap.IndexMap[j] = uint8_t(paletteMatcher.PickColor(rgb[0], rgb[1], rgb[2]));
	}
	// Index 255 is the tiles' transparent colour.
	remap.IndexMap[255] = 0;
	remap.TargetColors[255] = PalEntry(0u);
	return GPalette.TranslationToTable(GPalette.StoreTranslation(TTABLE_Standard, &remap));
}
} // namespace

FBuildTexture::FBuildTexture(const char* /*name*/, int /*tileNumber*/, const uint8_t* pixels, FRemapTable* translation,
	int width, int height, int left, int top)
	: FImageSource(-1), RawPixels(pixels), Translation(translation)
{
	Width = width;
	Height = height;
	DrawOffsetX = left;
	DrawOffsetY = top;
	Masked = true;
	Translucency = -1;
	UsesGamePalette = false;
}

PalettedPixelBuffer FBuildTexture::CreatePalettedPixels(int conversion, int /*frame*/)
{
	const size_t count = size_t(Width) * size_t(Height);
	PalettedPixelBuffer result(count);
	uint8_t* out = result.Data();
	for (size_t i = 0; i < count; i++)
	{
		const uint8_t value = RawPixels[i];
		if (Translation == nullptr)
		{
			out[i] = value;
		}
		else if (conversion == Conv_Luminance)
		{
			const PalEntry color = Translation->TargetColors[value];
			out[i] = uint8_t(PictureLuminance(color.r, color.g, color.b));
		}
		else
		{
			out[i] = Translation->IndexMap[value];
		}
	}
	return result;
}

int FBuildTexture::CopyPixels(FBitmap* bmp, int conversion, int frame)
{
	if (Translation == nullptr)
	{
		return FImageSource::CopyPixels(bmp, conversion, frame);
	}
	bmp->CopyPixelData(0, 0, RawPixels, Width, Height, Height, 1, 0, Translation->TargetColors);
	return -1;
}

int AddTiles(const char* prefix, const TArray<uint8_t>& archive, FRemapTable* translation)
{
	ArchiveLayout layout;
	if (CheckArchive(archive, layout) != ArchiveState::Usable)
	{
		return 0;
	}
	const uint8_t* widths = archive.Data() + TileHeaderSize;
	const uint8_t* heights = widths + 2 * layout.Count;
	const uint8_t* animations = heights + 2 * layout.Count;
	const uint8_t* pixels = animations + 4 * layout.Count;
	std::vector<PendingTile> added;
	std::unordered_map<int, FTextureID> textures;
	for (int64_t i = 0; i < layout.Count; i++)
	{
		const int width = PictureU16(widths + 2 * i);
		const int height = PictureU16(heights + 2 * i);
		const uint32_t animation = PictureU32(animations + 4 * i);
		if (width == 0 || height == 0)
		{
			continue;
		}
		const int tileNumber = int(layout.First + i);
		const FStringf name("%sBTIL%04d", prefix, tileNumber);
		const int left = int8_t((animation >> 8) & 255) + width / 2;
		const int top = int8_t((animation >> 16) & 255) + height / 2;
		auto* image = new FBuildTexture(name.GetChars(), tileNumber, pixels, translation, width, height, left, top);
		const FTextureID id = TexMan.AddGameTexture(
			std::make_unique<FGameTexture>(new FImageTexture(image), name.GetChars(), ETextureType::Override));
		added.push_back({ tileNumber, animation, id });
		textures[tileNumber] = id;
		pixels += size_t(width) * size_t(height);
	}
	// The archive's textures form a range of their own, which range
	// animations may not leave.
	TexMan.AddFileRangeStart(TexMan.NumTextures());
	// Animations and rotation sets name tiles that may come later in the
	// archive, so they wait for all of its textures.
	for (const PendingTile& tile : added)
	{
		AddTileAnimation(tile);
		AddTileRotations(tile, textures);
	}
	return int(added.size());
}

void InitBuildTiles()
{
	const int lumpCount = fileSystem.GetNumEntries();
	for (int lump = 0; lump < lumpCount; lump++)
	{
		const char* fullName = fileSystem.GetFileFullName(lump, false);
		if (fullName == nullptr || fileSystem.FileLength(lump) < 768)
		{
			continue;
		}
		const char* slash = strrchr(fullName, '/');
		const char* fileName = slash != nullptr ? slash + 1 : fullName;
		if (strcasecmp(fileName, "palette.dat") != 0 || fileSystem.CheckNumForFullName(fullName) != lump)
		{
			continue;
		}
		FString prefix(fullName, size_t(fileName - fullName));
		const FileSys::FileData palette = fileSystem.ReadFile(lump);
		if (palette.size() < 768)
		{
			continue;
		}
		FRemapTable* translation = MakeTileTranslation(palette.bytes());
		const int file = fileSystem.GetFileContainer(lump);
		for (int number = 0; number < MaxTileArchives; number++)
		{
			const FStringf archiveName("%stiles%03d.art", prefix.GetChars(), number);
			const int archiveLump = fileSystem.CheckNumForFullName(archiveName.GetChars(), file);
			if (archiveLump < 0)
			{
				break;
			}
			const FileSys::FileData data = fileSystem.ReadFile(archiveLump);
			TArray<uint8_t>& archive = TexMan.GetNewBuildTileData();
			archive.Resize(unsigned(data.size()));
			if (data.size() > 0)
			{
				memcpy(archive.Data(), data.bytes(), size_t(data.size()));
			}
			ArchiveLayout layout;
			switch (CheckArchive(archive, layout))
			{
			case ArchiveState::Usable:
				AddTiles(prefix.GetChars(), archive, translation);
				break;
			case ArchiveState::Damaged:
				Printf("Tile archive %s is damaged and is skipped\n", fileSystem.GetFileFullName(archiveLump, false));
				break;
			case ArchiveState::Ignored:
				break;
			}
		}
	}
}
