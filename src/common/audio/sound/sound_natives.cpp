// The sound functions every script object may call: sounds that play
// nowhere in particular, lengths, and marking for the level's preload.
// Pausing, which takes the music along, is the music's
// (common/audio/music/sound_pausing.cpp).

#include "common/audio/sound/sound_engine.h"
#include "scripting/vm/natives.h"

namespace
{
int IntArg(VMValue* param, int paramCount, int index, int fallback)
{
	return index < paramCount ? param[index].i : fallback;
}

double FloatArg(VMValue* param, int paramCount, int index, double fallback)
{
	return index < paramCount ? param[index].f : fallback;
}
}

// The channel and the flags packed in one number: the channel in the low
// three bits.
VELMOR_NATIVE(DObject, S_Sound)
{
	const int packed = IntArg(param, paramCount, 1, 0);
	GlobalSoundEngine->StartSound(SourceNone, nullptr, nullptr, packed & 7, EChanFlags(packed & ~7),
		FSoundID(IntArg(param, paramCount, 0, 0)), float(FloatArg(param, paramCount, 2, 1)),
		float(FloatArg(param, paramCount, 3, 0)), nullptr, float(FloatArg(param, paramCount, 4, 0)),
		float(FloatArg(param, paramCount, 5, 0)));
	return 0;
}

VELMOR_NATIVE(DObject, S_StartSound)
{
	GlobalSoundEngine->StartSound(SourceNone, nullptr, nullptr, IntArg(param, paramCount, 1, 0),
		EChanFlags(IntArg(param, paramCount, 2, 0)), FSoundID(IntArg(param, paramCount, 0, 0)),
		float(FloatArg(param, paramCount, 3, 1)), float(FloatArg(param, paramCount, 4, 0)), nullptr,
		float(FloatArg(param, paramCount, 5, 0)), float(FloatArg(param, paramCount, 6, 0)));
	return 0;
}

VELMOR_NATIVE(DObject, S_GetLength)
{
	return NativeReturnFloat(ret, returnCount, S_GetMSLength(FSoundID(IntArg(param, paramCount, 0, 0))) / 1000.0);
}

VELMOR_NATIVE(DObject, MarkSound)
{
	GlobalSoundEngine->MarkUsed(FSoundID(IntArg(param, paramCount, 0, 0)));
	return 0;
}
