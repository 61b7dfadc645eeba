// What the sound code asks of the game: whether a network game runs, whether
// the game is paused, and the mark that pauses it while the application is
// in the background.

#include "common/audio/sound/sound_engine.h"
#include "game/network/network.h"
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
	}
};
InstallSoundGameState SoundGameStateInstaller;
}
