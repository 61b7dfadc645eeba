// Pausing and resuming sound and music: with the game, and when the
// application goes to the background; resetting the output.

#include "common/audio/music/sound_pausing.h"

#include "common/audio/music/music.h"
#include "common/audio/sound/sound_engine.h"
#include "console/cvars.h"
#include "console/dispatch.h"
#include "console/game_state.h"
#include "scripting/vm/natives.h"
#include "session/session_state.h"

CVAR(Bool, i_soundinbackground, false, Archived | GlobalSection)
CVAR(Bool, i_pauseinbackground, true, Archived | GlobalSection)

void S_PauseSound(bool keepMusic, bool keepEffects)
{
	if (!keepMusic) S_PauseMusic();
	if (!keepEffects)
	{
		if (GlobalSoundEngine != nullptr) GlobalSoundEngine->SetEffectsPaused(true);
		if (soundRenderer != nullptr) soundRenderer->SetSfxPaused(true, 0);
	}
}

void S_ResumeSound(bool keepEffectsPaused)
{
	S_ResumeMusic();
	if (!keepEffectsPaused)
	{
		if (GlobalSoundEngine != nullptr) GlobalSoundEngine->SetEffectsPaused(false);
		if (soundRenderer != nullptr) soundRenderer->SetSfxPaused(false, 0);
	}
}

void S_SetSoundPaused(int state)
{
	if (!netgame && i_pauseinbackground) pauseext = state == 0;
	if ((state == 0 && !i_soundinbackground) || pauseext)
	{
		S_PauseMusic();
		if (soundRenderer != nullptr)
		{
			const bool showsLevel = gamestate == GS_LEVEL || gamestate == GS_TITLELEVEL;
			soundRenderer->SetInactive(showsLevel ? SoundRenderer::INACTIVE_Complete : SoundRenderer::INACTIVE_Mute);
		}
		return;
	}
	if (paused == 0) S_ResumeMusic();
	if (soundRenderer != nullptr) soundRenderer->SetInactive(SoundRenderer::INACTIVE_Active);
}

void S_SoundReset()
{
	S_StopMusic(true);
	if (GlobalSoundEngine != nullptr) GlobalSoundEngine->Reset();
	S_RestartMusic();
}

CCMD(snd_reset)
{
	S_SoundReset();
}

VELMOR_NATIVE(DObject, S_PauseSound)
{
	S_PauseSound(paramCount > 0 && param[0].i != 0, paramCount > 1 && param[1].i != 0);
	return 0;
}

VELMOR_NATIVE(DObject, S_ResumeSound)
{
	S_ResumeSound(paramCount > 0 && param[0].i != 0);
	return 0;
}
