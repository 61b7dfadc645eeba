#include <vpx/vp8dx.h>
#include <vpx/vpx_decoder.h>

#include "common/audio/movies/movie_players.h"
#include "common/audio/music/music.h"
#include "common/audio/music/music_reader.h"
#include "common/audio/sound/sound_engine.h"
#include "filesystem/filesystem.h"
#include "utility/printf.h"

VpxPlayer::VpxPlayer(FileSys::FileReader& fileReader, TArray<int>& cues, int frameTime, int playerFlags, FString& error)
{
	flags = playerFlags;
	soundCues = std::move(cues);
	reader = std::move(fileReader);
	if (!ReadIvfHeader(reader, header))
	{
		error = "Failed reading IVF header\n";
		failed = true;
		return;
	}
	nsPerFrame = uint64_t(header.fpsDenominator) * 1000000000 / header.fpsNumerator;
	// Cue frames are counted at the reference rate the cutscene gives.
	soundFrameScale = frameTime > 0 ? (double(header.fpsDenominator) * 120) / (double(frameTime) * header.fpsNumerator) : 0;

	codec = new vpx_codec_ctx_t();
	vpx_codec_dec_cfg_t config = { 1, header.width, header.height };
	if (vpx_codec_dec_init(codec, header.vp9 ? vpx_codec_vp9_dx() : vpx_codec_vp8_dx(), &config, 0) != VPX_CODEC_OK)
	{
		delete codec;
		codec = nullptr;
		error = "Error initializing VPX codec.\n";
		failed = true;
	}
}

VpxPlayer::~VpxPlayer()
{
	sound.Stop();
	if (song != nullptr)
	{
		Tonary_Close(song);
	}
	if (codec != nullptr)
	{
		vpx_codec_destroy(codec);
		delete codec;
	}
}

bool VpxPlayer::ReadFrame()
{
	if (!ReadIvfFrame(reader, compressed))
	{
		return false;
	}
	if (vpx_codec_decode(codec, compressed.data(), unsigned(compressed.size()), nullptr, 0) != VPX_CODEC_OK)
	{
		return false;
	}
	int corrupted = 0;
	return vpx_codec_control(codec, VP8D_GET_FRAME_CORRUPTED, &corrupted) == VPX_CODEC_OK;
}

const vpx_image* VpxPlayer::GetFrameData()
{
	vpx_codec_iter_t iter = iterator;
	const vpx_image_t* image = vpx_codec_get_frame(codec, &iter);
	if (image == nullptr)
	{
		iter = nullptr;
		if (ReadFrame())
		{
			image = vpx_codec_get_frame(codec, &iter);
		}
	}
	iterator = iter;
	return image;
}

bool VpxPlayer::StreamCallback(SoundStream*, void* buffer, int length, void* userdata)
{
	return Tonary_FillStream(static_cast<VpxPlayer*>(userdata)->song, buffer, length) != 0;
}

void VpxPlayer::Start()
{
	if (sound.Exists())
	{
		sound.SetPaused(false);
	}
	else if (soundtrack >= 0)
	{
		FileSys::FileReader track = fileSystem.OpenFileReader(soundtrack, FileSys::READERKIND_MEMORY, 0);
		if (track.isOpen())
		{
			song = Tonary_OpenSong(GetMusicReader(track), -1, "");
		}
		if (song == nullptr)
		{
			Printf(PRINT_BOLD, "Failed to decode %s\n", fileSystem.GetFileFullName(soundtrack, false));
		}
	}
	animTextures.SetSize(AnimFrame_VpxImage, header.width, header.height);
}

bool VpxPlayer::Frame(uint64_t clock)
{
	if (song != nullptr && !sound.Exists() && clock != 0)
	{
		S_StopMusic(true);
		int bufferBytes = 0, sampleRate = 0, channels = 0;
		Tonary_GetStreamInfo(song, &bufferBytes, &sampleRate, &channels);
		const bool floatSamples = channels >= 0;
		if (bufferBytes < 1 || !Tonary_Start(song, 0, 0) ||
			!sound.Create(sampleRate, floatSamples ? channels : -channels, floatSamples, &StreamCallback, this))
		{
			Tonary_Close(song);
			song = nullptr;
		}
	}
	const uint64_t time = sound.Time(clock);
	if (time < nextFrameTime)
	{
		return true;
	}
	auto good = [this](const vpx_image_t* image) {
		return image != nullptr && image->d_w == header.width && image->d_h == header.height;
	};
	nextFrameTime += nsPerFrame;
	while (time >= nextFrameTime && framesDecoded < header.frameCount)
	{
		// Frames the clock has passed are decoded, as later ones build on
		// them, and not shown.
		const bool shown = good(GetFrameData());
		framesDecoded++;
		nextFrameTime += nsPerFrame;
		if (!shown)
		{
			break;
		}
	}
	bool stop = false;
	if (framesDecoded < header.frameCount)
	{
		const vpx_image_t* image = GetFrameData();
		if (good(image) && (image->fmt == VPX_IMG_FMT_I420 || image->fmt == VPX_IMG_FMT_I422 ||
			image->fmt == VPX_IMG_FMT_I444 || image->fmt == VPX_IMG_FMT_I440))
		{
			animTextures.SetFrame(nullptr, image);
		}
		else
		{
			Printf(PRINT_BOLD, "Failed reading next frame\n");
			stop = true;
		}
		framesDecoded++;
	}
	const int soundFrame = soundFrameScale > 0 ? int(soundFrameScale * framesDecoded) : int(framesDecoded);
	if (soundFrame > lastSoundFrame)
	{
		if (soundtrack == -1)
		{
			PlayCues(soundFrame);
		}
		lastSoundFrame = soundFrame;
	}
	return framesDecoded < header.frameCount && !stop;
}

void VpxPlayer::Stop()
{
	sound.SetPaused(true);
	if (!(flags & NOSOUNDCUTOFF) && GlobalSoundEngine != nullptr)
	{
		GlobalSoundEngine->StopAllChannels();
	}
}

FTextureID VpxPlayer::GetTexture()
{
	FGameTexture* texture = animTextures.GetFrame();
	return texture != nullptr ? texture->GetID() : FTextureID();
}
