#pragma once
// Pausing, resuming and resetting the whole sound system, effects and music
// together: with the game, and when the application goes to the background.
// They live with the music, which sits above the sound engine.

#include "console/cvars.h"

// Pauses the music unless keepMusic, and the effects unless keepEffects.
void S_PauseSound(bool keepMusic, bool keepEffects);
// Resumes the music, and the effects unless keepEffectsPaused.
void S_ResumeSound(bool keepEffectsPaused);
// The application's focus: 1 when it came back, 0 when it went.
void S_SetSoundPaused(int state);
// Closes and reopens the output, the music restarted.
void S_SoundReset();

EXTERN_CVAR(Bool, i_soundinbackground)
EXTERN_CVAR(Bool, i_pauseinbackground)
