// Streams of the OpenAL output: four buffers circulate through one source's
// queue, and the output's stream thread refills them from the producer.

#include <algorithm>
#include <chrono>
#include <cstring>

#if defined(__APPLE__)
#include <pthread.h>
#include <sys/qos.h>
#elif defined(__linux__)
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include "common/audio/sound/openal_errors.h"
#include "common/audio/sound/openal_sound_renderer.h"
#include "utility/printf.h"

OpenALSoundStream::OpenALSoundStream(OpenALSoundRenderer* renderer) : Renderer(renderer)
{
	Renderer->AddStream(this);
}

bool OpenALSoundStream::Init(SoundStreamCallback callback, int bufferBytes, int flags, int sampleRate,
	void* userdata)
{
	Source = Renderer->TakeSource();
	if (Source == 0) return false;
	alSource3f(Source, AL_DIRECTION, 0, 0, 0);
	alSource3f(Source, AL_VELOCITY, 0, 0, 0);
	alSource3f(Source, AL_POSITION, 0, 0, 0);
	alSourcef(Source, AL_MAX_GAIN, 1.f);
	alSourcef(Source, AL_GAIN, 1.f);
	alSourcef(Source, AL_PITCH, 1.f);
	alSourcef(Source, AL_DOPPLER_FACTOR, 0.f);
	alSourcef(Source, AL_ROLLOFF_FACTOR, 0.f);
	alSourcef(Source, AL_SEC_OFFSET, 0.f);
	alSourcei(Source, AL_SOURCE_RELATIVE, AL_TRUE);
	alSourcei(Source, AL_LOOPING, AL_FALSE);
	if (Renderer->EFXActive())
	{
		alSourcef(Source, AL_ROOM_ROLLOFF_FACTOR, 0.f);
		alSourcef(Source, AL_AIR_ABSORPTION_FACTOR, 0.f);
		alSourcei(Source, AL_DIRECT_FILTER, AL_FILTER_NULL);
		alSource3i(Source, AL_AUXILIARY_SEND_FILTER, 0, 0, AL_FILTER_NULL);
	}
	if (Renderer->HasSourceRadius()) alSourcef(Source, AL_SOURCE_RADIUS, 0.f);
	if (Renderer->HasSourceSpatialize()) alSourcei(Source, AL_SOURCE_SPATIALIZE_SOFT, AL_AUTO_SOFT);
	alGenBuffers(BufferCount, Buffers);
	if (CheckALError(__FILE__, __LINE__)) return false;

	Callback = callback;
	UserData = userdata;
	SampleRate = sampleRate;
	const bool mono = (flags & Mono) != 0;
	if (flags & Bits8)
	{
		Format = mono ? AL_FORMAT_MONO8 : AL_FORMAT_STEREO8;
		FrameSize = 1;
	}
	else if ((flags & Float) && alIsExtensionPresent("AL_EXT_FLOAT32"))
	{
		Format = mono ? AL_FORMAT_MONO_FLOAT32 : AL_FORMAT_STEREO_FLOAT32;
		FrameSize = 4;
	}
	else if (!(flags & (Bits32 | Float)))
	{
		Format = mono ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
		FrameSize = 2;
	}
	else
	{
		Printf("Unsupported format: 0x%x\n", unsigned(flags));
		return false;
	}
	if (!mono) FrameSize *= 2;
	if (bufferBytes < FrameSize) bufferBytes = FrameSize;
	Data.resize(size_t((bufferBytes + FrameSize - 1) / FrameSize * FrameSize));
	return true;
}

OpenALSoundStream::~OpenALSoundStream()
{
	std::lock_guard<std::mutex> lock(Renderer->StreamMutex);
	Renderer->RemoveStream(this);
	if (Source != 0)
	{
		alSourceRewind(Source);
		alSourcei(Source, AL_BUFFER, 0);
		Renderer->ReturnSource(Source);
		Source = 0;
	}
	if (Buffers[0] != 0) alDeleteBuffers(BufferCount, Buffers);
	CheckALError(__FILE__, __LINE__);
}

bool OpenALSoundStream::Play(bool, float volume)
{
	SetVolume(volume);
	if (Playing) return true;
	{
		std::lock_guard<std::mutex> lock(Mutex);
		SamplesPlayed = 0;
	}
	alSourceRewind(Source);
	alSourcei(Source, AL_BUFFER, 0);
	for (int i = 0; i < BufferCount; i++)
	{
		if (!Callback(this, Data.data(), int(Data.size()), UserData))
		{
			if (i == 0) return false;
			break;
		}
		alBufferData(Buffers[i], Format, Data.data(), ALsizei(Data.size()), SampleRate);
		alSourceQueueBuffers(Source, 1, &Buffers[i]);
	}
	if (CheckALError(__FILE__, __LINE__)) return false;
	alSourcePlay(Source);
	if (CheckALError(__FILE__, __LINE__)) return false;
	Playing = true;
	return true;
}

void OpenALSoundStream::Stop()
{
	if (!Playing) return;
	std::lock_guard<std::mutex> lock(Renderer->StreamMutex);
	alSourceStop(Source);
	alSourcei(Source, AL_BUFFER, 0);
	CheckALError(__FILE__, __LINE__);
	{
		std::lock_guard<std::mutex> own(Mutex);
		SamplesPlayed = 0;
	}
	Playing = false;
}

void OpenALSoundStream::SetVolume(float volume)
{
	Volume = volume;
	alSourcef(Source, AL_GAIN, Renderer->MusicVolume() * volume);
	CheckALError(__FILE__, __LINE__);
}

bool OpenALSoundStream::SetPaused(bool paused)
{
	if (paused)
		alSourcePause(Source);
	else
		alSourcePlay(Source);
	return !CheckALError(__FILE__, __LINE__);
}

bool OpenALSoundStream::IsEnded()
{
	return !Playing;
}

SoundStream::Position OpenALSoundStream::GetPlayPosition()
{
	std::lock_guard<std::mutex> lock(Mutex);
	ALint queued = 0, state = AL_INITIAL;
	alGetSourcei(Source, AL_BUFFERS_QUEUED, &queued);
	alGetSourcei(Source, AL_SOURCE_STATE, &state);
	uint64_t offset = 0, latency = 0;
	if (Renderer->HasSourceLatency() && Renderer->alGetSourcei64vSOFT != nullptr)
	{
		ALint64SOFT values[2] = { 0, 0 };
		Renderer->alGetSourcei64vSOFT(Source, AL_SAMPLE_OFFSET_LATENCY_SOFT, values);
		// The offset is 32.32 fixed point.
		offset = uint64_t(values[0] >> 32);
		latency = uint64_t(values[1]);
	}
	else
	{
		ALint position = 0;
		alGetSourcei(Source, AL_SAMPLE_OFFSET, &position);
		offset = uint64_t(position);
	}
	alGetError();
	if (state == AL_INITIAL) return { 0, 0 };
	const uint64_t framesPerBuffer = Data.size() / size_t(FrameSize);
	if (state == AL_STOPPED) return { SamplesPlayed + uint64_t(queued) * framesPerBuffer, 0 };
	return { SamplesPlayed + offset, latency };
}

FString OpenALSoundStream::GetStats()
{
	std::lock_guard<std::mutex> lock(Renderer->StreamMutex);
	ALint state = AL_INITIAL;
	alGetSourcei(Source, AL_SOURCE_STATE, &state);
	const ALenum error = alGetError();
	if (error != AL_NO_ERROR) return FString("Error getting stats: ") + alGetString(error);
	FString text = state == AL_INITIAL ? "Buffering"
		: state == AL_STOPPED          ? "Underrun"
		: (state == AL_PLAYING || state == AL_PAUSED) ? "Ready"
													  : "Unknown state";
	if (state == AL_PAUSED) text += ", paused";
	if (state == AL_PLAYING) text += ", playing";
	text.AppendFormat(", %uHz", unsigned(SampleRate));
	if (!Playing) text += " XX";
	return text;
}

bool OpenALSoundStream::Process()
{
	if (!Playing) return false;
	ALint state = AL_INITIAL, processed = 0;
	alGetSourcei(Source, AL_SOURCE_STATE, &state);
	alGetSourcei(Source, AL_BUFFERS_PROCESSED, &processed);
	if (CheckALError(__FILE__, __LINE__))
	{
		Playing = false;
		return false;
	}
	const uint64_t framesPerBuffer = Data.size() / size_t(FrameSize);
	for (ALint i = 0; i < processed; i++)
	{
		ALuint buffer = 0;
		{
			std::lock_guard<std::mutex> lock(Mutex);
			alSourceUnqueueBuffers(Source, 1, &buffer);
			SamplesPlayed += framesPerBuffer;
		}
		if (Callback(this, Data.data(), int(Data.size()), UserData))
		{
			alBufferData(buffer, Format, Data.data(), ALsizei(Data.size()), SampleRate);
			alSourceQueueBuffers(Source, 1, &buffer);
		}
	}
	if (CheckALError(__FILE__, __LINE__))
	{
		Playing = false;
		return false;
	}
	if (state == AL_PLAYING || state == AL_PAUSED) return true;

	// It ran dry: an underrun with buffers still to play, or the end.
	ALint queued = 0;
	alGetSourcei(Source, AL_BUFFERS_QUEUED, &queued);
	if (queued > 0)
	{
		alSourcePlay(Source);
		Playing = !CheckALError(__FILE__, __LINE__);
	}
	else
	{
		Playing = false;
	}
	return Playing;
}

void OpenALSoundRenderer::AddStream(OpenALSoundStream* stream)
{
	{
		std::lock_guard<std::mutex> lock(StreamMutex);
		Streams.Push(stream);
	}
	StreamWake.notify_all();
}

void OpenALSoundRenderer::RemoveStream(OpenALSoundStream* stream)
{
	// The caller holds the stream mutex.
	const unsigned index = Streams.Find(stream);
	if (index < Streams.Size()) Streams.Delete(index);
}

std::chrono::microseconds OpenALSoundStream::BufferDuration() const
{
	if (FrameSize <= 0 || SampleRate <= 0) return std::chrono::microseconds(0);
	return std::chrono::microseconds(int64_t(Data.size() / size_t(FrameSize)) * 1000000 / SampleRate);
}

namespace
{
// The stream thread's shortest sleep between refills: tiny buffers must not
// make it spin.
constexpr std::chrono::microseconds MinimumStreamWait(2000);

// The stream thread sleeps most of the time and then has little time to
// refill before a queue runs dry, so it asks to run ahead of ordinary work.
// Best effort: without the right to raise it, the thread keeps its priority.
void RaiseStreamThreadPriority()
{
#if defined(__APPLE__)
	pthread_set_qos_class_self_np(QOS_CLASS_USER_INTERACTIVE, 0);
#elif defined(__linux__)
	setpriority(PRIO_PROCESS, pid_t(syscall(SYS_gettid)), -10);
#endif
}
}

void OpenALSoundRenderer::BackgroundProc()
{
	RaiseStreamThreadPriority();
	std::unique_lock<std::mutex> lock(StreamMutex);
	while (!QuitThread)
	{
		if (Streams.Size() == 0)
		{
			StreamWake.wait(lock);
			continue;
		}
		// Waking every half buffer keeps each queue nearly full, so a late
		// wake-up costs a margin of three buffers instead of none, and each
		// round refills about one buffer instead of the several that 100 ms
		// of short buffers would leave to do at once.
		std::chrono::microseconds wait = std::chrono::milliseconds(100);
		for (unsigned i = 0; i < Streams.Size(); i++)
		{
			// Only a playing stream's format is settled: one still being
			// made is in the list already.
			if (!Streams[i]->Process()) continue;
			const std::chrono::microseconds half = Streams[i]->BufferDuration() / 2;
			if (half > std::chrono::microseconds(0) && half < wait) wait = half;
		}
		StreamWake.wait_for(lock, std::max(wait, MinimumStreamWait));
	}
}

SoundStream* OpenALSoundRenderer::CreateStream(SoundStreamCallback callback, int bufferBytes, int flags,
	int sampleRate, void* userdata)
{
	if (!StreamThread.joinable()) StreamThread = std::thread([this] { BackgroundProc(); });
	auto* stream = new OpenALSoundStream(this);
	if (!stream->Init(callback, bufferBytes, flags, sampleRate, userdata))
	{
		delete stream;
		return nullptr;
	}
	return stream;
}
