#include <algorithm>
#include <cstring>

#include "common/audio/movies/movie_players.h"
#include "common/audio/music/music.h"
#include "common/audio/sound/sound_engine.h"
#include "draw2d/draw.h"
#include "draw2d/drawer2d.h"
#include "draw2d/video.h"

SmkPlayer::SmkPlayer(const char* filename, TArray<int>& cues, int playerFlags)
{
	flags = playerFlags;
	soundCues = std::move(cues);
	handle = Smacker_Open(filename);
	if (!handle.isValid)
	{
		return;
	}
	Smacker_GetFrameSize(handle, width, height);
	nsPerFrame = uint64_t(1000000000.f / Smacker_GetFrameRate(handle));
	numFrames = Smacker_GetNumFrames(handle);
	Smacker_GetPalette(handle, palette);
	frameBuffer.assign(size_t(width) * height + std::max(width, height), 0);

	if (Smacker_GetNumAudioTracks(handle) > 0 && SoundEnabled())
	{
		audioInfo = Smacker_GetAudioTrackDetails(handle, 0);
		if (audioInfo.idealBufferSize != 0)
		{
			audioBuffer.assign(audioInfo.idealBufferSize / 2, 0);
			hasAudio = true;
			for (uint32_t track = 1; track < SmackerDecoder::MaxAudioTracks; track++)
			{
				Smacker_DisableAudioTrack(handle, track);
			}
			audioTracks = 1;
			return;
		}
	}
	audioInfo = SmackerAudioInfo();
	Smacker_DisableAudioTrack(handle, 0);
	audioTracks = 0;
}

SmkPlayer::~SmkPlayer()
{
	sound.Stop();
	Smacker_Close(handle);
}

void SmkPlayer::Start()
{
	animTextures.SetSize(AnimFrame_Paletted, int(width), int(height));
	sound.SetPaused(false);
}

bool SmkPlayer::FillAudio(int16_t* buffer, int samples)
{
	int filled = 0;
	while (filled < samples)
	{
		if (readPosition < samplesInBuffer)
		{
			const int count = std::min(samples - filled, int(samplesInBuffer - readPosition));
			memcpy(buffer + filled, audioBuffer.data() + readPosition, size_t(count) * 2);
			filled += count;
			readPosition += uint32_t(count);
			continue;
		}
		readPosition = 0;
		samplesInBuffer = Smacker_GetAudioData(handle, 0, audioBuffer.data()) / 2;
		if (samplesInBuffer == 0)
		{
			break;
		}
	}
	if (filled == 0)
	{
		return false;
	}
	memset(buffer + filled, 0, size_t(samples - filled) * 2);
	return true;
}

bool SmkPlayer::StreamCallback(SoundStream*, void* buffer, int length, void* userdata)
{
	if (length <= 0)
	{
		return true;
	}
	return static_cast<SmkPlayer*>(userdata)->FillAudio(static_cast<int16_t*>(buffer), length / 2);
}

bool SmkPlayer::Frame(uint64_t clock)
{
	if (ended)
	{
		return false;
	}
	if (!sound.Exists() && clock != 0 && hasAudio && audioTracks > 0)
	{
		S_StopMusic(true);
		if (!sound.Create(int(audioInfo.sampleRate), audioInfo.nChannels, false, &StreamCallback, this))
		{
			Smacker_DisableAudioTrack(handle, 0);
			audioTracks = 0;
		}
	}
	const uint64_t time = sound.Time(clock);
	const uint64_t due = nsPerFrame != 0 ? time / nsPerFrame : time;
	if (drawer2D != nullptr)
	{
		ClearRect(drawer2D, 0, 0, drawer2D->GetWidth(), drawer2D->GetHeight(), 0, 0xff000000u);
	}
	if (frame <= due)
	{
		frame++;
		if (Smacker_GetNextFrame(handle) < 0)
		{
			// Damaged or missing data: the movie ends here.
			ended = true;
			return false;
		}
		Smacker_GetPalette(handle, palette);
		Smacker_GetFrame(handle, frameBuffer.data());
		animTextures.SetFrame(palette, frameBuffer.data());
		if (!hasAudio)
		{
			PlayCues(int(frame), ChanForce);
		}
	}
	return frame < numFrames;
}

void SmkPlayer::Stop()
{
	sound.SetPaused(true);
	if (!(flags & NOSOUNDCUTOFF) && !hasAudio && GlobalSoundEngine != nullptr)
	{
		GlobalSoundEngine->StopAllChannels();
	}
}

FTextureID SmkPlayer::GetTexture()
{
	FGameTexture* texture = animTextures.GetFrame();
	return texture != nullptr ? texture->GetID() : FTextureID();
}
