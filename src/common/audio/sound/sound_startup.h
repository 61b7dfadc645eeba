#pragma once
// The sound system's steps in the game's start-up and shut-down.

// Opens the sound output (the null output when none can play).
void S_Init();
// Reads the sound definitions into a fresh table.
void S_InitData();
// Stops every sound and closes the output.
void S_Shutdown();
