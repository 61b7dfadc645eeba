// Channels: the two lists, stopping, relinking and adjusting, eviction and
// restoring, and the update.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/audio/sound/sound_engine.h"

FSoundChan* SoundEngine::GetChannel(void* voice)
{
	FSoundChan* chan = SpareChannels;
	if (chan != nullptr)
		UnlinkChannel(chan);
	else
	{
		chan = new FSoundChan;
		memset(static_cast<void*>(chan), 0, sizeof(*chan));
	}
	LinkChannel(chan, &ActiveChannels);
	chan->VoiceHandle = voice;
	return chan;
}

void SoundEngine::ReturnChannel(FSoundChan* channel)
{
	UnlinkChannel(channel);
	memset(static_cast<void*>(channel), 0, sizeof(*channel));
	LinkChannel(channel, &SpareChannels);
}

void SoundEngine::LinkChannel(FSoundChan* channel, FSoundChan** head)
{
	channel->NextChannel = *head;
	if (*head != nullptr) (*head)->PrevLink = &channel->NextChannel;
	*head = channel;
	channel->PrevLink = head;
}

void SoundEngine::UnlinkChannel(FSoundChan* channel)
{
	*channel->PrevLink = channel->NextChannel;
	if (channel->NextChannel != nullptr) channel->NextChannel->PrevLink = channel->PrevLink;
	channel->NextChannel = nullptr;
	channel->PrevLink = nullptr;
}

void SoundEngine::StopChannel(FSoundChan* channel)
{
	if (channel->VoiceHandle != nullptr)
	{
		if (!(channel->ChanFlags & ChanEvicted)) channel->ChanFlags |= ChanForgettable;
		if (soundRenderer != nullptr) soundRenderer->StopChannel(channel);
	}
	else
	{
		ReturnChannel(channel);
	}
}

void SoundEngine::ChannelEnded(FISoundChannel* ichannel)
{
	auto* channel = static_cast<FSoundChan*>(ichannel);
	bool evicted = false;
	if (!(channel->ChanFlags & ChanForgettable))
	{
		if (channel->ChanFlags & (ChanLoop | ChanEvicted))
			evicted = true;
		else if (soundRenderer != nullptr)
		{
			const sfxinfo_t* sfx = GetSfx(channel->SoundID);
			const unsigned position = soundRenderer->GetPosition(channel);
			const unsigned length = sfx != nullptr ? soundRenderer->GetSampleLength(sfx->SampleHandle) : 0;
			evicted = position == 0 ? (channel->ChanFlags & ChanJustStarted) != 0 : position < length;
		}
	}
	if (evicted)
	{
		channel->ChanFlags |= ChanEvicted;
		channel->VoiceHandle = nullptr;
	}
	else
	{
		channel->ChanFlags &= ~ChanEvicted;
	}
}

void SoundEngine::SoundDone(FISoundChannel* channel)
{
	ReturnChannel(static_cast<FSoundChan*>(channel));
}

void SoundEngine::ChannelVirtualChanged(FISoundChannel* channel, bool isVirtual)
{
	if (isVirtual)
		channel->ChanFlags |= ChanVirtual;
	else
		channel->ChanFlags &= ~ChanVirtual;
}

// Every walk that may stop channels takes the next one first: stopping can
// return the current record to the free list.
void SoundEngine::StopSound(int channel, FSoundID soundId)
{
	for (FSoundChan* chan = ActiveChannels; chan != nullptr;)
	{
		FSoundChan* next = chan->NextChannel;
		if (chan->SourceType == SourceNone && (soundId.index() == -1 || chan->OrgID == soundId) &&
			(channel == 0 || chan->EntChannel == channel))
		{
			StopChannel(chan);
		}
		chan = next;
	}
}

void SoundEngine::StopSound(int type, const void* source, int channel, FSoundID soundId)
{
	for (FSoundChan* chan = ActiveChannels; chan != nullptr;)
	{
		FSoundChan* next = chan->NextChannel;
		if (chan->SourceType == type && chan->Source == source &&
			(soundId.index() == -1 ? channel < 0 || chan->EntChannel == channel : chan->OrgID == soundId))
		{
			StopChannel(chan);
		}
		chan = next;
	}
}

void SoundEngine::StopActorSounds(int type, const void* source, int lowestChannel, int highestChannel)
{
	if (lowestChannel > highestChannel) std::swap(lowestChannel, highestChannel);
	const bool all = lowestChannel == 0 && highestChannel == 0;
	for (FSoundChan* chan = ActiveChannels; chan != nullptr;)
	{
		FSoundChan* next = chan->NextChannel;
		if (chan->SourceType == type && chan->Source == source &&
			(all || (chan->EntChannel >= lowestChannel && chan->EntChannel <= highestChannel)))
		{
			StopChannel(chan);
		}
		chan = next;
	}
}

void SoundEngine::StopSoundID(FSoundID soundId)
{
	for (FSoundChan* chan = ActiveChannels; chan != nullptr;)
	{
		FSoundChan* next = chan->NextChannel;
		if (chan->OrgID == soundId) StopChannel(chan);
		chan = next;
	}
}

void SoundEngine::RelinkSound(int type, const void* from, const void* to, const TVector3<float>* point)
{
	if (from == nullptr) return;
	for (FSoundChan* chan = ActiveChannels; chan != nullptr;)
	{
		FSoundChan* next = chan->NextChannel;
		if (chan->SourceType == type && chan->Source == from)
		{
			if (to != nullptr)
				chan->Source = to;
			else if ((chan->ChanFlags & ChanLoop) || point == nullptr)
				StopChannel(chan);
			else
			{
				chan->SourceType = SourceUnattached;
				chan->Source = nullptr;
				chan->Point[0] = point->X;
				chan->Point[1] = point->Y;
				chan->Point[2] = point->Z;
			}
		}
		chan = next;
	}
}

void SoundEngine::ChangeSoundVolume(int type, const void* source, int channel, double volume)
{
	volume = std::clamp(volume, 0.0, 1.0);
	for (FSoundChan* chan = ActiveChannels; chan != nullptr; chan = chan->NextChannel)
	{
		if (chan->SourceType == type && chan->Source == source && (channel == -1 || chan->EntChannel == channel))
		{
			SetVolume(chan, float(volume));
		}
	}
}

void SoundEngine::SetVolume(FSoundChan* channel, float volume)
{
	volume = std::clamp(volume, 0.f, 1.f);
	if (soundRenderer != nullptr) soundRenderer->ChannelVolume(channel, volume);
	channel->Volume = volume;
}

void SoundEngine::ChangeSoundPitch(int type, const void* source, int channel, double pitch, FSoundID soundId)
{
	for (FSoundChan* chan = ActiveChannels; chan != nullptr; chan = chan->NextChannel)
	{
		if (chan->SourceType == type && chan->Source == source &&
			(soundId.index() == -1 ? chan->EntChannel == channel : chan->OrgID == soundId))
		{
			SetPitch(chan, float(pitch));
		}
	}
}

void SoundEngine::SetPitch(FSoundChan* channel, float pitch)
{
	if (soundRenderer != nullptr) soundRenderer->ChannelPitch(channel, std::max(0.0001f, pitch));
	channel->Pitch = pitch;
}

int SoundEngine::GetSoundPlayingInfo(int type, const void* source, FSoundID soundId, int channel)
{
	int count = 0;
	for (FSoundChan* chan = ActiveChannels; chan != nullptr; chan = chan->NextChannel)
	{
		if (channel != -1 && chan->EntChannel != channel) continue;
		if (type != -1 && (chan->SourceType != type || chan->Source != source)) continue;
		if (soundId.index() > 0 && chan->OrgID != soundId) continue;
		count++;
	}
	return count;
}

bool SoundEngine::IsSourcePlayingSomething(int type, const void* source, int channel, FSoundID soundId)
{
	for (FSoundChan* chan = ActiveChannels; chan != nullptr; chan = chan->NextChannel)
	{
		if (chan->SourceType != type || (type >= SourceActor && chan->Source != source)) continue;
		if ((channel == 0 || chan->EntChannel == channel) && (soundId.index() == -1 || chan->OrgID == soundId))
		{
			return true;
		}
	}
	return false;
}

bool SoundEngine::CheckSingular(FSoundID soundId)
{
	for (FSoundChan* chan = ActiveChannels; chan != nullptr; chan = chan->NextChannel)
	{
		if (chan->OrgID == soundId) return true;
	}
	return false;
}

bool SoundEngine::IsChannelUsed(int type, const void* source, int channel, int* seen)
{
	if (*seen & (1 << (channel & 31))) return true;
	for (FSoundChan* chan = ActiveChannels; chan != nullptr; chan = chan->NextChannel)
	{
		if (chan->SourceType != type || chan->Source != source) continue;
		*seen |= 1 << (chan->EntChannel & 31);
		if (chan->EntChannel == channel) return true;
	}
	return false;
}

TArray<FSoundChan*> SoundEngine::AllActiveChannels()
{
	TArray<FSoundChan*> channels;
	for (FSoundChan* chan = ActiveChannels; chan != nullptr; chan = chan->NextChannel)
	{
		if (!(chan->ChanFlags & (ChanTransient | ChanUI | ChanForgettable))) channels.Push(chan);
	}
	return channels;
}

FString SoundEngine::ListSoundChannels()
{
	FString text;
	int count = 0;
	for (FSoundChan* chan = ActiveChannels; chan != nullptr; chan = chan->NextChannel)
	{
		if (chan->ChanFlags & ChanEvicted) continue;
		TVector3<float> position, velocity;
		CalcPosVel(chan, &position, &velocity);
		text.AppendFormat("%s at (%1.5f, %1.5f, %1.5f)\n", GetSoundName(chan->SoundID).GetChars(), position.X,
			position.Y, position.Z);
		count++;
	}
	text.AppendFormat("%d sounds playing\n", count);
	return text;
}

void SoundEngine::CalcPosVel(FSoundChan* channel, TVector3<float>* position, TVector3<float>* velocity)
{
	CalcPosVel(channel->SourceType, channel->Source, channel->Point, channel->EntChannel, channel->ChanFlags,
		channel->OrgID, position, velocity, channel);
}

bool SoundEngine::ValidatePosVel(FSoundChan* channel, const TVector3<float>& position, const TVector3<float>& velocity)
{
	return ValidatePosVel(channel->SourceType, channel->Source, position, velocity);
}

void SoundEngine::StopAllChannels()
{
	for (FSoundChan* chan = ActiveChannels; chan != nullptr;)
	{
		FSoundChan* next = chan->NextChannel;
		StopChannel(chan);
		chan = next;
	}
	if (soundRenderer != nullptr) soundRenderer->UpdateSounds();
}

void SoundEngine::EvictAllChannels()
{
	for (FSoundChan* chan = ActiveChannels; chan != nullptr;)
	{
		FSoundChan* next = chan->NextChannel;
		if (!(chan->ChanFlags & ChanEvicted))
		{
			chan->ChanFlags |= ChanEvicted;
			if (chan->VoiceHandle != nullptr)
			{
				if (!(chan->ChanFlags & ChanAbsTime) && soundRenderer != nullptr)
				{
					chan->StartTime = soundRenderer->GetPosition(chan);
				}
				chan->ChanFlags |= ChanAbsTime;
				StopChannel(chan);
			}
		}
		chan = next;
	}
}

void SoundEngine::RestartChannel(FSoundChan* chan)
{
	if (soundRenderer == nullptr) return;
	sfxinfo_t* sfx = GetSfx(chan->SoundID);
	if (sfx == nullptr) return;
	if (sfx->Singular && CheckSingular(chan->SoundID)) return;
	sfx = LoadSound(sfx);
	if (sfx->LumpNum == -1) return;
	const EChanFlags oldFlags = chan->ChanFlags;
	const int startFlags = StartFlagsOf(chan->ChanFlags & (ChanLoop | ChanNoPause | ChanUI | ChanArea | ChanAbsTime),
		true) & ~SNDF_NOREVERB;
	FISoundChannel* voice;
	if (!(chan->ChanFlags & ChanIs3D))
	{
		chan->ChanFlags &= ~(ChanIs3D | ChanEvicted | ChanAbsTime);
		voice = soundRenderer->StartSound(sfx->SampleHandle, chan->Volume, chan->Pitch, startFlags, chan, 0.f);
	}
	else
	{
		TVector3<float> position, velocity;
		CalcPosVel(chan, &position, &velocity);
		if (!ValidatePosVel(chan, position, velocity)) return;
		if (chan->NearLimit > 0 && CheckSoundLimit(sfx, position, chan->NearLimit, chan->LimitRange, 0, nullptr, 0,
									   chan->DistanceScale))
		{
			return;
		}
		chan->ChanFlags &= ~(ChanEvicted | ChanAbsTime);
		voice = soundRenderer->StartSound3D(sfx->SampleHandle, &ListenerRecord, chan->Volume, &chan->Rolloff,
			chan->DistanceScale, chan->Pitch, chan->Priority, position, velocity, chan->EntChannel, startFlags, chan);
	}
	if (voice == nullptr) chan->ChanFlags = oldFlags;
}

void SoundEngine::RestoreEvictedChannels()
{
	if (ActiveChannels != nullptr) RestoreEvictedChannel(ActiveChannels);
}

void SoundEngine::RestoreEvictedChannel(FSoundChan* chan)
{
	// The oldest channel first: the list holds the newest at its head.
	if (chan->NextChannel != nullptr) RestoreEvictedChannel(chan->NextChannel);
	if (chan->ChanFlags & ChanEvicted)
	{
		RestartChannel(chan);
		if (!(chan->ChanFlags & ChanLoop))
		{
			if (chan->ChanFlags & ChanEvicted)
				StopChannel(chan);
			else if (!(chan->ChanFlags & ChanJustStarted))
				chan->ChanFlags |= ChanForgettable;
		}
	}
	else if (chan->VoiceHandle == nullptr && (chan->ChanFlags & (ChanForgettable | ChanLoop)) == ChanForgettable)
	{
		ReturnChannel(chan);
	}
}

void SoundEngine::UpdateSounds(int time)
{
	for (FSoundChan* chan = ActiveChannels; chan != nullptr; chan = chan->NextChannel)
	{
		if ((chan->ChanFlags & (ChanIs3D | ChanEvicted)) == ChanIs3D && soundRenderer != nullptr)
		{
			TVector3<float> position, velocity;
			CalcPosVel(chan, &position, &velocity);
			if (ValidatePosVel(chan, position, velocity))
			{
				soundRenderer->UpdateSoundParams3D(&ListenerRecord, chan, (chan->ChanFlags & ChanArea) != 0, position,
					velocity);
			}
		}
		chan->ChanFlags &= ~ChanJustStarted;
	}
	if (soundRenderer != nullptr)
	{
		soundRenderer->UpdateListener(&ListenerRecord);
		soundRenderer->UpdateSounds();
	}
	if (time >= RestoreTime)
	{
		RestoreTime = 0;
		RestoreEvictedChannels();
	}
}

void SoundEngine::Reset()
{
	EvictAllChannels();
	I_CloseSound();
	I_InitSound();
	RestoreEvictedChannels();
}

void SoundEngine::Init(const TArray<uint8_t>& curve)
{
	StopAllChannels();
	// Channels whose voices the output still holds go back when it lets them
	// go; the rest are free already.
	for (FSoundChan* chan = ActiveChannels; chan != nullptr;)
	{
		FSoundChan* next = chan->NextChannel;
		ReturnChannel(chan);
		chan = next;
	}
	RolloffCurve = curve;
}
