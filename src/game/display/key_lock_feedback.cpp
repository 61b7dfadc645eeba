// What a lock that stays shut shows the console player: its message centred
// on the screen. Its sound is played by the world's sound engine
// (common/audio/world_sound/key_lock_sounds.cpp).

#include "hud/hud_messages.h"
#include "level/gamedefs/key_locks.h"

namespace
{

const bool keyLockFeedbackInstalled = [] {
	KeyLockFeedback.ShowMessage = [](const char* text) { C_MidPrint(nullptr, text); };
	return true;
}();

}
