#include "common/audio/movies/movie_players.h"
#include "common/audio/music/music.h"
#include "common/audio/sound/sound_engine.h"

MvePlayer::MvePlayer(FileSys::FileReader& reader, TArray<int>& cues, int playerFlags) : decoder(SoundEnabled())
{
	flags = playerFlags;
	soundCues = std::move(cues);
	failed = !decoder.Open(reader);
}

MvePlayer::~MvePlayer()
{
	sound.Stop();
	decoder.Close();
}

bool MvePlayer::StreamCallback(SoundStream*, void* buffer, int length, void* userdata)
{
	return static_cast<MvePlayer*>(userdata)->decoder.FillSamples(buffer, length);
}

bool MvePlayer::Frame(uint64_t clock)
{
	if (failed)
	{
		return false;
	}
	if (!sound.Exists() && clock != 0 && decoder.HasAudio())
	{
		S_StopMusic(true);
		if (!sound.Create(decoder.GetSampleRate(), decoder.NumChannels(), false, &StreamCallback, this))
		{
			decoder.DisableAudio();
		}
	}
	return decoder.RunFrame(sound.Time(clock));
}

FTextureID MvePlayer::GetTexture()
{
	FGameTexture* texture = decoder.animTex().GetFrame();
	return texture != nullptr ? texture->GetID() : FTextureID();
}
