// The OpenAL output's sounds and voices: loading samples into buffers,
// starting them on sources in 2D and 3D, and everything done to a playing
// channel.

#include <chrono>
#include <cfloat>
#include <cmath>
#include <vector>

#include <tonary.h>

#include "common/audio/sound/openal_errors.h"
#include "common/audio/sound/openal_sound_renderer.h"
#include "common/audio/sound/sample_names.h"
#include "common/audio/sound/sound_engine.h"
#include "utility/printf.h"

namespace
{

// Closer than this a source sits on the listener's head.
constexpr float MinDistanceSqr = 0.0004f * 0.0004f;

void* VoiceOf(ALuint source)
{
	return reinterpret_cast<void*>(uintptr_t(source));
}

ALuint BufferOf(SoundHandle sfx)
{
	return ALuint(reinterpret_cast<uintptr_t>(sfx.data));
}

int64_t NowNanoseconds()
{
	return std::chrono::duration_cast<std::chrono::nanoseconds>(
		std::chrono::steady_clock::now().time_since_epoch())
		.count();
}

void RemoveSource(TArray<ALuint>& list, ALuint source)
{
	const unsigned index = list.Find(source);
	if (index < list.Size()) list.Delete(index);
}

ALenum FormatOf(int channels, int bits)
{
	if (channels == 1 && bits == 8) return AL_FORMAT_MONO8;
	if (channels == 2 && bits == 8) return AL_FORMAT_STEREO8;
	if (channels == 1 && bits == 16) return AL_FORMAT_MONO16;
	if (channels == 2 && bits == 16) return AL_FORMAT_STEREO16;
	return AL_NONE;
}

bool loopPointsWarned = false;

// The seconds into a sound a start begins at; looping sounds wrap.
float StartOffset(float startTime, float length, bool looping)
{
	if (looping) return length > 0 ? fmodf(startTime, length) : 0.f;
	return startTime < 0 ? 0.f : startTime > length ? length : startTime;
}

}

SoundHandle OpenALSoundRenderer::LoadSoundRaw(uint8_t* data, int length, int frequency, int channels, int bits,
	int loopStart, int loopEnd)
{
	if (length <= 0 || data == nullptr) return {};
	std::vector<uint8_t> flipped;
	if (bits == -8)
	{
		flipped.assign(data, data + length);
		for (uint8_t& byte : flipped) byte ^= 0x80;
		data = flipped.data();
		bits = 8;
	}
	const ALenum format = FormatOf(channels, bits);
	if (format == AL_NONE || frequency < 1)
	{
		Printf("Unhandled format: %d bit, %d channel, %d hz\n", bits, channels, frequency);
		return {};
	}
	const int frameSize = channels * bits / 8;
	length -= length % frameSize;
	if (length <= 0) return {};

	ALuint buffer = 0;
	alGenBuffers(1, &buffer);
	alBufferData(buffer, format, data, length, frequency);
	if (CheckALError(__FILE__, __LINE__))
	{
		Printf("Failed to buffer data: %s\n", alGetString(AL_INVALID_OPERATION));
		alDeleteBuffers(1, &buffer);
		alGetError();
		return {};
	}
	if (loopStart > 0 || loopEnd > 0)
	{
		if (LoopPointsExt)
		{
			const int frames = length / frameSize;
			const int start = loopStart > 0 ? loopStart : 0;
			const int end = loopEnd >= start ? loopEnd : frames;
			DPrintf(3, "Setting loop points %d -> %d\n", start, end);
			const ALint points[2] = { start, end };
			alBufferiv(buffer, AL_LOOP_POINTS_SOFT, points);
			alGetError();
		}
		else if (!loopPointsWarned)
		{
			Printf("Loop points not supported!\n");
			loopPointsWarned = true;
		}
	}
	return SoundHandle { VoiceOf(buffer) };
}

SoundHandle OpenALSoundRenderer::LoadSound(uint8_t* data, int length, int loopStart, int loopEnd)
{
	uint32_t start = 0, end = TONARY_LOOP_NONE;
	bool startInSamples = true, endInSamples = true;
	if (loopStart < 0)
	{
		int startFlag = 1, endFlag = 1;
		uint32_t tagStart = 0, tagEnd = 0;
		if (FindLoopTags(data, size_t(length), &tagStart, &startFlag, &tagEnd, &endFlag) != 0)
		{
			start = tagStart;
			end = tagEnd;
			startInSamples = startFlag != 0;
			endInSamples = endFlag != 0;
		}
	}
	else
	{
		start = uint32_t(loopStart);
		if (loopEnd >= 0) end = uint32_t(loopEnd);
	}

	SoundDecoder* decoder = CreateDecoder(data, size_t(length), 1);
	if (decoder == nullptr) return {};
	int rate = 0;
	ChannelConfig_ config;
	SampleType_ type;
	SoundDecoder_GetInfo(decoder, &rate, &config, &type);
	const int channels = config == ChannelConfig_Mono ? 1 : config == ChannelConfig_Stereo ? 2 : 0;
	const int bits = type == SampleType_UInt8 ? 8 : type == SampleType_Int16 ? 16 : 0;
	const ALenum format = FormatOf(channels, bits);
	if (format == AL_NONE)
	{
		SoundDecoder_Close(decoder);
		Printf("Unsupported audio format: %s, %s\n", GetChannelConfigName(config), GetSampleTypeName(type));
		return {};
	}

	std::vector<uint8_t> samples(32768);
	size_t held = 0;
	for (;;)
	{
		const size_t got = SoundDecoder_Read(decoder, samples.data() + held, samples.size() - held);
		if (got == 0) break;
		held += got;
		if (samples.size() - held == 0 || samples.size() < held * 2) samples.resize(held * 2);
	}
	SoundDecoder_Close(decoder);
	const int frameSize = channels * bits / 8;
	held -= held % size_t(frameSize);
	if (held == 0) return {};

	ALuint buffer = 0;
	alGenBuffers(1, &buffer);
	alBufferData(buffer, format, samples.data(), ALsizei(held), rate);
	if (CheckALError(__FILE__, __LINE__))
	{
		Printf("Failed to buffer data: %s\n", alGetString(AL_INVALID_OPERATION));
		alDeleteBuffers(1, &buffer);
		alGetError();
		return {};
	}

	const uint64_t frames = held / size_t(frameSize);
	uint64_t loopFrom = startInSamples ? start : uint64_t(rate) * start / 1000;
	uint64_t loopTo = end == TONARY_LOOP_NONE ? frames : endInSamples ? end : uint64_t(rate) * end / 1000;
	if (loopFrom > frames) loopFrom = 0;
	if (loopTo > frames) loopTo = frames;
	if ((loopFrom != 0 || loopTo != 0) && loopFrom < loopTo && LoopPointsExt)
	{
		DPrintf(3, "Setting loop points %d -> %d\n", int(loopFrom), int(loopTo));
		const ALint points[2] = { ALint(loopFrom), ALint(loopTo) };
		alBufferiv(buffer, AL_LOOP_POINTS_SOFT, points);
		alGetError();
	}
	return SoundHandle { VoiceOf(buffer) };
}

void OpenALSoundRenderer::UnloadSound(SoundHandle sfx)
{
	if (!sfx.isValid()) return;
	const ALuint buffer = BufferOf(sfx);
	if (GlobalSoundEngine != nullptr)
	{
		for (FSoundChan* channel = GlobalSoundEngine->GetChannels(); channel != nullptr;)
		{
			FSoundChan* next = channel->NextChannel;
			if (channel->VoiceHandle != nullptr)
			{
				ALint playing = 0;
				alGetSourcei(SourceOf(channel), AL_BUFFER, &playing);
				if (ALuint(playing) == buffer) StopChannel(channel);
			}
			channel = next;
		}
	}
	alDeleteBuffers(1, &buffer);
	CheckALError(__FILE__, __LINE__);
}

unsigned int OpenALSoundRenderer::GetSampleLength(SoundHandle sfx)
{
	if (!sfx.isValid()) return 0;
	const ALuint buffer = BufferOf(sfx);
	ALint bits = 0, channels = 0, size = 0;
	alGetBufferi(buffer, AL_BITS, &bits);
	alGetBufferi(buffer, AL_CHANNELS, &channels);
	alGetBufferi(buffer, AL_SIZE, &size);
	if (alGetError() != AL_NO_ERROR || bits <= 0 || channels <= 0) return 0;
	return unsigned(size / (bits * channels / 8));
}

unsigned int OpenALSoundRenderer::GetMSLength(SoundHandle sfx)
{
	if (!sfx.isValid() || !alIsBuffer(BufferOf(sfx))) return 0;
	ALint frequency = 0;
	alGetBufferi(BufferOf(sfx), AL_FREQUENCY, &frequency);
	if (frequency <= 0) return 0;
	return unsigned(uint64_t(GetSampleLength(sfx)) * 1000 / unsigned(frequency));
}

FSoundChan* OpenALSoundRenderer::FindLowestChannel()
{
	if (GlobalSoundEngine == nullptr) return nullptr;
	FSoundChan* lowest = nullptr;
	for (FSoundChan* channel = GlobalSoundEngine->GetChannels(); channel != nullptr; channel = channel->NextChannel)
	{
		if (channel->VoiceHandle == nullptr) continue;
		if (lowest == nullptr || channel->Priority < lowest->Priority ||
			(channel->Priority == lowest->Priority && channel->DistanceSqr > lowest->DistanceSqr))
		{
			lowest = channel;
		}
	}
	return lowest;
}

ALuint OpenALSoundRenderer::TakeSource()
{
	if (FreeSources.Size() == 0)
	{
		FSoundChan* lowest = FindLowestChannel();
		if (lowest != nullptr) StopChannel(lowest);
	}
	if (FreeSources.Size() == 0) return 0;
	ALuint source = 0;
	FreeSources.Pop(source);
	return source;
}

void OpenALSoundRenderer::ReturnSource(ALuint source)
{
	FreeSources.Push(source);
}

bool OpenALSoundRenderer::StealForPriority(int priority, float distanceSqr)
{
	if (FreeSources.Size() > 0) return true;
	FSoundChan* lowest = FindLowestChannel();
	if (lowest == nullptr) return false;
	if (lowest->Priority < priority || (lowest->Priority == priority && lowest->DistanceSqr > distanceSqr))
	{
		StopChannel(lowest);
	}
	return FreeSources.Size() > 0;
}

void OpenALSoundRenderer::RouteThroughEnvironment(ALuint source, bool noReverb)
{
	if (EnvSlot == 0) return;
	if (noReverb)
	{
		alSourcei(source, AL_DIRECT_FILTER, AL_FILTER_NULL);
		alSource3i(source, AL_AUXILIARY_SEND_FILTER, 0, 0, AL_FILTER_NULL);
	}
	else
	{
		alSourcei(source, AL_DIRECT_FILTER, ALint(EnvFilters[0]));
		alSource3i(source, AL_AUXILIARY_SEND_FILTER, ALint(EnvSlot), 0, ALint(EnvFilters[1]));
	}
	alSourcef(source, AL_ROOM_ROLLOFF_FACTOR, 0.f);
}

FISoundChannel* OpenALSoundRenderer::FinishStart(ALuint source, int startFlags, FISoundChannel* reuse,
	float startTime, SoundHandle sfx, bool looping)
{
	if (reuse == nullptr || reuse->StartTime == 0)
	{
		const float length = float(GetMSLength(sfx)) / 1000.f;
		alSourcef(source, AL_SEC_OFFSET, StartOffset(startTime, length, looping));
	}
	else if (startFlags & SNDF_ABSTIME)
	{
		alSourcei(source, AL_SAMPLE_OFFSET, ALint(reuse->StartTime));
	}
	else
	{
		const float seconds = float(double(NowNanoseconds() - reuse->StartTime) / 1e9);
		if (seconds > 0) alSourcef(source, AL_SEC_OFFSET, seconds);
	}
	// A bad offset must not keep the sound from playing.
	alGetError();

	alSourcei(source, AL_BUFFER, ALint(BufferOf(sfx)));
	if ((startFlags & SNDF_NOPAUSE) || SfxPausedMask == 0) alSourcePlay(source);
	if (CheckALError(__FILE__, __LINE__))
	{
		alSourcei(source, AL_BUFFER, 0);
		alGetError();
		return nullptr;
	}
	if (!(startFlags & SNDF_NOREVERB)) ReverbSources.Push(source);
	if (!(startFlags & SNDF_NOPAUSE)) PausableSources.Push(source);
	EffectSources.Push(source);
	RemoveSource(FreeSources, source);

	FISoundChannel* channel = reuse;
	if (channel != nullptr)
		channel->VoiceHandle = VoiceOf(source);
	else
		channel = GlobalSoundEngine->GetChannel(VoiceOf(source));
	return channel;
}

FISoundChannel* OpenALSoundRenderer::StartSound(SoundHandle sfx, float volume, float pitch, int startFlags,
	FISoundChannel* reuse, float startTime)
{
	if (!sfx.isValid()) return nullptr;
	const ALuint source = TakeSource();
	if (source == 0) return nullptr;
	// Held back until the start succeeds: a failed start leaves it free.
	FreeSources.Push(source);

	const bool looping = (startFlags & SNDF_LOOP) != 0;
	alSource3f(source, AL_POSITION, 0, 0, 0);
	alSource3f(source, AL_VELOCITY, 0, 0, 0);
	alSource3f(source, AL_DIRECTION, 0, 0, 0);
	alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
	alSourcei(source, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
	alSourcef(source, AL_REFERENCE_DISTANCE, 1.f);
	alSourcef(source, AL_MAX_DISTANCE, 1000.f);
	alSourcef(source, AL_DOPPLER_FACTOR, 0.f);
	alSourcef(source, AL_ROLLOFF_FACTOR, 0.f);
	alSourcef(source, AL_MAX_GAIN, SfxVolume);
	alSourcef(source, AL_GAIN, SfxVolume * volume);
	if (SourceRadiusExt) alSourcef(source, AL_SOURCE_RADIUS, 0.f);
	if (SourceSpatializeExt) alSourcei(source, AL_SOURCE_SPATIALIZE_SOFT, AL_AUTO_SOFT);
	RouteThroughEnvironment(source, (startFlags & SNDF_NOREVERB) != 0);
	alSourcef(source, AL_PITCH, WasInWater && !(startFlags & SNDF_NOREVERB) ? pitch * UnderwaterPitch : pitch);

	FISoundChannel* channel = FinishStart(source, startFlags, reuse, startTime, sfx, looping);
	if (channel == nullptr) return nullptr;
	channel->Rolloff.RolloffType = RolloffLog;
	channel->Rolloff.RolloffMin = 1.f;
	channel->Rolloff.RolloffMax = 0.f;
	channel->DistanceSqr = 0.f;
	channel->ManualRolloff = false;
	return channel;
}

FISoundChannel* OpenALSoundRenderer::StartSound3D(SoundHandle sfx, SoundListener* listener, float volume,
	FRolloffInfo* rolloff, float distanceScale, float pitch, int priority, const TVector3<float>& position,
	const TVector3<float>& velocity, int, int startFlags, FISoundChannel* reuse, float startTime)
{
	if (!sfx.isValid()) return nullptr;
	const TVector3<float> offset = position - listener->position;
	const float distanceSqr = offset.LengthSquared();
	if (!StealForPriority(priority, distanceSqr)) return nullptr;
	ALuint source = 0;
	FreeSources.Pop(source);
	FreeSources.Push(source);

	bool manualRolloff = true;
	if (rolloff->RolloffType == RolloffLinear && SourceDistanceModelExt)
	{
		alSourcei(source, AL_DISTANCE_MODEL, AL_LINEAR_DISTANCE);
		alSourcef(source, AL_REFERENCE_DISTANCE, rolloff->RolloffMin / distanceScale);
		alSourcef(source, AL_MAX_DISTANCE, rolloff->RolloffMax / distanceScale);
		alSourcef(source, AL_ROLLOFF_FACTOR, 1.f);
		manualRolloff = false;
	}
	else if (rolloff->RolloffType == RolloffLog)
	{
		if (SourceDistanceModelExt) alSourcei(source, AL_DISTANCE_MODEL, AL_INVERSE_DISTANCE);
		alSourcef(source, AL_REFERENCE_DISTANCE, rolloff->RolloffMin / distanceScale);
		alSourcef(source, AL_MAX_DISTANCE, FLT_MAX);
		alSourcef(source, AL_ROLLOFF_FACTOR, rolloff->RolloffMax);
		manualRolloff = false;
	}
	if (manualRolloff)
	{
		// Under the inverse model a reference distance of d × gain makes the
		// attenuation at d exactly the engine's gain.
		const float distance = sqrtf(distanceSqr);
		const float gain = GlobalSoundEngine->GetRolloff(rolloff, distance * distanceScale);
		if (SourceDistanceModelExt) alSourcei(source, AL_DISTANCE_MODEL, AL_INVERSE_DISTANCE);
		alSourcef(source, AL_REFERENCE_DISTANCE, std::max(distance * gain, 0.0004f));
		alSourcef(source, AL_MAX_DISTANCE, FLT_MAX);
		alSourcef(source, AL_ROLLOFF_FACTOR, 1.f);
	}

	if (distanceSqr >= MinDistanceSqr)
	{
		alSourcei(source, AL_SOURCE_RELATIVE, AL_FALSE);
		alSource3f(source, AL_POSITION, position.X, position.Y, -position.Z);
	}
	else
	{
		alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
		alSource3f(source, AL_POSITION, 0, 0, 0);
	}
	alSource3f(source, AL_VELOCITY, velocity.X, velocity.Y, -velocity.Z);
	alSource3f(source, AL_DIRECTION, 0, 0, 0);
	alSourcef(source, AL_DOPPLER_FACTOR, 0.f);
	if (SourceRadiusExt) alSourcef(source, AL_SOURCE_RADIUS, (startFlags & SNDF_AREA) ? 32.f : 0.f);
	const bool looping = (startFlags & SNDF_LOOP) != 0;
	alSourcei(source, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
	alSourcef(source, AL_MAX_GAIN, SfxVolume);
	alSourcef(source, AL_GAIN, SfxVolume * volume);
	if (SourceSpatializeExt) alSourcei(source, AL_SOURCE_SPATIALIZE_SOFT, AL_TRUE);
	RouteThroughEnvironment(source, (startFlags & SNDF_NOREVERB) != 0);
	alSourcef(source, AL_PITCH, WasInWater && !(startFlags & SNDF_NOREVERB) ? pitch * UnderwaterPitch : pitch);

	FISoundChannel* channel = FinishStart(source, startFlags, reuse, startTime, sfx, looping);
	if (channel == nullptr) return nullptr;
	channel->Rolloff = *rolloff;
	channel->DistanceSqr = distanceSqr;
	channel->ManualRolloff = manualRolloff;
	return channel;
}

void OpenALSoundRenderer::UpdateSoundParams3D(SoundListener* listener, FISoundChannel* channel, bool,
	const TVector3<float>& position, const TVector3<float>& velocity)
{
	if (channel == nullptr || channel->VoiceHandle == nullptr) return;
	const ALuint source = SourceOf(channel);
	const float distanceSqr = (position - listener->position).LengthSquared();
	channel->DistanceSqr = distanceSqr;
	DeferUpdates();
	if (distanceSqr >= MinDistanceSqr)
	{
		if (channel->ManualRolloff)
		{
			const float distance = sqrtf(distanceSqr);
			const float gain = GlobalSoundEngine->GetRolloff(&channel->Rolloff, distance * channel->DistanceScale);
			alSourcef(source, AL_REFERENCE_DISTANCE, std::max(distance * gain, 0.0004f));
		}
		alSourcei(source, AL_SOURCE_RELATIVE, AL_FALSE);
		alSource3f(source, AL_POSITION, position.X, position.Y, -position.Z);
	}
	else
	{
		alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
		alSource3f(source, AL_POSITION, 0, 0, 0);
	}
	alSource3f(source, AL_VELOCITY, velocity.X, velocity.Y, -velocity.Z);
	CheckALError(__FILE__, __LINE__);
}

void OpenALSoundRenderer::ChannelVolume(FISoundChannel* channel, float volume)
{
	if (channel == nullptr || channel->VoiceHandle == nullptr) return;
	DeferUpdates();
	alSourcef(SourceOf(channel), AL_GAIN, SfxVolume * volume);
}

void OpenALSoundRenderer::ChannelPitch(FISoundChannel* channel, float pitch)
{
	if (channel == nullptr || channel->VoiceHandle == nullptr) return;
	if (pitch < 0.0001f) pitch = 0.0001f;
	if (WasInWater && !(channel->ChanFlags & ChanUI)) pitch *= UnderwaterPitch;
	DeferUpdates();
	alSourcef(SourceOf(channel), AL_PITCH, pitch);
}

void OpenALSoundRenderer::RemoveEffectSource(ALuint source)
{
	RemoveSource(PausableSources, source);
	RemoveSource(ReverbSources, source);
	RemoveSource(EffectSources, source);
}

void OpenALSoundRenderer::StopChannel(FISoundChannel* channel)
{
	if (channel == nullptr || channel->VoiceHandle == nullptr) return;
	const ALuint source = SourceOf(channel);
	GlobalSoundEngine->ChannelEnded(channel);
	alSourceRewind(source);
	alSourcei(source, AL_BUFFER, 0);
	alGetError();
	RemoveEffectSource(source);
	// An evicted channel stays with the engine, to be restarted later.
	if (channel->ChanFlags & ChanEvicted)
		channel->VoiceHandle = nullptr;
	else
		GlobalSoundEngine->SoundDone(channel);
	FreeSources.Push(source);
}

unsigned int OpenALSoundRenderer::GetPosition(FISoundChannel* channel)
{
	if (channel == nullptr || channel->VoiceHandle == nullptr) return 0;
	ALint offset = 0;
	alGetSourcei(SourceOf(channel), AL_SAMPLE_OFFSET, &offset);
	if (alGetError() != AL_NO_ERROR) return 0;
	return unsigned(offset);
}

void OpenALSoundRenderer::MarkStartTime(FISoundChannel* channel, float seconds)
{
	channel->StartTime = NowNanoseconds() - int64_t(double(seconds) * 1e9);
}

float OpenALSoundRenderer::GetAudibility(FISoundChannel* channel)
{
	if (channel == nullptr || channel->VoiceHandle == nullptr) return 0;
	ALfloat gain = 0;
	alGetSourcef(SourceOf(channel), AL_GAIN, &gain);
	alGetError();
	return gain * GlobalSoundEngine->GetRolloff(&channel->Rolloff, sqrtf(channel->DistanceSqr) * channel->DistanceScale);
}

void OpenALSoundRenderer::SetSfxVolume(float volume)
{
	SfxVolume = volume;
	if (GlobalSoundEngine == nullptr) return;
	for (FSoundChan* channel = GlobalSoundEngine->GetChannels(); channel != nullptr; channel = channel->NextChannel)
	{
		if (channel->VoiceHandle == nullptr) continue;
		DeferUpdates();
		alSourcef(SourceOf(channel), AL_MAX_GAIN, volume);
		alSourcef(SourceOf(channel), AL_GAIN, volume * channel->Volume);
	}
	ProcessUpdates();
	alGetError();
}

void OpenALSoundRenderer::SetMusicVolume(float volume)
{
	MusicVolumeValue = volume;
	std::lock_guard<std::mutex> lock(StreamMutex);
	for (OpenALSoundStream* stream : Streams) stream->SetVolume(stream->Volume);
}

void OpenALSoundRenderer::SetSfxPaused(bool paused, int slot)
{
	if (slot < 0 || slot >= 32) return;
	const uint32_t before = SfxPausedMask;
	if (paused)
	{
		SfxPausedMask |= 1u << slot;
		if (before == 0 && PausableSources.Size() > 0)
		{
			alSourcePausev(ALsizei(PausableSources.Size()), PausableSources.Data());
			CheckALError(__FILE__, __LINE__);
			PurgeStoppedSources();
		}
	}
	else
	{
		SfxPausedMask &= ~(1u << slot);
		if (before != 0 && SfxPausedMask == 0 && PausableSources.Size() > 0)
		{
			alSourcePlayv(ALsizei(PausableSources.Size()), PausableSources.Data());
			CheckALError(__FILE__, __LINE__);
		}
	}
}

void OpenALSoundRenderer::Sync(bool sync)
{
	if (sync)
	{
		if (EffectSources.Size() > 0)
		{
			alSourcePausev(ALsizei(EffectSources.Size()), EffectSources.Data());
			CheckALError(__FILE__, __LINE__);
			PurgeStoppedSources();
		}
		return;
	}
	TArray<ALuint> resume;
	for (ALuint source : EffectSources)
	{
		if (SfxPausedMask != 0 && PausableSources.Find(source) < PausableSources.Size()) continue;
		resume.Push(source);
	}
	if (resume.Size() > 0)
	{
		alSourcePlayv(ALsizei(resume.Size()), resume.Data());
		CheckALError(__FILE__, __LINE__);
	}
}

void OpenALSoundRenderer::PurgeStoppedSources()
{
	if (GlobalSoundEngine == nullptr) return;
	TArray<ALuint> stopped;
	for (ALuint source : EffectSources)
	{
		ALint state = AL_INITIAL;
		alGetSourcei(source, AL_SOURCE_STATE, &state);
		if (state != AL_INITIAL && state != AL_PLAYING && state != AL_PAUSED) stopped.Push(source);
	}
	alGetError();
	for (ALuint source : stopped)
	{
		for (FSoundChan* channel = GlobalSoundEngine->GetChannels(); channel != nullptr; channel = channel->NextChannel)
		{
			if (channel->VoiceHandle == VoiceOf(source))
			{
				StopChannel(channel);
				break;
			}
		}
	}
}

void OpenALSoundRenderer::SetInactive(EInactiveState state)
{
	switch (state)
	{
	case INACTIVE_Active:
		alListenerf(AL_GAIN, 1.f);
		if (alcDeviceResumeSOFT != nullptr)
		{
			alcDeviceResumeSOFT(Device);
			CheckALCError(Device, __FILE__, __LINE__);
		}
		break;
	case INACTIVE_Complete:
		if (alcDevicePauseSOFT != nullptr)
		{
			alcDevicePauseSOFT(Device);
			CheckALCError(Device, __FILE__, __LINE__);
		}
		alListenerf(AL_GAIN, 0.f);
		break;
	case INACTIVE_Mute:
		alListenerf(AL_GAIN, 0.f);
		break;
	}
}

void OpenALSoundRenderer::UpdateSounds()
{
	ProcessUpdates();
	if (DisconnectExt && !DeviceLost && !Factory->IsConnected(Device))
	{
		// The reset replaces this output, so it cannot run from inside it:
		// the music's frame update (S_UpdateMusic) runs it next.
		Printf("Sound device disconnected; restarting...\n");
		DeviceLost = true;
		return;
	}
	if (DeviceLost) return;
	PurgeStoppedSources();
}
