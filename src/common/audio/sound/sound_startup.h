#pragma once
// The sound definitions' step in the game's start-up. The start-up and
// shut-down of the whole sound system, music included, are the music's
// (common/audio/music/audio_startup.h), which sits above the sound engine.

// Reads the sound definitions into a fresh table.
void S_InitData();
