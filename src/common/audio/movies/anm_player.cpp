#include "common/audio/movies/movie_players.h"
#include "common/audio/sound/sound_engine.h"

namespace
{
// Without durations from the cutscene every frame lasts 8/120 s, the usual
// rate of these animations.
constexpr int DefaultFrameTicks = 8;
}

AnmPlayer::AnmPlayer(FileSys::FileReader& reader, TArray<int>& cues, const int* frameTicks, int playerFlags)
{
	flags = playerFlags;
	soundCues = std::move(cues);
	for (int i = 0; i < 3; i++)
	{
		durations[i] = frameTicks != nullptr ? frameTicks[i] : DefaultFrameTicks;
	}
	const int64_t length = reader.GetLength();
	// One zero byte behind the data, as the decoder's readers of the last
	// record may look one byte ahead.
	buffer.assign(size_t(length > 0 ? length : 0) + 1, 0);
	if (length < 4 || reader.Read(buffer.data(), length) != length)
	{
		return;
	}
	reader.Close();
	if (ANIM_LoadAnim(anim.get(), buffer.data(), size_t(length)) < 0)
	{
		return;
	}
	const uint8_t* count = anim->header + 8;
	numFrames = int(count[0] | (count[1] << 8) | (count[2] << 16) | (uint32_t(count[3]) << 24));
	animTextures.SetSize(AnimFrame_Paletted, AnimWidth, AnimHeight);
}

bool AnmPlayer::Frame(uint64_t clock)
{
	const int64_t tick = int64_t(clock * 120 / 1000000000);
	if (tick < int64_t(nextFrameTime) - 1)
	{
		return true;
	}
	const uint8_t* image = ANIM_DrawFrame(anim.get(), frame);
	animTextures.SetFrame(anim->palette, image);
	frameTime = uint64_t(tick);
	nextFrameTime += uint64_t(frame == 1 ? durations[0] : frame < numFrames - 2 ? durations[1] : durations[2]);
	PlayCues(frame);
	// The last frame stays while sounds without a source (the movie's) play,
	// unless they are meant to outlive it.
	if (!(flags & NOSOUNDCUTOFF) && frame + 1 >= numFrames && GlobalSoundEngine != nullptr &&
		GlobalSoundEngine->GetSoundPlayingInfo(SourceNone, nullptr, FSoundID(-1), -1))
	{
		return true;
	}
	frame++;
	return frame < numFrames;
}

void AnmPlayer::Stop()
{
	if (!(flags & NOSOUNDCUTOFF) && GlobalSoundEngine != nullptr)
	{
		GlobalSoundEngine->StopAllChannels();
	}
}

FTextureID AnmPlayer::GetTexture()
{
	FGameTexture* texture = animTextures.GetFrame();
	return texture != nullptr ? texture->GetID() : FTextureID();
}
