#include "common/audio/sound/doom_sound_engine.h"

#include <cstring>

#include "common/audio/sound/player_sounds.h"
#include "common/audio/sound/sndinfo.h"
#include "filesystem/filesystem.h"

void DoomSoundEngine::CalcPosVel(int type, const void*, const float point[3], int, EChanFlags, FSoundID,
	TVector3<float>* position, TVector3<float>* velocity, FSoundChan*)
{
	if (position == nullptr) return;
	*velocity = TVector3<float>(0, 0, 0);
	if (type == SourceUnattached && point != nullptr)
		*position = TVector3<float>(point[0], point[1], point[2]);
	else
		*position = ListenerRecord.position;
}

bool DoomSoundEngine::CheckSoundLimit(sfxinfo_t* sfx, const TVector3<float>& position, int nearLimit,
	float limitRange, int sourceType, const void* source, int channel, float attenuation)
{
	// Only an actor's restart of its own sound overrides the near limit.
	return SoundEngine::CheckSoundLimit(sfx, position, nearLimit, limitRange, sourceType,
		sourceType == SourceActor ? source : nullptr, channel, attenuation);
}

FSoundID DoomSoundEngine::ResolveSound(const void* source, int type, FSoundID soundId, float& attenuation)
{
	if (!(S_PlayerSoundFlags(soundId) & SND_PlayerTemplate))
		return SoundEngine::ResolveSound(source, type, soundId, attenuation);
	const void* actor = type == SourceActor ? source : nullptr;
	return FindSkinnedSound(actor, soundId);
}

void DoomSoundEngine::StopChannel(FSoundChan* channel)
{
	// A stopped actor sound that waits for a voice must not keep a pointer
	// to an actor that may go away.
	if (channel->VoiceHandle != nullptr && !(channel->ChanFlags & ChanEvicted) && channel->SourceType == SourceActor)
	{
		channel->Source = nullptr;
	}
	SoundEngine::StopChannel(channel);
}

void DoomSoundEngine::CacheSound(sfxinfo_t* sfx)
{
	if (sfx->GameWords.Size() > 0 && (sfx->GameWords[0] & SND_PlayerTemplate)) return;
	SoundEngine::CacheSound(sfx);
}

TArray<uint8_t> DoomSoundEngine::ReadSound(int lump)
{
	TArray<uint8_t> bytes;
	if (lump < 0 || lump >= fileSystem.GetNumEntries()) return bytes;
	FileSys::FileData data = fileSystem.ReadFile(lump);
	bytes.Resize(unsigned(data.size()));
	if (data.size() > 0) memcpy(bytes.Data(), data.bytes(), size_t(data.size()));
	return bytes;
}

int DoomSoundEngine::AddSoundLump(const char* logicalName, int lump, int pitchMask, int resourceId, int nearLimit)
{
	const int id = SoundEngine::AddSoundLump(logicalName, lump, pitchMask, resourceId, nearLimit);
	SoundTable[unsigned(id)].GameWords.Push(0);
	return id;
}
