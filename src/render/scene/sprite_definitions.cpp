#include "render/scene/sprite_definitions.h"

#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "filesystem/filesystem.h"
#include "filesystem/resource_file.h"
#include "level/gamedefs/game_info.h"
#include "models/models.h"
#include "models/voxels.h"
#include "render/scene/voxel_definitions.h"
#include "simulation/actors/player_classes.h"
#include "world/skins.h"
#include "textures/palette.h"
#include "textures/textures.h"
#include "utility/checks.h"
#include "utility/engine_errors.h"
#include "utility/printf.h"

unsigned StandardSpriteCount;
uint8_t ForeignSkinRemap[256];
uint32_t ForeignSkinPalette[256];

namespace
{
// The first four characters of a name as one number, the key sprite
// textures and voxel lumps are grouped by.
uint32_t SpriteNameKey(const char* name)
{
	return uint32_t(uint8_t(name[0])) | uint32_t(uint8_t(name[1])) << 8 | uint32_t(uint8_t(name[2])) << 16 |
		uint32_t(uint8_t(name[3])) << 24;
}

// The rotation a lump name's character gives: "0".."9" and "A".."G";
// -1 for anything else.
int RotationFromCharacter(char character)
{
	if (character >= '0' && character <= '9')
	{
		return character - '0';
	}
	if (character >= 'A' && character <= 'G')
	{
		return character - 'A' + 10;
	}
	return -1;
}

// Rotations 1 to 8 are the classic ones and take the even slots; 9 to 16
// lie between them and take the odd slots.
int SlotOfRotation(int rotation)
{
	return rotation <= 8 ? 2 * (rotation - 1) : 2 * rotation - 17;
}

bool InstallSpriteLump(FTextureID texture, int frame, int rotation, bool flipped, spriteframewithrotate* frames,
	int& maxFrame)
{
	if (frame > maxFrame)
	{
		maxFrame = frame;
	}
	spriteframewithrotate& record = frames[frame];
	const uint16_t flipBit = flipped ? 1 : 0;
	if (rotation == 0)
	{
		bool filled = false;
		// The mirrored half of a name fills from the last slot down, as the
		// lumps that use it were made for it.
		for (int step = 0; step < 8; step++)
		{
			const int slot = flipped ? 14 - 2 * step : 2 * step;
			if (!record.Texture[slot].isValid())
			{
				record.Texture[slot] = texture;
				record.Flip |= uint16_t(flipBit << slot);
				filled = true;
			}
		}
		if (filled)
		{
			record.rotate = 0;
		}
		return true;
	}
	const int slot = SlotOfRotation(rotation);
	if (!record.Texture[slot].isValid())
	{
		record.Texture[slot] = texture;
		record.Flip |= uint16_t(flipBit << slot);
	}
	record.rotate = 1;
	return true;
}

// Frame and rotation of a pair of name characters; false when either is
// out of range.
bool FrameAndRotation(char frameCharacter, char rotationCharacter, int& frame, int& rotation)
{
	frame = uint8_t(frameCharacter) - 'A';
	rotation = RotationFromCharacter(rotationCharacter);
	return frame >= 0 && frame < MAX_SPRITE_FRAMES && rotation >= 0 && rotation <= 16;
}

void ReportBadFrameCharacters(const char* name)
{
	Printf("\x1cGR_InstallSpriteLump: Bad frame characters in lump %s\n", name);
}

struct FVoxelLump
{
	int Lump;
	FVoxelLumpName Name;
};

void InitForeignSkinPalette()
{
	const bool doomOrChex = (gameinfo.gametype & (GAME_Doom | GAME_Chex)) != 0;
	const char* lumpName = doomOrChex ? "SPALHTIC" : "SPALDOOM";
	const int lump = fileSystem.GetNumForName(lumpName);
	const FileSys::FileData data = fileSystem.ReadFile(lump);
	// The lump comes from the game data; a short one would be read past its
	// end.
	if (data.size() < 768)
	{
		I_FatalError("%s is not a palette: %d bytes where 768 are needed", lumpName, int(data.size()));
	}
	const uint8_t* colors = data.bytes();
	for (int i = 0; i < 256; i++)
	{
		const uint8_t r = colors[i * 3], g = colors[i * 3 + 1], b = colors[i * 3 + 2];
		ForeignSkinPalette[i] = uint32_t(r) << 16 | uint32_t(g) << 8 | b;
		ForeignSkinRemap[i] = uint8_t(paletteMatcher.PickColor(r, g, b));
	}
}
}

void R_AddSpriteTexture(FTextureID texture, const char* name, spriteframewithrotate* frames, int& maxFrame)
{
	int frame, rotation;
	if (!FrameAndRotation(name[4], name[5], frame, rotation))
	{
		ReportBadFrameCharacters(name);
		return;
	}
	InstallSpriteLump(texture, frame, rotation, false, frames, maxFrame);
	if (name[6] == 0)
	{
		return;
	}
	if (!FrameAndRotation(name[6], name[7], frame, rotation))
	{
		ReportBadFrameCharacters(name);
		return;
	}
	InstallSpriteLump(texture, frame, rotation, true, frames, maxFrame);
}

void R_InstallSprite(int sprite, spriteframewithrotate* frames, int& maxFrame)
{
	VELMOR_CHECK_INDEX(sprite, int(SpriteDefinitions.Size()));
	spritedef_t& definition = SpriteDefinitions[unsigned(sprite)];
	if (maxFrame == -1)
	{
		definition.numframes = 0;
		return;
	}
	const int frameCount = maxFrame + 1 < MAX_SPRITE_FRAMES ? maxFrame + 1 : MAX_SPRITE_FRAMES;
	for (int frame = 0; frame < frameCount; frame++)
	{
		spriteframewithrotate& record = frames[frame];
		switch (record.rotate)
		{
		case -1:
			// A frame no lump names stays empty, so that the frames after it
			// keep their letters.
			record.rotate = 0;
			for (FTextureID& texture : record.Texture)
			{
				texture.SetNull();
			}
			record.Flip = 0;
			break;
		case 0:
			for (int slot = 1; slot < 16; slot++)
			{
				record.Texture[slot] = record.Texture[0];
			}
			record.Flip = (record.Flip & 1) ? 0xFFFF : 0;
			break;
		case 1:
			for (int even = 0; even < 16; even += 2)
			{
				const int odd = even + 1;
				if (record.Texture[odd].GetIndex() <= 0)
				{
					record.Texture[odd] = record.Texture[even];
					record.Flip = uint16_t((record.Flip & ~(1u << odd)) | ((record.Flip >> even) & 1u) << odd);
				}
				if (record.Texture[even].GetIndex() <= 0)
				{
					record.Texture[even] = record.Texture[odd];
					record.Flip = uint16_t((record.Flip & ~(1u << even)) | ((record.Flip >> odd) & 1u) << even);
				}
			}
			for (const FTextureID& texture : record.Texture)
			{
				if (texture.GetIndex() <= 0)
				{
					I_FatalError("R_InstallSprite: Sprite %s frame %c is missing rotations", definition.name,
						char('A' + frame));
				}
			}
			break;
		}
	}
	const unsigned first = SpriteFrameRecords.Size();
	// The definitions keep the first index in 16 bits.
	if (first + unsigned(frameCount) > 0xFFFF)
	{
		I_FatalError("R_InstallSprite: too many sprite frames for sprite %s", definition.name);
	}
	for (int frame = 0; frame < frameCount; frame++)
	{
		SpriteFrameRecords.Push(static_cast<const SpriteFrameRecord&>(frames[frame]));
		if (frames[frame].rotate != 1)
		{
			continue;
		}
		for (const FTextureID& texture : frames[frame].Texture)
		{
			if (FGameTexture* picture = TexMan.GetGameTexture(texture))
			{
				picture->SetRotations(int(first) + frame);
			}
		}
	}
	definition.numframes = uint8_t(frameCount);
	definition.spriteframes = uint16_t(first);
}

void VOX_AddVoxel(int sprite, int frame, FVoxelDef* def)
{
	if (sprite < 0 || unsigned(sprite) >= SpriteDefinitions.Size() || frame < 0 || frame >= MAX_SPRITE_FRAMES)
	{
		return;
	}
	spritedef_t& definition = SpriteDefinitions[unsigned(sprite)];
	if (frame >= definition.numframes)
	{
		// Other sprites' frames may follow this one's: the frames move to
		// the end, where the sprite can grow.
		if (definition.numframes > 0 && definition.spriteframes + definition.numframes != SpriteFrameRecords.Size())
		{
			const unsigned moved = SpriteFrameRecords.Size();
			for (unsigned i = 0; i < definition.numframes; i++)
			{
				const SpriteFrameRecord copy = SpriteFrameRecords[definition.spriteframes + i];
				SpriteFrameRecords.Push(copy);
			}
			definition.spriteframes = uint16_t(moved);
		}
		else if (definition.numframes == 0)
		{
			definition.spriteframes = uint16_t(SpriteFrameRecords.Size());
		}
		while (definition.numframes <= frame)
		{
			SpriteFrameRecord empty;
			for (FTextureID& texture : empty.Texture)
			{
				texture.SetNull();
			}
			SpriteFrameRecords.Push(empty);
			definition.numframes++;
		}
	}
	SpriteFrameRecords[definition.spriteframes + unsigned(frame)].Voxel = def;
}

void R_InitSpriteDefs()
{
	// The records already there are the Build tiles' rotation sets of the
	// texture loading; those of an earlier build (a restart of the engine)
	// went with the texture table.
	// Sprite textures by the first four characters of their name, newest
	// first: a later file's picture of a frame and rotation wins.
	std::unordered_map<uint32_t, std::vector<int>> textureGroups;
	const int textureCount = TexMan.NumTextures();
	for (int index = textureCount - 1; index >= 0; index--)
	{
		const FGameTexture* texture = TexMan.GetGameTexture(FTextureID(index));
		if (texture == nullptr || texture->GetUseType() != TexUse_Sprite || texture->GetName().Len() < 6)
		{
			continue;
		}
		textureGroups[SpriteNameKey(texture->GetName().GetChars())].push_back(index);
	}
	std::unordered_map<uint32_t, std::vector<FVoxelLump>> voxelGroups;
	const int lumpCount = fileSystem.GetNumEntries();
	for (int lump = 0; lump < lumpCount; lump++)
	{
		if (fileSystem.GetFileNamespace(lump) != FileSys::ns_voxels)
		{
			continue;
		}
		FVoxelLump voxel{ lump, {} };
		if (ParseVoxelLumpName(fileSystem.GetFileShortName(lump), voxel.Name))
		{
			voxelGroups[SpriteNameKey(voxel.Name.Sprite)].push_back(voxel);
		}
	}

	spriteframewithrotate frames[MAX_SPRITE_FRAMES];
	for (unsigned sprite = 0; sprite < SpriteDefinitions.Size(); sprite++)
	{
		for (spriteframewithrotate& frame : frames)
		{
			frame = spriteframewithrotate();
		}
		int maxFrame = -1;
		const uint32_t key = SpriteNameKey(SpriteDefinitions[sprite].name);
		if (const auto found = textureGroups.find(key); found != textureGroups.end())
		{
			for (const int index : found->second)
			{
				const FGameTexture* texture = TexMan.GetGameTexture(FTextureID(index));
				R_AddSpriteTexture(FTextureID(index), texture->GetName().GetChars(), frames, maxFrame);
			}
		}
		if (const auto found = voxelGroups.find(key); found != voxelGroups.end())
		{
			for (const FVoxelLump& voxel : found->second)
			{
				FVoxelDef* def = R_LoadVoxelDef(voxel.Lump, voxel.Name.Spin);
				if (def == nullptr)
				{
					continue;
				}
				if (voxel.Name.Frame != 0)
				{
					const int frame = voxel.Name.Frame - 'A';
					frames[frame].Voxel = def;
					if (frame > maxFrame)
					{
						maxFrame = frame;
					}
					continue;
				}
				for (spriteframewithrotate& frame : frames)
				{
					if (frame.Voxel == nullptr)
					{
						frame.Voxel = def;
					}
				}
				maxFrame = MAX_SPRITE_FRAMES - 1;
			}
		}
		R_InstallSprite(int(sprite), frames, maxFrame);
	}
}

void R_InitSprites()
{
	InitForeignSkinPalette();

	int skinLumps = 0;
	int lastLump = 0;
	while (fileSystem.FindLump("S_SKIN", &lastLump, true) != -1)
	{
		skinLumps++;
	}
	PlayerSkins.Clear();
	PlayerSkins.Resize(PlayerClasses.Size() + unsigned(skinLumps));
	if (PlayerClasses.Size() > 0)
	{
		const FPlayerSkin classLook = R_PlayerClassLook(PlayerClasses[0].Type);
		for (FPlayerSkin& skin : PlayerSkins)
		{
			skin.range0start = classLook.range0start;
			skin.range0end = classLook.range0end;
			skin.Scale = classLook.Scale;
		}
	}

	R_InitSpriteDefs();
	R_InitVoxels();
	StandardSpriteCount = SpriteDefinitions.Size();
	R_InitSkins();
	R_InitPlayerClassSkins();
	InitModels();
}
