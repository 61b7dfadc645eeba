#include "common/audio/sound/player_sounds.h"

#include <algorithm>
#include <strings.h>
#include <unordered_map>
#include <vector>

#include "common/audio/sound/sndinfo.h"
#include "console/dispatch.h"
#include "utility/fstring.h"
#include "utility/printf.h"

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
// The first class ever defined: the one that serves classes without sounds.
FString DefaultSoundClassName;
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
	if (SoundClassTable.empty()) DefaultSoundClassName = name;
	SoundClassTable.emplace_back();
	SoundClassTable.back().Name = name;
	return SoundClassTable.back();
}

const FPlayerSoundClass* FindSoundClass(const char* name)
{
	for (const FPlayerSoundClass& soundClass : SoundClassTable)
	{
		if (soundClass.Name.CompareNoCase(name) == 0) return &soundClass;
	}
	return nullptr;
}

// Whether a found player sound can be heard: it has a lump or a link, or it
// is the empty sound on purpose.
bool Available(FSoundID id)
{
	const sfxinfo_t* sfx = GlobalSoundEngine->GetSfx(id);
	if (id.index() == 0 || sfx == nullptr) return false;
	if (sfx->LumpNum >= 0 || sfx->LinkId >= 0) return true;
	return sfx->GameWords.Size() > 0 && (sfx->GameWords[0] & 4) != 0;
}

// The class's sound for the template: the gender's list, or the first
// gender that has one; usedGender tells which. 0 when none.
FSoundID LookupInClass(const FPlayerSoundClass& soundClass, int gender, FSoundID templateSound, int& usedGender)
{
	usedGender = -1;
	if (!soundClass.Sounds[gender].empty())
		usedGender = gender;
	else
		for (int other = 0; other < GenderCount && usedGender < 0; other++)
			if (!soundClass.Sounds[other].empty()) usedGender = other;
	if (usedGender < 0) return FSoundID();
	const auto& sounds = soundClass.Sounds[usedGender];
	const auto found = sounds.find(templateSound.index());
	return found != sounds.end() ? FSoundID(found->second) : FSoundID();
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

void S_MarkPlayerSounds(const char* soundClass)
{
	const FPlayerSoundClass* found = soundClass != nullptr ? FindSoundClass(soundClass) : nullptr;
	if (found == nullptr) found = FindSoundClass(DefaultSoundClassName.GetChars());
	if (found == nullptr || GlobalSoundEngine == nullptr) return;
	for (const auto& sounds : found->Sounds)
	{
		for (const auto& [templateId, soundId] : sounds)
		{
			GlobalSoundEngine->MarkUsed(FSoundID(soundId));
		}
	}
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

namespace
{
FSoundID LookupPlayerSound(const char* soundClass, int gender, FSoundID templateSound)
{
	gender = CheckedGender(gender);
	const FPlayerSoundClass* defaultClass = FindSoundClass(DefaultSoundClassName.GetChars());
	const FPlayerSoundClass* found = soundClass != nullptr ? FindSoundClass(soundClass) : nullptr;
	if (found == nullptr) found = defaultClass;
	if (found == nullptr) return FSoundID();

	int usedGender = -1;
	FSoundID result = LookupInClass(*found, gender, templateSound, usedGender);
	if (usedGender < 0 && found != defaultClass && defaultClass != nullptr)
	{
		found = defaultClass;
		result = LookupInClass(*found, gender, templateSound, usedGender);
	}
	if (Available(result)) return result;
	// Not there: the same class's male sounds, then the default class's.
	if (gender != 0)
	{
		int unused;
		const FSoundID male = LookupInClass(*found, 0, templateSound, unused);
		if (Available(male)) return male;
	}
	if (found != defaultClass && defaultClass != nullptr)
	{
		const int fallbackGender = usedGender >= 0 ? usedGender : gender;
		int unused;
		result = LookupInClass(*defaultClass, fallbackGender, templateSound, unused);
		if (!Available(result) && fallbackGender != 0) result = LookupInClass(*defaultClass, 0, templateSound, unused);
	}
	return result;
}
}

FSoundID S_LookupPlayerSound(const char* soundClass, int gender, FSoundID templateSound)
{
	const FSoundID result = LookupPlayerSound(soundClass, gender, templateSound);
	return result.index() != 0 ? result : templateSound;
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
	DefaultSoundClassName = "";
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

// Every class's list per gender: each template with the sound the list
// gives for it. The table of template names has one entry per template
// defined, however many there are.
CCMD(playersounds)
{
	static const char* const genderNames[GenderCount] = { "male", "female", "neutral", "other" };
	const int count = S_PlayerSoundTemplateCount();
	TArray<FSoundID> templates;
	templates.Resize(unsigned(std::max(count, 0)));
	for (int i = 1; i < GlobalSoundEngine->NumSounds(); i++)
	{
		const FSoundID id(i);
		const sfxinfo_t* sfx = GlobalSoundEngine->GetSfx(id);
		if ((S_PlayerSoundFlags(id) & SND_PlayerTemplate) && sfx->LinkId >= 0 && sfx->LinkId < count)
			templates[unsigned(sfx->LinkId)] = id;
	}
	const char* noSound = "{ no sound }";
	for (const FPlayerSoundClass& soundClass : SoundClassTable)
	{
		for (int gender = 0; gender < GenderCount; gender++)
		{
			const auto& sounds = soundClass.Sounds[gender];
			if (sounds.empty()) continue;
			Printf("\n%s, %s:\n", soundClass.Name.GetChars(), genderNames[gender]);
			for (const FSoundID templateSound : templates)
			{
				const auto found = sounds.find(templateSound.index());
				const char* name =
					found != sounds.end() ? GlobalSoundEngine->GetSoundName(FSoundID(found->second)).GetChars() : noSound;
				Printf(" %-16s%s\n", GlobalSoundEngine->GetSoundName(templateSound).GetChars(), name);
			}
		}
	}
}
