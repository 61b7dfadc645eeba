#pragma once
// The background music the game asked for, and starting and stopping it.

#include "utility/fstring.h"

struct MusPlayingInfo
{
	FString name;      // empty when no music is wanted
	int baseorder = 0; // the subsong or order to start at
	bool loop = false;
	bool playing = false; // false while no music device can play it
};

extern MusPlayingInfo mus_playing;

// Whether the music system has a device to play on.
bool MusicEnabled();
// Makes the named music the current one, or keeps the current one when it is
// the same and force is false; an empty name stops the music. Returns whether
// the music is playing, or for an empty name whether it stopped.
bool S_ChangeMusic(const char* musicName, int order = 0, bool looping = true, bool force = false);
// The level's music volume factor (1.0 full); a device that opens applies
// it to whatever it plays.
void I_SetMusicVolume(double factor);
extern double MusicVolumeFactor;
// Stops the music and forgets it. force matters once a device can pause
// music: it stops paused music too.
void S_StopMusic(bool force);
// (least) Without a music device these have nothing to restart, pause or
// resume; the music set-up gives them their work.
void S_RestartMusic();
void S_PauseMusic();
void S_ResumeMusic();
