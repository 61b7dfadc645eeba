// What a lock that stays shut shows the console player: its message centred
// on the screen. Its sound is played by the world's sound engine
// (common/audio/world_sound/key_lock_sounds.cpp).

#include "game/network/network.h"
#include "hud/hud_messages.h"
#include "level/gamedefs/key_locks.h"
#include "world/player.h"

namespace
{

bool IsConsoleView(AActor* owner)
{
	if (owner == nullptr || consoleplayer < 0 || consoleplayer >= MAXPLAYERS) return false;
	return players[consoleplayer].camera == owner;
}

const bool keyLockFeedbackInstalled = [] {
	KeyLockFeedback.IsConsoleView = &IsConsoleView;
	KeyLockFeedback.ShowMessage = [](const char* text) { C_MidPrint(nullptr, text); };
	return true;
}();

}
