// Player skins: the S_SKIN lumps, each followed by the pictures of its
// sprites in a namespace of its own, and the player classes' own entries.

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "common/audio/sound/player_sounds.h"
#include "common/audio/sound/sound_engine.h"
#include "console/dispatch.h"
#include "objects/class_registry.h"
#include "filesystem/filesystem.h"
#include "filesystem/resource_file.h"
#include "world/user_info.h"
#include "level/gamedefs/game_info.h"
#include "render/scene/sprite_definitions.h"
#include "world/actor_info.h"
#include "scripting/frontend/dehacked.h"
#include "scripting/vm/symbols.h"
#include "scripting/vm/types.h"
#include "world/actor.h"
#include "world/states.h"
#include "simulation/actors/player_classes.h"
#include "textures/textures.h"
#include "utility/checks.h"
#include "utility/printf.h"
#include "utility/scanner.h"

namespace
{
// The player sounds a skin sets through the old sound-lump keys, in the
// order they are defined: a key names the lump of every row it appears in.
constexpr const char* SkinSoundTable[][2] = {
	{ "dsplpain", "*pain100" },
	{ "dsplpain", "*pain75" },
	{ "dsplpain", "*pain50" },
	{ "dsplpain", "*pain25" },
	{ "dsplpain", "*poison" },
	{ "dsoof", "*grunt" },
	{ "dsoof", "*land" },
	{ "dspldeth", "*death" },
	{ "dspldeth", "*wimpydeath" },
	{ "dspdiehi", "*xdeath" },
	{ "dspdiehi", "*crazydeath" },
	{ "dsnoway", "*usefail" },
	{ "dsnoway", "*puzzfail" },
	{ "dsslop", "*gibbed" },
	{ "dsslop", "*splat" },
	{ "dspunch", "*fist" },
	{ "dsjump", "*jump" },
};
constexpr int SkinSoundCount = int(sizeof(SkinSoundTable) / sizeof(SkinSoundTable[0]));

// A script field of a class's defaults as a number; 0 when it has none.
int ClassDefaultInt(const PClass* cls, const char* name)
{
	const AActor* defaults = cls != nullptr ? GetDefaultByType(cls) : nullptr;
	if (defaults == nullptr)
	{
		return 0;
	}
	auto* field = dynamic_cast<PField*>(const_cast<PClass*>(cls)->FindSymbol(FName(name), true));
	if (field == nullptr || !field->Type->isIntCompatible())
	{
		return 0;
	}
	void* address = const_cast<uint8_t*>(reinterpret_cast<const uint8_t*>(defaults)) + field->Offset;
	return field->Type->GetValueInt(address);
}

int SpawnSprite(const PClass* cls)
{
	const AActor* defaults = cls != nullptr ? GetDefaultByType(cls) : nullptr;
	return defaults != nullptr && defaults->SpawnState != nullptr ? defaults->SpawnState->sprite : -1;
}

// The game's own player class of that name, when it is a player pawn.
const PClass* GamePlayerClass(const char* name)
{
	const PClass* cls = PClass::FindClass(name);
	return cls != nullptr && cls->IsDescendantOf(FName("PlayerPawn")) ? cls : nullptr;
}

bool IsDoomOrChex()
{
	return (gameinfo.gametype & (GAME_Doom | GAME_Chex)) != 0;
}

// A skin's sound lump: by short name among the skin's own lumps, then by
// full name among the sounds.
int SkinSoundLump(const char* name, int skinNamespace)
{
	const int lump = fileSystem.CheckNumForName(name, skinNamespace);
	return lump >= 0 ? lump : fileSystem.CheckNumForFullName(name, true, FileSys::ns_sounds);
}

// What one S_SKIN lump says beyond the skin entry itself.
struct FSkinReading
{
	char SpriteName[5] = {};
	char CrouchName[5] = {};
	bool HasSprite = false;
	bool HasCrouch = false;
	bool HasBase = false;
	bool Removed = false;
	const PClass* BaseType = nullptr;
	const PClass* TranslationType = nullptr;
	int SoundLumps[SkinSoundCount];
};

void CopySpriteName(char* target, const char* value)
{
	for (int i = 0; i < 4; i++)
	{
		target[i] = char(toupper(static_cast<unsigned char>(value[i])));
		if (value[i] == 0)
		{
			break;
		}
	}
	target[4] = 0;
}

void ReadGameKey(const char* value, FPlayerSkin& skin, FSkinReading& reading)
{
	const PClass* own = nullptr;
	if (IsDoomOrChex())
	{
		own = GamePlayerClass("DoomPlayer");
	}
	else if (gameinfo.gametype & GAME_Heretic)
	{
		own = GamePlayerClass("HereticPlayer");
	}
	else if (gameinfo.gametype & GAME_Strife)
	{
		own = GamePlayerClass("StrifePlayer");
	}
	reading.HasBase = true;
	reading.BaseType = reading.TranslationType = own;
	if (strcasecmp(value, "heretic") == 0)
	{
		if (IsDoomOrChex())
		{
			reading.TranslationType = GamePlayerClass("HereticPlayer");
			skin.othergame = 1;
		}
		else if (!(gameinfo.gametype & GAME_Heretic))
		{
			reading.Removed = true;
		}
	}
	else if (strcasecmp(value, "strife") == 0)
	{
		reading.Removed = !(gameinfo.gametype & GAME_Strife);
	}
	else if (gameinfo.gametype & GAME_Heretic)
	{
		reading.TranslationType = GamePlayerClass("DoomPlayer");
		skin.othergame = 1;
	}
	else if (!IsDoomOrChex())
	{
		reading.Removed = true;
	}
}

void ReadPlayerSoundKey(const char* key, const char* value, FPlayerSkin& skin)
{
	const int lump = SkinSoundLump(value, skin.namespc);
	if (lump < 0)
	{
		return;
	}
	const char* skinName = skin.SkinName.GetChars();
	if (strcasecmp(key, "*pain") == 0)
	{
		const FSoundID pain = S_AddPlayerSound(skinName, skin.gender,
			FSoundID(GlobalSoundEngine->FindSoundNoHash("*pain100")), lump, true);
		for (const char* alias : { "*pain75", "*pain50", "*pain25" })
		{
			S_AddPlayerSoundExisting(skinName, skin.gender, FSoundID(GlobalSoundEngine->FindSoundNoHash(alias)), pain, true);
		}
		return;
	}
	const int templateSound = GlobalSoundEngine->FindSoundNoHash(key).index();
	if (templateSound != 0)
	{
		S_AddPlayerSound(skinName, skin.gender, FSoundID(templateSound), lump, true);
	}
}

// Reads the key = value pairs of one S_SKIN lump into the skin entry.
void ReadSkinLump(int lump, unsigned skinIndex, FSkinReading& reading)
{
	FScanner sc(lump);
	while (sc.GetString())
	{
		FPlayerSkin& skin = PlayerSkins[skinIndex];
		char key[65];
		strncpy(key, sc.TokenText, 64);
		key[64] = 0;
		if (!sc.GetString() || sc.TokenText[0] != '=')
		{
			Printf(PRINT_BOLD, "Bad format for skin %d: %s\n", int(skinIndex), key);
			return;
		}
		if (!sc.GetString())
		{
			return;
		}
		const char* value = sc.TokenText;
		if (strcasecmp(key, "name") == 0)
		{
			skin.SkinName = value;
			for (unsigned earlier = 0; earlier < skinIndex; earlier++)
			{
				if (PlayerSkins[earlier].SkinName.CompareNoCase(skin.SkinName) == 0)
				{
					skin.SkinName.Format("skin%u", skinIndex);
					Printf(PRINT_BOLD, "Skin %s duplicated as %s\n", PlayerSkins[earlier].SkinName.GetChars(),
						skin.SkinName.GetChars());
					break;
				}
			}
		}
		else if (strcasecmp(key, "sprite") == 0)
		{
			CopySpriteName(reading.SpriteName, value);
			reading.HasSprite = true;
		}
		else if (strcasecmp(key, "crouchsprite") == 0)
		{
			CopySpriteName(reading.CrouchName, value);
			reading.HasCrouch = true;
		}
		else if (strcasecmp(key, "face") == 0)
		{
			skin.Face = FString(value).Left(3);
		}
		else if (strcasecmp(key, "gender") == 0)
		{
			skin.gender = uint8_t(D_GenderToInt(value));
		}
		else if (strcasecmp(key, "scale") == 0)
		{
			const double scale = std::clamp(double(float(atof(value))), 1. / 65536, 256.);
			skin.Scale = { scale, scale };
		}
		else if (strcasecmp(key, "game") == 0)
		{
			ReadGameKey(value, skin, reading);
			if (reading.Removed)
			{
				return;
			}
		}
		else if (strcasecmp(key, "class") == 0)
		{
			const int playerClass = D_PlayerClassToInt(value);
			if (playerClass < 0 || unsigned(playerClass) >= PlayerClasses.Size())
			{
				reading.Removed = true;
				return;
			}
			reading.HasBase = true;
			reading.BaseType = reading.TranslationType = PlayerClasses[unsigned(playerClass)].Type;
		}
		else if (key[0] == '*')
		{
			ReadPlayerSoundKey(key, value, skin);
		}
		else
		{
			for (int row = 0; row < SkinSoundCount; row++)
			{
				if (strcasecmp(key, SkinSoundTable[row][0]) == 0)
				{
					reading.SoundLumps[row] = SkinSoundLump(value, skin.namespc);
				}
			}
		}
	}
}

// Adds the skin to every player class it fits: one derived from the base
// class that shows the same sprite and recolours the same range.
bool AddSkinToClasses(unsigned skinIndex, const PClass* baseType)
{
	if (baseType == nullptr)
	{
		return false;
	}
	const int baseSprite = SpawnSprite(baseType);
	const int baseStart = ClassDefaultInt(baseType, "ColorRangeStart");
	const int baseEnd = ClassDefaultInt(baseType, "ColorRangeEnd");
	bool added = false;
	for (FPlayerClass& playerClass : PlayerClasses)
	{
		const PClass* type = playerClass.Type;
		if (type == nullptr || !type->IsDescendantOf(baseType) || SpawnSprite(type) != baseSprite ||
			ClassDefaultInt(type, "ColorRangeStart") != baseStart || ClassDefaultInt(type, "ColorRangeEnd") != baseEnd)
		{
			continue;
		}
		playerClass.Skins.Push(int(skinIndex));
		added = true;
	}
	return added;
}

void RemoveSkinFromClasses(unsigned skinIndex)
{
	for (FPlayerClass& playerClass : PlayerClasses)
	{
		const unsigned position = playerClass.Skins.Find(int(skinIndex));
		if (position < playerClass.Skins.Size())
		{
			playerClass.Skins.Delete(position);
		}
	}
}

// Builds the skin's sprite and crouch sprite from the lumps after its
// S_SKIN lump; false when the skin has too few frames to show.
bool InstallSkinSprites(int lump, unsigned skinIndex, const FSkinReading& reading)
{
	const int lumpCount = fileSystem.GetNumEntries();
	const int skinNamespace = PlayerSkins[skinIndex].namespc;
	// Every definition a skin adds is named after the lump that follows its
	// S_SKIN lump, whatever sprite names it gives.
	char definitionName[5] = {};
	if (lump + 1 < lumpCount)
	{
		strncpy(definitionName, fileSystem.GetFileShortName(lump + 1), 4);
	}
	for (int pass = 0; pass < 2; pass++)
	{
		if (pass == 1 && (!reading.HasCrouch || strcmp(reading.CrouchName, reading.SpriteName) == 0))
		{
			PlayerSkins[skinIndex].crouchsprite = -1;
			break;
		}
		const char* spriteName = pass == 0 ? reading.SpriteName : reading.CrouchName;
		spriteframewithrotate frames[MAX_SPRITE_FRAMES];
		int maxFrame = -1;
		for (int picture = lump + 1; picture < lumpCount && fileSystem.GetFileNamespace(picture) == skinNamespace;
			picture++)
		{
			if (strncmp(fileSystem.GetFileShortName(picture), spriteName, 4) != 0)
			{
				continue;
			}
			const FTextureID texture = TexMan.CreateTexture(picture, ETextureType::SkinSprite);
			const FGameTexture* made = TexMan.GetGameTexture(texture);
			if (made != nullptr)
			{
				R_AddSpriteTexture(texture, made->GetName().GetChars(), frames, maxFrame);
			}
		}
		if (pass == 0 && maxFrame < 1)
		{
			Printf(PRINT_BOLD, "Skin %s (#%u) has no frames. Removing.\n", PlayerSkins[skinIndex].SkinName.GetChars(),
				skinIndex);
			return false;
		}
		spritedef_t definition;
		memcpy(definition.name, definitionName, 5);
		const int sprite = int(SpriteDefinitions.Push(definition));
		(pass == 0 ? PlayerSkins[skinIndex].sprite : PlayerSkins[skinIndex].crouchsprite) = sprite;
		R_InstallSprite(sprite, frames, maxFrame);
	}
	return true;
}

void RegisterSkinSounds(const FPlayerSkin& skin, const FSkinReading& reading, const FSoundID* templates)
{
	FSoundID previous;
	for (int row = 0; row < SkinSoundCount; row++)
	{
		if (reading.SoundLumps[row] < 0)
		{
			continue;
		}
		if (row > 0 && reading.SoundLumps[row] == reading.SoundLumps[row - 1])
		{
			S_AddPlayerSoundExisting(skin.SkinName.GetChars(), skin.gender, templates[row], previous, true);
		}
		else
		{
			previous = S_AddPlayerSound(skin.SkinName.GetChars(), skin.gender, templates[row], reading.SoundLumps[row], true);
		}
	}
}
}

FPlayerSkin R_PlayerClassLook(const PClass* cls)
{
	FPlayerSkin look;
	look.range0start = uint8_t(ClassDefaultInt(cls, "ColorRangeStart"));
	look.range0end = uint8_t(ClassDefaultInt(cls, "ColorRangeEnd"));
	if (const AActor* defaults = cls != nullptr ? GetDefaultByType(cls) : nullptr)
	{
		look.Scale = defaults->Scale;
	}
	return look;
}

void R_InitSkins()
{
	FSoundID templates[SkinSoundCount];
	for (int row = 0; row < SkinSoundCount; row++)
	{
		templates[row] = FSoundID(GlobalSoundEngine->FindSound(SkinSoundTable[row][1]));
	}
	const int lumpCount = fileSystem.GetNumEntries();
	unsigned skinIndex = PlayerClasses.Size();
	int lastLump = 0;
	int lump;
	while ((lump = fileSystem.FindLump("S_SKIN", &lastLump, true)) != -1)
	{
		// The last lumps are the engine's own resources, never a skin's.
		if (lump >= lumpCount - 23)
		{
			continue;
		}
		VELMOR_CHECK_INDEX(skinIndex, PlayerSkins.Size());
		PlayerSkins[skinIndex].namespc = fileSystem.GetFileNamespace(lump);
		FSkinReading reading;
		std::fill(std::begin(reading.SoundLumps), std::end(reading.SoundLumps), -1);
		ReadSkinLump(lump, skinIndex, reading);
		FPlayerSkin* skin = &PlayerSkins[skinIndex];
		if (!reading.Removed && !reading.HasBase)
		{
			if (IsDoomOrChex())
			{
				reading.BaseType = reading.TranslationType = GamePlayerClass("DoomPlayer");
			}
			else if (gameinfo.gametype & GAME_Heretic)
			{
				reading.BaseType = GamePlayerClass("HereticPlayer");
				reading.TranslationType = GamePlayerClass("DoomPlayer");
				skin->othergame = 1;
			}
			else
			{
				reading.Removed = true;
			}
		}
		if (!reading.Removed)
		{
			skin->range0start = uint8_t(ClassDefaultInt(reading.TranslationType, "ColorRangeStart"));
			skin->range0end = uint8_t(ClassDefaultInt(reading.TranslationType, "ColorRangeEnd"));
			reading.Removed = !AddSkinToClasses(skinIndex, reading.BaseType);
		}
		if (!reading.Removed)
		{
			if (skin->SkinName.IsEmpty())
			{
				skin->SkinName.Format("skin%u", skinIndex);
			}
			if (!reading.HasSprite && lump + 1 < lumpCount)
			{
				CopySpriteName(reading.SpriteName, fileSystem.GetFileShortName(lump + 1));
			}
			if (!InstallSkinSprites(lump, skinIndex, reading))
			{
				// The classes took the skin's number before its frames were
				// counted; the next skin gets that number.
				RemoveSkinFromClasses(skinIndex);
				reading.Removed = true;
			}
		}
		if (reading.Removed)
		{
			PlayerSkins.Delete(skinIndex);
			continue;
		}
		skin = &PlayerSkins[skinIndex];
		RegisterSkinSounds(*skin, reading, templates);
		if (skin->Face.Len() <= 2)
		{
			skin->Face = "";
		}
		skinIndex++;
	}
	// Entries were reserved for every S_SKIN lump, also those the tail skip
	// passed over; left in place they would show as nameless skins.
	if (PlayerSkins.Size() > skinIndex)
	{
		PlayerSkins.Resize(skinIndex);
	}
	if (PlayerSkins.Size() > PlayerClasses.Size())
	{
		GlobalSoundEngine->HashSounds();
		S_ShrinkPlayerSoundLists();
	}
}

void R_InitPlayerClassSkins()
{
	for (unsigned index = 0; index < PlayerClasses.Size() && index < PlayerSkins.Size(); index++)
	{
		FPlayerClass& playerClass = PlayerClasses[index];
		FPlayerSkin& skin = PlayerSkins[index];
		const FPlayerSkin look = R_PlayerClassLook(playerClass.Type);
		skin.SkinName = "Base";
		const int face = ClassDefaultInt(playerClass.Type, "Face");
		skin.Face = face != NAME_None ? FName(ENamedName(face)).GetChars() : "STF";
		skin.range0start = look.range0start;
		skin.range0end = look.range0end;
		skin.Scale = look.Scale;
		skin.sprite = SpawnSprite(playerClass.Type);
		skin.namespc = 0;
		playerClass.Skins.Push(int(index));
		if (skin.sprite >= 0 && unsigned(skin.sprite) < SpriteDefinitions.Size() &&
			memcmp(SpriteDefinitions[unsigned(skin.sprite)].name, "PLAY", 4) == 0)
		{
			// A DeHackEd patch may have renamed the player's sprite.
			for (unsigned sprite = 0; sprite < SpriteDefinitions.Size(); sprite++)
			{
				if (memcmp(SpriteDefinitions[sprite].name, deh.PlayerSprite, 4) == 0)
				{
					skin.sprite = int(sprite);
					break;
				}
			}
		}
	}
}

CCMD(skins)
{
	if (PlayerClasses.Size() == 0)
	{
		return;
	}
	for (unsigned index = PlayerClasses.Size() - 1; index < PlayerSkins.Size(); index++)
	{
		Printf("% 3d %s\n", int(index - PlayerClasses.Size() + 1), PlayerSkins[index].SkinName.GetChars());
	}
}
