#pragma once
// The running session's flags. They live below the world because the sound
// system reads them too: it keeps the music paused with the game, pauses the
// game when the application goes to the background, and reads old
// savegames' sound pitches in their own scale.

// 0 runs; otherwise the number of the player who paused, plus 1.
extern int paused;
// A network game runs.
extern bool netgame;
// Set while the game is paused because the application is in the background.
extern bool pauseext;
// The savegame version of the document being written (always
// CurrentSaveVersion) or read (the version the savegame archive reports).
extern int SaveVersion;
