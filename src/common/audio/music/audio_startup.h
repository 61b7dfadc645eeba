#pragma once
// The sound system's start-up and shut-down, music included. They live with
// the music, which sits above the sound engine; the sound definitions' own
// step is S_InitData (common/audio/sound/sound_startup.h).

// Opens the sound output (the null output when none can play), sets up the
// music and the sound engine. The game hands over its music callbacks first
// (S_SetMusicCallbacks).
void S_Init();
// Stops the music and every sound and closes the output.
void S_Shutdown();
