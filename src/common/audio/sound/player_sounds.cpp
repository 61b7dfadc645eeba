#include "common/audio/sound/player_sounds.h"

#include <algorithm>
#include <strings.h>
#include <unordered_map>
#include <vector>

#include "utility/fstring.h"

namespace
{
constexpr int GenderCount = 4;

struct FPlayerSoundClass
{
	FString Name;
	// Per gender: template sound id to concrete sound id.
	std::unordered_map<int, int> Sounds[GenderCount];
};

struct FSkinSoundCall
{
	FString SoundClass;
	int Gender;
	int Template;
	int Lump;
	// An alias of an existing sound rather than a new one.
	int Existing;
};

// A vector, as the maps inside may not be moved bytewise.
std::vector<FPlayerSoundClass> SoundClassTable;
TArray<FSkinSoundCall> SkinPlayerSounds;

FPlayerSoundClass& SoundClassFor(const char* name)
{
	for (FPlayerSoundClass& soundClass : SoundClassTable)
	{
		if (soundClass.Name.CompareNoCase(name) == 0)
		{
			return soundClass;
		}
	}
	SoundClassTable.emplace_back();
	SoundClassTable.back().Name = name;
	return SoundClassTable.back();
}

// Genders arrive from user settings and skin lumps; one outside the table
// counts as the first.
int CheckedGender(int gender)
{
	return gender >= 0 && gender < GenderCount ? gender : 0;
}
}

FSoundID S_AddPlayerSound(const char* soundClass, int gender, FSoundID templateSound, int lump, bool fromSkin)
{
	const FName templateName = GlobalSoundEngine->GetSoundName(templateSound);
	if (templateName == NAME_None || soundClass == nullptr)
	{
		return FSoundID();
	}
	gender = CheckedGender(gender);
	const FString name = FStringf("%s\"%d\"%s", soundClass, gender, templateName.GetChars());
	// Defined once; a skin that names the sound again gives it its lump.
	int id = GlobalSoundEngine->FindSoundNoHash(name.GetChars()).index();
	if (id == 0)
		id = GlobalSoundEngine->AddSoundLump(name.GetChars(), lump, 0, -1, 2);
	else if (sfxinfo_t* info = GlobalSoundEngine->GetSfx(FSoundID(id)))
	{
		GlobalSoundEngine->UnloadSound(info);
		info->LumpNum = lump;
	}
	SoundClassFor(soundClass).Sounds[gender][templateSound.index()] = id;
	if (fromSkin)
	{
		SkinPlayerSounds.Push({ soundClass, gender, templateSound.index(), lump, 0 });
	}
	return FSoundID(id);
}

FSoundID S_AddPlayerSoundExisting(const char* soundClass, int gender, FSoundID templateSound, FSoundID existing,
	bool fromSkin)
{
	if (soundClass == nullptr || !templateSound.isvalid())
	{
		return existing;
	}
	gender = CheckedGender(gender);
	SoundClassFor(soundClass).Sounds[gender][templateSound.index()] = existing.index();
	if (fromSkin)
	{
		SkinPlayerSounds.Push({ soundClass, gender, templateSound.index(), -1, existing.index() });
	}
	return existing;
}

FSoundID S_LookupPlayerSound(const char* soundClass, int gender, FSoundID templateSound)
{
	for (const FPlayerSoundClass& entry : SoundClassTable)
	{
		if (entry.Name.CompareNoCase(soundClass) != 0)
		{
			continue;
		}
		const auto& sounds = entry.Sounds[CheckedGender(gender)];
		const auto found = sounds.find(templateSound.index());
		return found != sounds.end() ? FSoundID(found->second) : templateSound;
	}
	return templateSound;
}

void S_ShrinkPlayerSoundLists()
{
	SoundClassTable.shrink_to_fit();
	std::stable_sort(SoundClassTable.begin(), SoundClassTable.end(),
		[](const FPlayerSoundClass& a, const FPlayerSoundClass& b) { return a.Name.CompareNoCase(b.Name) < 0; });
}

void S_ClearPlayerSounds()
{
	SoundClassTable.clear();
}

void S_ForgetSkinPlayerSounds()
{
	SkinPlayerSounds.Clear();
}

void S_ReapplySkinPlayerSounds()
{
	for (const FSkinSoundCall& call : SkinPlayerSounds)
	{
		if (call.Lump < 0)
			S_AddPlayerSoundExisting(call.SoundClass.GetChars(), call.Gender, FSoundID(call.Template), FSoundID(call.Existing));
		else
			S_AddPlayerSound(call.SoundClass.GetChars(), call.Gender, FSoundID(call.Template), call.Lump);
	}
}
