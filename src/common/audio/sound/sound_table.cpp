// The sound table: lookups, definitions, random lists, and loading, linking
// and unloading sample data through the output.

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "common/audio/sound/sound_engine.h"
#include "utility/printf.h"

SoundEngine* GlobalSoundEngine = nullptr;

SoundEngine::~SoundEngine()
{
	Shutdown();
}

sfxinfo_t* SoundEngine::GetSfx(FSoundID id)
{
	const int index = id.index();
	return index >= 0 && unsigned(index) < SoundTable.Size() ? &SoundTable[unsigned(index)] : nullptr;
}

FName SoundEngine::GetSoundName(FSoundID id) const
{
	const int index = id.index();
	return index > 0 && unsigned(index) < SoundTable.Size() ? SoundTable[unsigned(index)].Name : FName(NAME_None);
}

bool SoundEngine::isValidSoundId(FSoundID id) const
{
	const int index = id.index();
	if (index <= 0 || unsigned(index) >= SoundTable.Size()) return false;
	const sfxinfo_t& sfx = SoundTable[unsigned(index)];
	return !sfx.Provisional && (sfx.LumpNum >= 0 || sfx.IsRandom || sfx.LinkId != -1);
}

FSoundID SoundEngine::FindSound(const char* name) const
{
	if (name == nullptr) return FSoundID();
	const FName soundName(name, true);
	if (soundName == NAME_None) return FSoundID();
	const int* found = SoundNameMap.CheckKey(soundName);
	return found != nullptr ? FSoundID(*found) : FSoundID();
}

FSoundID SoundEngine::FindSoundNoHash(const char* name) const
{
	if (name == nullptr) return FSoundID();
	const FName soundName(name, true);
	if (soundName == NAME_None) return FSoundID();
	const int* found = FirstOfName.CheckKey(soundName);
	return found != nullptr ? FSoundID(*found) : FSoundID();
}

FSoundID SoundEngine::FindSoundByResID(int resourceId) const
{
	const int* found = ResourceIdMap.CheckKey(resourceId);
	return found != nullptr ? FSoundID(*found) : FSoundID();
}

FSoundID SoundEngine::FindSoundByResIDNoHash(int resourceId) const
{
	for (unsigned i = 1; i < SoundTable.Size(); i++)
	{
		if (SoundTable[i].ResId == resourceId) return FSoundID(int(i));
	}
	return FSoundID();
}

FSoundID SoundEngine::FindSoundByLump(int lump) const
{
	if (lump == -1) return FSoundID();
	for (unsigned i = 1; i < SoundTable.Size(); i++)
	{
		if (SoundTable[i].LumpNum == lump) return FSoundID(int(i));
	}
	return FSoundID();
}

int SoundEngine::AddSoundLump(const char* logicalName, int lump, int pitchMask, int resourceId, int nearLimit)
{
	sfxinfo_t& sfx = SoundTable[SoundTable.Reserve(1)];
	sfx = sfxinfo_t();
	sfx.Name = FName(logicalName);
	sfx.LumpNum = lump;
	sfx.PitchMask = uint8_t(pitchMask);
	sfx.NearLimit = int16_t(nearLimit);
	sfx.ResId = resourceId;
	sfx.Provisional = false;
	const int index = int(SoundTable.Size()) - 1;
	// Entry 0 is "no sound", which lookups by name never answer.
	if (index > 0 && FirstOfName.CheckKey(sfx.Name) == nullptr) FirstOfName[sfx.Name] = index;
	return index;
}

FSoundID SoundEngine::FindSoundTentative(const char* name, int nearLimit)
{
	FSoundID id = FindSoundNoHash(name);
	if (id.index() != 0) return id;
	id = FSoundID(AddSoundLump(name, -1, 0, -1, nearLimit));
	SoundTable[unsigned(id.index())].Provisional = true;
	return id;
}

void SoundEngine::AddRandomSound(FSoundID owner, TArray<FSoundID> list)
{
	sfxinfo_t* sfx = GetSfx(owner);
	if (sfx == nullptr) return;
	const unsigned index = RandomChoiceLists.Reserve(1);
	RandomChoiceLists[index].Entries = std::move(list);
	RandomChoiceLists[index].HeaderId = owner.index();
	sfx->LinkId = int(index);
	sfx->IsRandom = true;
	sfx->NearLimit = -1;
}

const FRandomChoiceList* SoundEngine::GetRandomList(int index) const
{
	return index >= 0 && unsigned(index) < RandomChoiceLists.Size() ? &RandomChoiceLists[unsigned(index)] : nullptr;
}

void SoundEngine::HashSounds()
{
	SoundTable.ShrinkToFit();
	RandomChoiceLists.ShrinkToFit();
	SoundNameMap.Clear();
	ResourceIdMap.Clear();
	for (unsigned i = 1; i < SoundTable.Size(); i++)
	{
		SoundNameMap[SoundTable[i].Name] = int(i);
		if (SoundTable[i].ResId != -1) ResourceIdMap[SoundTable[i].ResId] = int(i);
	}
}

FSoundID SoundEngine::PickReplacement(FSoundID id)
{
	// A random list that names another random header draws again; an empty
	// list has nothing to give.
	while (const sfxinfo_t* sfx = GetSfx(id))
	{
		if (!sfx->IsRandom) break;
		const FRandomChoiceList* list = GetRandomList(sfx->LinkId);
		if (list == nullptr || list->Entries.Size() == 0) return FSoundID();
		id = list->Entries[unsigned(rand()) % list->Entries.Size()];
	}
	return id;
}

FSoundID SoundEngine::ResolveSound(const void*, int, FSoundID soundId, float& attenuation)
{
	const sfxinfo_t* sfx = GetSfx(soundId);
	if (sfx == nullptr) return FSoundID();
	if (sfx->IsRandom)
	{
		attenuation *= sfx->Attenuation;
		return PickReplacement(soundId);
	}
	return FSoundID(sfx->LinkId);
}

sfxinfo_t* SoundEngine::LoadSound(sfxinfo_t* sfx)
{
	if (soundRenderer == nullptr || soundRenderer->IsNull()) return sfx;
	while (true)
	{
		if (sfx->SampleHandle.isValid() || sfx->LumpNum == -1) return sfx;
		for (unsigned i = 0; i < SoundTable.Size(); i++)
		{
			sfxinfo_t& other = SoundTable[i];
			if (other.SampleHandle.isValid() && other.LinkId == -1 && other.LumpNum == sfx->LumpNum &&
				(!sfx->LoadRaw || other.RawSampleRate == sfx->RawSampleRate))
			{
				DPrintf(3, "Linked %s to %s (%d)\n", sfx->Name.GetChars(), other.Name.GetChars(), int(i));
				sfx->LinkId = int(i);
				if (sfx->Rolloff.RolloffMin == 0) sfx->Rolloff = GlobalRolloff;
				return &other;
			}
		}
		DPrintf(3, "Loading sound \"%s\" (%td)\n", sfx->Name.GetChars(), sfx - SoundTable.Data());
		TArray<uint8_t> data = ReadSound(sfx->LumpNum);
		const int size = int(data.Size());
		if (size > 8)
		{
			uint8_t* bytes = data.Data();
			const int32_t dmxCount = int32_t(bytes[4] | bytes[5] << 8 | bytes[6] << 16 | uint32_t(bytes[7]) << 24);
			if (size >= 20 && memcmp(bytes, "Creative Voice File", 19) == 0)
			{
				sfx->SampleHandle = soundRenderer->LoadSoundVoc(bytes, size);
			}
			else if (sfx->LoadRaw)
			{
				sfx->SampleHandle = soundRenderer->LoadSoundRaw(bytes, size, sfx->RawSampleRate, 1, 8,
					sfx->LoopStartSample);
			}
			else if (bytes[0] == 3 && bytes[1] == 0 && dmxCount >= 0 && dmxCount <= size - 8)
			{
				// The DMX sound header: format 3, rate, sample count, 8-bit samples.
				const int rate = bytes[2] | bytes[3] << 8;
				sfx->SampleHandle = soundRenderer->LoadSoundRaw(bytes + 8, dmxCount, rate != 0 ? rate : 11025, 1, 8,
					sfx->LoopStartSample);
			}
			else
			{
				sfx->SampleHandle = soundRenderer->LoadSound(bytes, size, sfx->LoopStartSample, sfx->LoopEndSample);
			}
		}
		if (sfx->SampleHandle.isValid() || sfx->LumpNum == -1) return sfx;
		// Data that cannot be played is never read again: the entry becomes
		// the empty sound.
		sfx->LumpNum = -1;
	}
}

void SoundEngine::CacheRandomSound(sfxinfo_t* sfx)
{
	if (!sfx->IsRandom) return;
	const FRandomChoiceList* list = GetRandomList(sfx->LinkId);
	if (list == nullptr) return;
	// A copy: caching may not add lists, but the walk must not depend on it.
	const TArray<FSoundID> entries = list->Entries;
	for (const FSoundID& entry : entries)
	{
		if (sfxinfo_t* choice = GetSfx(entry))
		{
			choice->MarkedUsed = true;
			// A list that holds itself would recurse for ever.
			if (choice != sfx) CacheSound(choice);
		}
	}
}

void SoundEngine::CacheSound(sfxinfo_t* sfx)
{
	if (soundRenderer == nullptr || sfx == nullptr || sfx->Provisional) return;
	if (sfx->IsRandom)
	{
		CacheRandomSound(sfx);
		return;
	}
	// Aliases are followed a bounded number of steps: a loop of aliases
	// must not hang the game.
	for (unsigned steps = 0; sfx->LinkId > 0 && isValidSoundId(FSoundID(sfx->LinkId)) && steps < SoundTable.Size();
		 steps++)
	{
		sfx = &SoundTable[unsigned(sfx->LinkId)];
		if (sfx->IsRandom)
		{
			CacheRandomSound(sfx);
			return;
		}
	}
	sfx = LoadSound(sfx);
	sfx->MarkedUsed = true;
}

void SoundEngine::MarkUsed(FSoundID id)
{
	if (isValidSoundId(id)) SoundTable[unsigned(id.index())].MarkedUsed = true;
}

void SoundEngine::CacheMarkedSounds()
{
	for (FSoundChan* channel = ActiveChannels; channel != nullptr; channel = channel->NextChannel)
	{
		if (isValidSoundId(channel->SoundID)) SoundTable[unsigned(channel->SoundID.index())].MarkedUsed = true;
	}
	for (unsigned i = 1; i < SoundTable.Size(); i++)
	{
		if (SoundTable[i].MarkedUsed) CacheSound(&SoundTable[i]);
	}
	for (unsigned i = 1; i < SoundTable.Size(); i++)
	{
		if (!SoundTable[i].MarkedUsed && SoundTable[i].LinkId == -1) UnloadSound(&SoundTable[i]);
	}
}

void SoundEngine::UnloadSound(sfxinfo_t* sfx)
{
	if (sfx->SampleHandle.isValid())
	{
		if (soundRenderer != nullptr) soundRenderer->UnloadSound(sfx->SampleHandle);
		DPrintf(3, "Unloaded sound \"%s\" (%td)\n", sfx->Name.GetChars(), sfx - SoundTable.Data());
	}
	sfx->SampleHandle.Clear();
}

void SoundEngine::UnloadAllSounds()
{
	for (sfxinfo_t& sfx : SoundTable) UnloadSound(&sfx);
}

int SoundEngine::GetMSLength(FSoundID id)
{
	if (!isValidSoundId(id)) return 0;
	sfxinfo_t* sfx = &SoundTable[unsigned(id.index())];
	if (sfx->IsRandom)
	{
		int longest = 0;
		const FRandomChoiceList* list = GetRandomList(sfx->LinkId);
		if (list == nullptr) return 0;
		for (const FSoundID& entry : list->Entries)
		{
			// A list holding itself counts only its other choices.
			if (entry.index() != id.index()) longest = std::max(longest, GetMSLength(entry));
		}
		return longest;
	}
	if (sfx->LinkId != -1)
	{
		sfxinfo_t* linked = GetSfx(FSoundID(sfx->LinkId));
		if (linked == nullptr) return 0;
		sfx = linked;
	}
	sfx = LoadSound(sfx);
	// The output answers for a sample it could not load too: the null
	// output gives every sound its fixed length.
	return soundRenderer != nullptr ? int(soundRenderer->GetMSLength(sfx->SampleHandle)) : 0;
}

void SoundEngine::Clear()
{
	StopAllChannels();
	UnloadAllSounds();
	SoundTable.Clear();
	FirstOfName.Clear();
	RandomChoiceLists.Clear();
}

void SoundEngine::Shutdown()
{
	StopAllChannels();
	// Channels without a voice went to the free list at once; the output
	// returns the others when it lets their voices go.
	while (SpareChannels != nullptr)
	{
		FSoundChan* next = SpareChannels->NextChannel;
		delete SpareChannels;
		SpareChannels = next;
	}
}
