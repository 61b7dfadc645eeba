// The OpenAL output's listener: its place, the reverb environment around it
// as an EFX effect, and what being under water does to the sound.

#include <algorithm>
#include <cmath>

#include "common/audio/sound/openal_errors.h"
#include "common/audio/sound/openal_sound_renderer.h"
#include "common/audio/sound/reverb.h"
#include "common/audio/sound/sound_engine.h"
#include "console/cvars.h"
#include "utility/printf.h"

namespace
{

float Millibels(float value)
{
	return powf(10.f, float(value) / 2000.f);
}

float Clamp(float value, float low, float high)
{
	return std::min(std::max(value, low), high);
}

}

void OpenALSoundRenderer::UpdateListener(SoundListener* listener)
{
	if (listener == nullptr || !listener->valid) return;

	DeferUpdates();
	const float angle = listener->angle;
	const ALfloat orientation[6] = { cosf(angle), 0.f, -sinf(angle), 0.f, 1.f, 0.f };
	alListenerfv(AL_ORIENTATION, orientation);
	alListener3f(AL_POSITION, listener->position.X, listener->position.Y, -listener->position.Z);
	alListener3f(AL_VELOCITY, listener->velocity.X, listener->velocity.Y, -listener->velocity.Z);
	CheckALError(__FILE__, __LINE__);

	ReverbContainer* environment = ForcedEnvironment != nullptr ? ForcedEnvironment
		: listener->Environment != nullptr                  ? listener->Environment
															: DefaultEnvironments[0];
	if (environment != PrevEnvironment || environment->Modified)
	{
		PrevEnvironment = environment;
		DPrintf(3, "Reverb Environment %s\n", environment->Name);
		if (EnvSlot != 0) LoadReverb(environment);
		environment->Modified = false;
	}

	const bool underwater = listener->underwater || environment->SoftwareWater;
	if (underwater == WasInWater) return;
	WasInWater = underwater;
	if (EnvSlot != 0 && (!underwater || snd_waterreverb))
	{
		if (underwater)
		{
			ReverbContainer* water = S_FindEnvironment(0x1600);
			LoadReverb(water != nullptr ? water : DefaultEnvironments[0]);
		}
		else
		{
			LoadReverb(environment);
		}
		SetWaterFilters(underwater);
		ReattachChannels();
	}
	if (GlobalSoundEngine == nullptr) return;
	for (FSoundChan* channel = GlobalSoundEngine->GetChannels(); channel != nullptr; channel = channel->NextChannel)
	{
		if (channel->VoiceHandle == nullptr || (channel->ChanFlags & ChanUI)) continue;
		alSourcef(SourceOf(channel), AL_PITCH, underwater ? channel->Pitch * UnderwaterPitch : channel->Pitch);
	}
	CheckALError(__FILE__, __LINE__);
}

void OpenALSoundRenderer::SetWaterFilters(bool underwater)
{
	alFilterf(EnvFilters[0], AL_LOWPASS_GAIN, 1.f);
	alFilterf(EnvFilters[0], AL_LOWPASS_GAINHF, underwater ? 0.125f : 1.f);
	alFilterf(EnvFilters[1], AL_LOWPASS_GAIN, 1.f);
	alFilterf(EnvFilters[1], AL_LOWPASS_GAINHF, 1.f);
	CheckALError(__FILE__, __LINE__);
}

// A source takes a filter's parameters when it is attached, so changed
// filters are attached again.
void OpenALSoundRenderer::ReattachChannels()
{
	if (GlobalSoundEngine == nullptr) return;
	for (FSoundChan* channel = GlobalSoundEngine->GetChannels(); channel != nullptr; channel = channel->NextChannel)
	{
		if (channel->VoiceHandle == nullptr || (channel->ChanFlags & ChanUI)) continue;
		const ALuint source = SourceOf(channel);
		if (ReverbSources.Find(source) >= ReverbSources.Size()) continue;
		alSourcei(source, AL_DIRECT_FILTER, ALint(EnvFilters[0]));
		alSource3i(source, AL_AUXILIARY_SEND_FILTER, ALint(EnvSlot), 0, ALint(EnvFilters[1]));
	}
	CheckALError(__FILE__, __LINE__);
}

void OpenALSoundRenderer::LoadReverb(ReverbContainer* environment)
{
	ReverbLoadCount++;
	ALuint effect = 0;
	const auto found = EnvEffects.find(environment->ID);
	bool fresh = false;
	if (found != EnvEffects.end())
	{
		effect = found->second;
	}
	else
	{
		alGenEffects(1, &effect);
		if (CheckALError(__FILE__, __LINE__))
		{
			effect = 0;
		}
		else
		{
			alEffecti(effect, AL_EFFECT_TYPE, AL_EFFECT_EAXREVERB);
			if (alGetError() != AL_NO_ERROR)
			{
				alEffecti(effect, AL_EFFECT_TYPE, AL_EFFECT_REVERB);
				if (alGetError() != AL_NO_ERROR)
				{
					alEffecti(effect, AL_EFFECT_TYPE, AL_EFFECT_NULL);
					if (alGetError() != AL_NO_ERROR)
					{
						alDeleteEffects(1, &effect);
						alGetError();
						effect = 0;
					}
				}
			}
			if (effect != 0)
			{
				EnvEffects[environment->ID] = effect;
				fresh = true;
			}
		}
	}

	if (effect != 0 && (fresh || environment->Modified))
	{
		const ReverbProperties& p = environment->Properties;
		ALint type = AL_EFFECT_NULL;
		alGetEffecti(effect, AL_EFFECT_TYPE, &type);
		const float density = Clamp(p.EnvironmentSize * p.EnvironmentSize * p.EnvironmentSize * 0.0625f, 0.f, 1.f);
		if (type == AL_EFFECT_EAXREVERB)
		{
			alEffectf(effect, AL_EAXREVERB_DENSITY, density);
			alEffectf(effect, AL_EAXREVERB_DIFFUSION, Clamp(p.EnvironmentDiffusion, 0.f, 1.f));
			alEffectf(effect, AL_EAXREVERB_GAIN, std::min(Millibels(p.Room), 1.f));
			alEffectf(effect, AL_EAXREVERB_GAINHF, std::min(Millibels(p.RoomHF), 1.f));
			alEffectf(effect, AL_EAXREVERB_GAINLF, std::min(Millibels(p.RoomLF), 1.f));
			alEffectf(effect, AL_EAXREVERB_DECAY_TIME, Clamp(p.DecayTime, 0.1f, 20.f));
			alEffectf(effect, AL_EAXREVERB_DECAY_HFRATIO, Clamp(p.DecayHFRatio, 0.1f, 2.f));
			alEffectf(effect, AL_EAXREVERB_DECAY_LFRATIO, Clamp(p.DecayLFRatio, 0.1f, 2.f));
			alEffectf(effect, AL_EAXREVERB_REFLECTIONS_GAIN, std::min(Millibels(p.Reflections), 3.16f));
			alEffectf(effect, AL_EAXREVERB_REFLECTIONS_DELAY, Clamp(p.ReflectionsDelay, 0.f, 0.3f));
			alEffectfv(effect, AL_EAXREVERB_REFLECTIONS_PAN, p.ReflectionsPan);
			alEffectf(effect, AL_EAXREVERB_LATE_REVERB_GAIN, std::min(Millibels(p.Reverb), 10.f));
			alEffectf(effect, AL_EAXREVERB_LATE_REVERB_DELAY, Clamp(p.ReverbDelay, 0.f, 0.1f));
			alEffectfv(effect, AL_EAXREVERB_LATE_REVERB_PAN, p.ReverbPan);
			alEffectf(effect, AL_EAXREVERB_ECHO_TIME, Clamp(p.EchoTime, 0.075f, 0.25f));
			alEffectf(effect, AL_EAXREVERB_ECHO_DEPTH, Clamp(p.EchoDepth, 0.f, 1.f));
			alEffectf(effect, AL_EAXREVERB_MODULATION_TIME, Clamp(p.ModulationTime, 0.04f, 4.f));
			alEffectf(effect, AL_EAXREVERB_MODULATION_DEPTH, Clamp(p.ModulationDepth, 0.f, 1.f));
			alEffectf(effect, AL_EAXREVERB_AIR_ABSORPTION_GAINHF, Clamp(Millibels(p.AirAbsorptionHF), 0.892f, 1.f));
			alEffectf(effect, AL_EAXREVERB_HFREFERENCE, Clamp(p.HFReference, 1000.f, 20000.f));
			alEffectf(effect, AL_EAXREVERB_LFREFERENCE, Clamp(p.LFReference, 20.f, 1000.f));
			alEffectf(effect, AL_EAXREVERB_ROOM_ROLLOFF_FACTOR, Clamp(p.RoomRolloffFactor, 0.f, 10.f));
			alEffecti(effect, AL_EAXREVERB_DECAY_HFLIMIT, (p.Flags & REVERB_DecayHFLimit) ? AL_TRUE : AL_FALSE);
		}
		else if (type == AL_EFFECT_REVERB)
		{
			alEffectf(effect, AL_REVERB_DENSITY, density);
			alEffectf(effect, AL_REVERB_DIFFUSION, Clamp(p.EnvironmentDiffusion, 0.f, 1.f));
			alEffectf(effect, AL_REVERB_GAIN, std::min(Millibels(p.Room), 1.f));
			alEffectf(effect, AL_REVERB_GAINHF, std::min(Millibels(p.RoomHF), 1.f));
			alEffectf(effect, AL_REVERB_DECAY_TIME, Clamp(p.DecayTime, 0.1f, 20.f));
			alEffectf(effect, AL_REVERB_DECAY_HFRATIO, Clamp(p.DecayHFRatio, 0.1f, 2.f));
			alEffectf(effect, AL_REVERB_REFLECTIONS_GAIN, std::min(Millibels(p.Reflections), 3.16f));
			alEffectf(effect, AL_REVERB_REFLECTIONS_DELAY, Clamp(p.ReflectionsDelay, 0.f, 0.3f));
			alEffectf(effect, AL_REVERB_LATE_REVERB_GAIN, std::min(Millibels(p.Reverb), 10.f));
			alEffectf(effect, AL_REVERB_LATE_REVERB_DELAY, Clamp(p.ReverbDelay, 0.f, 0.1f));
			alEffectf(effect, AL_REVERB_AIR_ABSORPTION_GAINHF, Clamp(Millibels(p.AirAbsorptionHF), 0.892f, 1.f));
			alEffectf(effect, AL_REVERB_ROOM_ROLLOFF_FACTOR, Clamp(p.RoomRolloffFactor, 0.f, 10.f));
			alEffecti(effect, AL_REVERB_DECAY_HFLIMIT, (p.Flags & REVERB_DecayHFLimit) ? AL_TRUE : AL_FALSE);
		}
		CheckALError(__FILE__, __LINE__);
	}

	alAuxiliaryEffectSloti(EnvSlot, AL_EFFECTSLOT_EFFECT, ALint(effect));
	CheckALError(__FILE__, __LINE__);
}
