// Starting sounds: the order of checks, the near limit, the pitch and the
// volume by distance.

#include <algorithm>
#include <cmath>

#include "common/audio/sound/sound_engine.h"
#include "console/cvars.h"
#include "utility/random.h"

CVAR(Bool, snd_pitched, false, Archived)

namespace
{
// Client-side: pitch variation must not touch the play simulation's draws.
FRandom pr_soundpitch("SoundPitch", true);
}

bool SoundEngine::ValidatePosVel(int, const void*, const TVector3<float>&, const TVector3<float>&)
{
	return true;
}

float SoundEngine::ChoosePitch(const sfxinfo_t* sfx, float fixedPitch, float fixedPitchMax)
{
	if (fixedPitch > 0)
	{
		if (fixedPitchMax > 0 && fixedPitchMax != fixedPitch)
		{
			const double u = pr_soundpitch.GenRand32() * (1.0 / 4294967295.0);
			return float(fixedPitch + (fixedPitchMax - fixedPitch) * u);
		}
		return fixedPitch;
	}
	const int mask = sfx->PitchMask;
	if (mask != 0 && snd_pitched)
	{
		const int first = int(pr_soundpitch.GenRand32() & 255);
		const int second = int(pr_soundpitch.GenRand32() & 255);
		return float(128 + (second & mask) - (first & mask)) / 128.f;
	}
	return 1.f;
}

int SoundEngine::StartFlagsOf(EChanFlags flags, bool restart) const
{
	int startFlags = 0;
	if (flags & ChanLoop) startFlags |= SNDF_LOOP;
	if (flags & (ChanUI | ChanNoPause)) startFlags |= SNDF_NOPAUSE;
	if (flags & ChanArea) startFlags |= SNDF_AREA;
	if (restart && (flags & ChanAbsTime)) startFlags |= SNDF_ABSTIME;
	if (!restart && (flags & ChanUI)) startFlags |= SNDF_NOREVERB;
	return startFlags;
}

void (*SoundStartedHook)(FSoundID requested, int sourceType) = nullptr;

FSoundChan* SoundEngine::StartSound(int type, const void* source, const TVector3<float>* point, int channel,
	EChanFlags flags, FSoundID soundId, float volume, float attenuation, FRolloffInfo* forcedRolloff, float pitch,
	float startTime)
{
	if (!isValidSoundId(soundId) || volume <= 0 || !SoundEnabled()) return nullptr;
	if (type == SourceUnattached && point == nullptr) type = SourceNone;

	TVector3<float> position, velocity;
	const float pointValues[3] = { point ? point->X : 0.f, point ? point->Y : 0.f, point ? point->Z : 0.f };
	CalcPosVel(type, source, pointValues, channel, flags, soundId, &position, &velocity, nullptr);
	if (!ValidatePosVel(type, source, position, velocity)) return nullptr;

	const FSoundID orgId = soundId;
	sfxinfo_t* sfx = &SoundTable[unsigned(soundId.index())];
	volume = std::min(volume * sfx->Volume, 1.f);
	if (volume <= 0) return nullptr;
	int nearLimit = sfx->NearLimit;
	float limitRange = sfx->LimitRange;
	float fixedPitch = sfx->FixedPitch;
	float fixedPitchMax = sfx->FixedPitchMax;
	FRolloffInfo rolloff = sfx->Rolloff;

	while (sfx->LinkId != -1)
	{
		const FSoundID next = ResolveSound(source, type, soundId, attenuation);
		if (!isValidSoundId(next)) return nullptr;
		sfxinfo_t* newSfx = &SoundTable[unsigned(next.index())];
		if (newSfx == sfx) return nullptr;
		if (nearLimit < 0)
		{
			nearLimit = newSfx->NearLimit;
			limitRange = newSfx->LimitRange;
			fixedPitch = newSfx->FixedPitch;
			fixedPitchMax = newSfx->FixedPitchMax;
		}
		if (rolloff.RolloffMin == 0) rolloff = newSfx->Rolloff;
		sfx = newSfx;
		soundId = next;
	}

	attenuation *= sfx->Attenuation;
	if (forcedRolloff != nullptr && forcedRolloff->RolloffMin != 0) rolloff = *forcedRolloff;
	if (rolloff.RolloffMin == 0) rolloff = GlobalRolloff;

	if ((sfx->Singular || (flags & ChanSingular)) && CheckSingular(soundId)) flags |= ChanEvicted;

	const bool isListener = source != nullptr && source == ListenerRecord.ListenerObject;
	if (type == SourceNone || isListener) nearLimit = 0;
	if (nearLimit > 0 &&
		CheckSoundLimit(sfx, position, nearLimit, limitRange, type, source, channel, attenuation))
	{
		flags |= ChanEvicted;
	}
	if ((flags & ChanEvicted) && !(flags & ChanLoop)) return nullptr;

	sfx = LoadSound(sfx);
	if (sfx->LumpNum == -1) return nullptr;

	const int8_t priority = type == SourceNone || isListener ? 80 : 0;
	if (channel == 0 && source != nullptr) flags |= ChanOverlap;

	if (type != SourceNone && !(flags & ChanOverlap))
	{
		int seen = 0;
		if ((source == nullptr && channel != 0) || (source != nullptr && IsChannelUsed(type, source, channel, &seen)))
		{
			for (FSoundChan* other = ActiveChannels; other != nullptr;)
			{
				FSoundChan* next = other->NextChannel;
				if (other->SourceType == type && other->EntChannel == channel)
				{
					const bool same = type == SourceUnattached
						? point != nullptr && other->Point[0] == point->X && other->Point[1] == point->Y &&
							other->Point[2] == point->Z
						: other->Source == source;
					if (same) StopChannel(other);
				}
				other = next;
			}
		}
	}

	if (!(flags & (ChanForce | ChanLoop | ChanNoPause | ChanUI)) && EffectsPaused) return nullptr;

	if (pitch <= 0) pitch = ChoosePitch(sfx, fixedPitch, fixedPitchMax);

	FISoundChannel* started = nullptr;
	if (!(flags & ChanEvicted) && SoundStartedHook != nullptr)
	{
		SoundStartedHook(orgId, type);
	}
	if (!(flags & ChanEvicted) && soundRenderer != nullptr)
	{
		const int startFlags = StartFlagsOf(flags, false);
		const float length = float(soundRenderer->GetMSLength(sfx->SampleHandle)) / 1000.f;
		if (flags & ChanLoop)
			startTime = length > 0 ? std::fmod(startTime, length) : 0.f;
		else
			startTime = std::clamp(startTime, 0.f, length);
		if (type == SourceNone || attenuation <= 0)
		{
			started = soundRenderer->StartSound(sfx->SampleHandle, volume, pitch, startFlags, nullptr, startTime);
		}
		else
		{
			started = soundRenderer->StartSound3D(sfx->SampleHandle, &ListenerRecord, volume, &rolloff, attenuation,
				pitch, priority, position, velocity, channel, startFlags, nullptr, startTime);
		}
	}
	FSoundChan* chan = static_cast<FSoundChan*>(started);
	if (chan == nullptr && (flags & ChanLoop))
	{
		chan = GetChannel(nullptr);
		if (soundRenderer != nullptr) soundRenderer->MarkStartTime(chan, 0.f);
		flags |= ChanEvicted;
	}
	if (chan == nullptr) return nullptr;
	chan->SoundID = soundId;
	chan->OrgID = orgId;
	chan->Volume = volume;
	chan->ChanFlags |= flags | ChanJustStarted | (type == SourceNone || attenuation <= 0 ? ChanListenerZ : ChanIs3D);
	chan->NearLimit = int16_t(nearLimit);
	chan->LimitRange = limitRange;
	chan->Pitch = pitch;
	chan->Priority = priority;
	chan->DistanceScale = attenuation;
	chan->SourceType = uint8_t(type);
	chan->EntChannel = channel;
	chan->CallerData = 0;
	if (type == SourceUnattached)
	{
		chan->Point[0] = point->X;
		chan->Point[1] = point->Y;
		chan->Point[2] = point->Z;
	}
	else if (type != SourceNone)
	{
		chan->Source = source;
	}
	return chan;
}

bool SoundEngine::CheckSoundLimit(sfxinfo_t* sfx, const TVector3<float>& position, int nearLimit, float limitRange,
	int sourceType, const void* source, int channel, float attenuation)
{
	int count = 0;
	for (FSoundChan* chan = ActiveChannels; chan != nullptr && count < nearLimit; chan = chan->NextChannel)
	{
		if (chan->ChanFlags & (ChanEvicted | ChanForgettable)) continue;
		if (GetSfx(chan->SoundID) != sfx) continue;
		if (source != nullptr && chan->EntChannel == channel && chan->SourceType == sourceType &&
			chan->Source == source)
		{
			return false;
		}
		TVector3<float> chanPosition, chanVelocity;
		CalcPosVel(chan, &chanPosition, &chanVelocity);
		const float distanceScale = std::min(chan->DistanceScale, attenuation);
		if (distanceScale <= 0 || (chanPosition - position).LengthSquared() <= limitRange / distanceScale) count++;
	}
	return count >= nearLimit;
}

float SoundEngine::GetRolloff(const FRolloffInfo* rolloff, float distance)
{
	if (rolloff == nullptr) return 0;
	if (distance <= rolloff->RolloffMin) return 1;
	if (rolloff->RolloffType == RolloffLog)
	{
		return rolloff->RolloffMin / (rolloff->RolloffMin + rolloff->RolloffMax * (distance - rolloff->RolloffMin));
	}
	if (distance >= rolloff->RolloffMax) return 0;
	const float volume = (rolloff->RolloffMax - distance) / (rolloff->RolloffMax - rolloff->RolloffMin);
	if (rolloff->RolloffType == RolloffLinear) return volume;
	if (rolloff->RolloffType == RolloffCustom && RolloffCurve.Size() > 0)
	{
		const unsigned index = std::min(unsigned(float(RolloffCurve.Size()) * (1 - volume)), RolloffCurve.Size() - 1);
		// The curve's levels run to 127, full volume; a SNDCURVE byte above
		// that is no louder.
		return std::min<int>(RolloffCurve[index], 127) / 127.f;
	}
	return (std::pow(10.f, volume) - 1.f) / 9.f;
}
