// The actor's sound functions for scripts: starting sounds on the actor,
// the older looping form, stopping, changing volume and pitch, and marking
// a player's sounds for the level's precaching.

#include "common/audio/sound/player_sounds.h"
#include "common/audio/sound/sound_engine.h"
#include "level/gamedefs/game_info.h"
#include "scripting/vm/natives.h"
#include "world/actor.h"
#include "world/player.h"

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

VELMOR_NATIVE(AActor, A_StartSound)
{
	VELMOR_NATIVE_SELF(AActor);
	S_PlaySoundPitch(self, IntArg(param, paramCount, 2, CHAN_BODY), IntArg(param, paramCount, 3, 0),
		FSoundID(IntArg(param, paramCount, 1, 0)), float(FloatArg(param, paramCount, 4, 1)),
		float(FloatArg(param, paramCount, 5, 1)), float(FloatArg(param, paramCount, 6, 0)),
		float(FloatArg(param, paramCount, 7, 0)));
	return 0;
}

// The channel argument carries flags above its low three bits.
VELMOR_NATIVE(AActor, A_PlaySound)
{
	VELMOR_NATIVE_SELF(AActor);
	const int channel = IntArg(param, paramCount, 2, CHAN_BODY);
	int flags = channel & ~7;
	if (IntArg(param, paramCount, 4, 0) != 0) flags |= ChanLoop | ChanNoStop;
	if (IntArg(param, paramCount, 6, 0) != 0) flags |= ChanLocal;
	S_PlaySoundPitch(self, channel & 7, flags, FSoundID(IntArg(param, paramCount, 1, 0)),
		float(FloatArg(param, paramCount, 3, 1)), float(FloatArg(param, paramCount, 5, 1)),
		float(FloatArg(param, paramCount, 7, 0)), 0.f);
	return 0;
}

VELMOR_NATIVE(AActor, A_StopSounds)
{
	VELMOR_NATIVE_SELF(AActor);
	S_StopActorSounds(self, IntArg(param, paramCount, 1, 0), IntArg(param, paramCount, 2, 0));
	return 0;
}

VELMOR_NATIVE(AActor, A_SoundVolume)
{
	VELMOR_NATIVE_SELF(AActor);
	S_ChangeActorSoundVolume(self, IntArg(param, paramCount, 1, 0), FloatArg(param, paramCount, 2, 1));
	return 0;
}

VELMOR_NATIVE(AActor, A_SoundPitch)
{
	VELMOR_NATIVE_SELF(AActor);
	S_ChangeActorSoundPitch(self, IntArg(param, paramCount, 1, 0), FloatArg(param, paramCount, 2, 1));
	return 0;
}

// The sound class a player's sounds are looked up in: the player's own, or
// the game's first player class.
VELMOR_NATIVE(APlayerPawn, MarkPlayerSounds)
{
	VELMOR_NATIVE_SELF(AActor);
	const char* defaultClass = gameinfo.gametype == GAME_Hexen ? "fighter" : "player";
	const player_t* player = self->player;
	S_MarkPlayerSounds(player != nullptr && player->SoundClass.IsNotEmpty() ? player->SoundClass.GetChars() : defaultClass);
	return 0;
}
