// The sound a shut lock makes for the console player: the lock's sound in the
// owner's player-class and gender variant, on the owner's voice, so that a
// second try cuts the first one off.

#include "common/audio/sound/sound_engine.h"
#include "common/audio/world_sound/hook_fills.h"
#include "level/gamedefs/key_locks.h"
#include "world/actor.h"

namespace
{

// False for a sound the table cannot play for this owner, so that the lock
// tries the next one of its list.
bool PlayLockSound(AActor* owner, int soundId)
{
	if (GlobalSoundEngine == nullptr || soundId <= 0) return false;
	const FSoundID sound = GlobalSoundEngine->FindSkinnedSound(owner, FSoundID::fromInt(soundId));
	if (!GlobalSoundEngine->isValidSoundId(sound)) return false;
	S_Sound(owner, CHAN_VOICE, 0, sound, 1.f, ATTN_NORM);
	return true;
}

}

void FillLockSound()
{
	KeyLockFeedback.PlayLockSound = &PlayLockSound;
}
