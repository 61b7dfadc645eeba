// The script side of movies: the native struct MoviePlayer that cutscene
// jobs drive.

#include "common/audio/movies/movie_player.h"
#include "utility/clock.h"
#include "scripting/vm/natives.h"
#include "utility/printf.h"

VELMOR_NATIVE(_MoviePlayer, Create)
{
	if (paramCount < 6 || param[0].a == nullptr)
	{
		NullParam("\"filename\"");
	}
	auto* cues = static_cast<TArray<int>*>(param[1].a);
	if (cues == nullptr)
	{
		NullParam("\"soundinfo\"");
	}
	const int flags = param[2].i;
	const int frameTime = param[3].i;
	const int firstFrameTime = param[4].i;
	const int lastFrameTime = param[5].i;
	const int frameTicks[3] = { firstFrameTime == -1 ? frameTime : firstFrameTime, frameTime,
		lastFrameTime == -1 ? frameTime : lastFrameTime };
	FString error;
	MoviePlayer* player =
		OpenMovie(NativeStringParam(param, 0).GetChars(), *cues, frameTime == -1 ? nullptr : frameTicks, flags, error);
	if (player == nullptr)
	{
		Printf("\x1cK%s", error.GetChars());
	}
	return NativeReturnPointer(ret, returnCount, player);
}

VELMOR_NATIVE(_MoviePlayer, Start)
{
	VELMOR_NATIVE_SELF(MoviePlayer);
	// Opening the stream and the first decode must not count as time the
	// game lost.
	I_FreezeTime(true);
	self->Start();
	I_FreezeTime(false);
	return 0;
}

VELMOR_NATIVE(_MoviePlayer, Frame)
{
	VELMOR_NATIVE_SELF(MoviePlayer);
	const double clock = paramCount > 1 ? param[1].f : 0;
	return NativeReturnInt(ret, returnCount, self->Frame(clock > 0 ? uint64_t(clock) : 0));
}

VELMOR_NATIVE(_MoviePlayer, Destroy)
{
	VELMOR_NATIVE_SELF(MoviePlayer);
	self->Stop();
	delete self;
	return 0;
}

VELMOR_NATIVE(_MoviePlayer, GetTexture)
{
	VELMOR_NATIVE_SELF(MoviePlayer);
	return NativeReturnInt(ret, returnCount, self->GetTexture().GetIndex());
}
