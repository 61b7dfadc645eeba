#pragma once
// Hands the music player the game's meaning of music names
// (game/flow/music_callbacks.cpp); the start-up runs it before S_Init.

void G_SetMusicCallbacks();
