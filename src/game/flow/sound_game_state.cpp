// What the sound code asks of the game: whether a network game runs, whether
// the game is paused, the mark that pauses it while the application is in
// the background, the game's family and gender words.

#include "common/audio/sound/sound_engine.h"
#include "game/network/network.h"
#include "level/gamedefs/game_info.h"
#include "world/user_info.h"
#include "world/world_state.h"

namespace
{
struct InstallSoundGameState
{
	InstallSoundGameState()
	{
		SoundGameState.IsNetGame = [] { return netgame; };
		SoundGameState.IsGamePaused = [] { return paused != 0; };
		SoundGameState.SetBackgroundPause = [](bool on) { pauseext = on; };
		SoundGameState.IsBackgroundPaused = [] { return pauseext; };
		// Chex Quest plays the Doom definitions.
		SoundGameState.GameFamily = [] { return gameinfo.gametype == GAME_Chex ? int(GAME_Doom) : gameinfo.gametype; };
		SoundGameState.GenderToInt = D_GenderToInt;
	}
};
InstallSoundGameState SoundGameStateInstaller;
}
