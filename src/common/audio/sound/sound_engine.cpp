#include "common/audio/sound/sound_engine.h"

SoundEngine soundEngine;

SoundEngine::SoundEngine()
{
	Clear();
}

void SoundEngine::Clear()
{
	soundNames.Clear();
	soundNames.Push(NAME_None);
	soundInfo.Clear();
	soundInfo.Push(sfxinfo_t());
	idsByName.clear();
}

int SoundEngine::AddSound(const char* name)
{
	const FName soundName(name);
	if (soundName == NAME_None)
	{
		return 0;
	}
	const auto found = idsByName.find(soundName.GetIndex());
	if (found != idsByName.end())
	{
		return found->second;
	}
	const int id = int(soundNames.Push(soundName));
	soundInfo.Push(sfxinfo_t());
	idsByName.emplace(soundName.GetIndex(), id);
	return id;
}

int SoundEngine::FindSoundTentative(const char* name, int)
{
	if (name == nullptr || *name == 0)
	{
		return 0;
	}
	const int existing = FindSound(name);
	if (existing > 0)
	{
		return existing;
	}
	const int id = AddSound(name);
	if (id > 0)
	{
		soundInfo[id].bTentative = true;
	}
	return id;
}

sfxinfo_t* SoundEngine::GetSfx(int id)
{
	if (id < 1 || unsigned(id) >= soundInfo.Size())
	{
		return nullptr;
	}
	return &soundInfo[id];
}

int SoundEngine::FindSound(const char* name) const
{
	if (name == nullptr)
	{
		return 0;
	}
	const FName soundName(name, true);
	if (soundName == NAME_None)
	{
		return 0;
	}
	const auto found = idsByName.find(soundName.GetIndex());
	return found != idsByName.end() ? found->second : 0;
}

int SoundEngine::FindSoundNoHash(const char* name) const
{
	if (name == nullptr)
	{
		return 0;
	}
	const FName soundName(name, true);
	if (soundName == NAME_None)
	{
		return 0;
	}
	for (unsigned id = 1; id < soundNames.Size(); id++)
	{
		if (soundNames[id] == soundName)
		{
			return int(id);
		}
	}
	return 0;
}

void SoundEngine::HashSounds()
{
	idsByName.clear();
	for (unsigned id = 1; id < soundNames.Size(); id++)
	{
		// The first entry of a name is the one lookups have always found.
		idsByName.emplace(soundNames[id].GetIndex(), int(id));
	}
}

FName SoundEngine::GetSoundName(int id) const
{
	if (id < 1 || unsigned(id) >= soundNames.Size())
	{
		return NAME_None;
	}
	return soundNames[id];
}

void SoundEngine::StopAllChannels()
{
	// Channels come with the playback backends; without them nothing plays.
}

bool SoundEnabled()
{
	// The playback backends are not part of this build: no device ever opens.
	return false;
}

SoundStartObserver SoundStarted = nullptr;

// Playback comes with the backends; until then these have no channel to
// act on.
void S_Sound(int channel, int, FSoundID sound, float volume, float attenuation)
{
	if (SoundStarted != nullptr && sound.isvalid())
	{
		SoundStarted(nullptr, nullptr, channel, sound, volume, attenuation);
	}
}

void S_Sound(AActor* actor, int channel, int flags, FSoundID sound, float volume, float attenuation)
{
	if (SoundStarted != nullptr && sound.isvalid())
	{
		SoundStarted(actor, nullptr, channel, sound, volume, attenuation);
	}
}

void S_Sound(FLevelLocals*, const TVector3<double>& pos, int channel, int flags, FSoundID sound, float volume,
	float attenuation)
{
	if (SoundStarted != nullptr && sound.isvalid())
	{
		SoundStarted(nullptr, &pos, channel, sound, volume, attenuation);
	}
}

void S_ActorSoundByName(AActor* actor, int channel, int flags, const char* name, float volume, float attenuation)
{
	S_Sound(actor, channel, flags, FSoundID(soundEngine.FindSound(name)), volume, attenuation);
}

void S_RelinkSound(DObject*, DObject*)
{
	// No channel follows an actor until playback arrives, so no sound has to
	// move or be let go.
}

void S_PauseSound(bool, bool)
{
}

void S_ResumeSound(bool)
{
}

void S_SetSoundPaused(int state)
{
	if (state)
		S_ResumeSound(false);
	else
		S_PauseSound(false, false);
}
