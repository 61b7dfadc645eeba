// The game's sound functions: sounds on actors, at points and nowhere,
// started, stopped and asked about through the one sound engine. What only
// the world knows of an actor the engine answers (SoundEngine::ActorMayPlay).

#include "common/audio/sound/sound_engine.h"

SoundStartObserver SoundStarted = nullptr;

namespace
{

bool ActorMayPlay(AActor* actor, EChanFlags flags)
{
	if (actor == nullptr) return false;
	return GlobalSoundEngine->ActorMayPlay(actor, flags);
}

bool SoundSlots()
{
	return GlobalSoundEngine->SoundSlotsCompat();
}

}

void S_Sound(int channel, int flags, FSoundID sound, float volume, float attenuation)
{
	if (SoundStarted != nullptr && sound.isvalid()) SoundStarted(nullptr, nullptr, channel, sound, volume, attenuation);
	GlobalSoundEngine->StartSound(SourceNone, nullptr, nullptr, channel, EChanFlags(flags), sound, volume, attenuation);
}

void S_SoundPitchActor(AActor* actor, int channel, int flags, FSoundID sound, float volume, float attenuation,
	float pitch, float startTime)
{
	if (!ActorMayPlay(actor, EChanFlags(flags))) return;
	if (SoundStarted != nullptr && sound.isvalid()) SoundStarted(actor, nullptr, channel, sound, volume, attenuation);
	if (SoundSlots()) channel = 1;
	GlobalSoundEngine->StartSound(SourceActor, actor, nullptr, channel, EChanFlags(flags), sound, volume, attenuation,
		nullptr, pitch, startTime);
}

void S_Sound(AActor* actor, int channel, int flags, FSoundID sound, float volume, float attenuation)
{
	S_SoundPitchActor(actor, channel, flags, sound, volume, attenuation, 0.f, 0.f);
}

void S_Sound(FLevelLocals*, const TVector3<double>& pos, int channel, int flags, FSoundID sound, float volume,
	float attenuation)
{
	if (SoundStarted != nullptr && sound.isvalid()) SoundStarted(nullptr, &pos, channel, sound, volume, attenuation);
	// Sound coordinates: map X, height, map Y.
	const TVector3<float> point(float(pos.X), float(pos.Z), float(pos.Y));
	GlobalSoundEngine->StartSound(SourceUnattached, nullptr, &point, channel, EChanFlags(flags), sound, volume,
		attenuation);
}

namespace
{

void StartMapSound(int type, const void* source, int channel, int flags, FSoundID sound, float volume,
	float attenuation)
{
	if (source == nullptr) return;
	if (!GlobalSoundEngine->SourceInCurrentLevel(type, source)) return;
	GlobalSoundEngine->StartSound(type, source, nullptr, channel, EChanFlags(flags), sound, volume, attenuation);
}

}

void S_Sound(const sector_t* sector, int channel, int flags, FSoundID sound, float volume, float attenuation)
{
	StartMapSound(SourceSector, sector, channel, flags, sound, volume, attenuation);
}

void S_Sound(const FPolyObj* poly, int channel, int flags, FSoundID sound, float volume, float attenuation)
{
	StartMapSound(SourcePolyobj, poly, channel, flags, sound, volume, attenuation);
}

void S_StopSound(const sector_t* sector, int channel)
{
	GlobalSoundEngine->StopSound(SourceSector, sector, SoundSlots() ? -1 : channel, FSoundID(-1));
}

void S_StopSound(const FPolyObj* poly, int channel)
{
	GlobalSoundEngine->StopSound(SourcePolyobj, poly, SoundSlots() ? -1 : channel, FSoundID(-1));
}

bool S_GetSoundPlayingInfo(const AActor* actor, FSoundID sound)
{
	return GlobalSoundEngine->GetSoundPlayingInfo(SourceActor, actor, sound, -1) > 0;
}

bool S_GetSoundPlayingInfo(const sector_t* sector, FSoundID sound)
{
	return GlobalSoundEngine->GetSoundPlayingInfo(SourceSector, sector, sound, -1) > 0;
}

bool S_GetSoundPlayingInfo(const FPolyObj* poly, FSoundID sound)
{
	return GlobalSoundEngine->GetSoundPlayingInfo(SourcePolyobj, poly, sound, -1) > 0;
}

void S_PlaySoundPitch(AActor* actor, int channel, int flags, FSoundID sound, float volume, float attenuation,
	float pitch, float startTime)
{
	if (!ActorMayPlay(actor, EChanFlags(flags) & ~ChanMaybeLocal)) return;
	if (flags & ChanLocal)
	{
		if (flags & ChanNoStop)
		{
			if (GlobalSoundEngine->IsSourcePlayingSomething(SourceNone, nullptr, channel, sound)) return;
		}
		GlobalSoundEngine->StartSound(SourceNone, nullptr, nullptr, channel, EChanFlags(flags), sound, volume, 0.f,
			nullptr, pitch, startTime);
		return;
	}
	if ((flags & ChanNoStop) && S_IsActorPlayingSomething(actor, channel, sound)) return;
	S_SoundPitchActor(actor, channel, flags, sound, volume, attenuation, pitch, startTime);
}

void S_ActorSoundByName(AActor* actor, int channel, int flags, const char* name, float volume, float attenuation)
{
	S_Sound(actor, channel, flags, GlobalSoundEngine->FindSound(name), volume, attenuation);
}

void S_StopSound(AActor* actor, int channel)
{
	GlobalSoundEngine->StopSound(SourceActor, actor, SoundSlots() ? -1 : channel, FSoundID(-1));
}

void S_StopActorSounds(AActor* actor, int lowestChannel, int highestChannel)
{
	GlobalSoundEngine->StopActorSounds(SourceActor, actor, lowestChannel, highestChannel);
}

bool S_IsActorPlayingSomething(AActor* actor, int channel, FSoundID sound)
{
	return GlobalSoundEngine->IsSourcePlayingSomething(SourceActor, actor, SoundSlots() ? 0 : channel, sound);
}

void S_ChangeActorSoundVolume(AActor* actor, int channel, double volume)
{
	GlobalSoundEngine->ChangeSoundVolume(SourceActor, actor, SoundSlots() ? -1 : channel, volume);
}

void S_ChangeActorSoundPitch(AActor* actor, int channel, double pitch)
{
	GlobalSoundEngine->ChangeSoundPitch(SourceActor, actor, channel, pitch, FSoundID(-1));
}

void S_RelinkSound(DObject* from, DObject* to)
{
	if (from == nullptr) return;
	// The sounds stay where the actor was: the engine keeps its position
	// when there is no new owner.
	TVector3<float> position, velocity;
	const float none[3] = { 0, 0, 0 };
	GlobalSoundEngine->CalcPosVel(SourceActor, from, none, 0, 0, FSoundID(), &position, &velocity, nullptr);
	GlobalSoundEngine->RelinkSound(SourceActor, from, to, &position);
}
