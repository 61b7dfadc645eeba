#pragma once
// Movies of cutscenes: Deluxe Paint animations (ANM), Interplay MVE, Smacker
// and VP8/VP9 video in IVF files. OpenMovie tells the format from the file's
// first bytes and makes the matching player; every player decodes into two
// alternating frame textures and plays the movie's sound, as a stream of its
// own or as engine sounds started on given frames.

#include <cstdint>

#include "textures/textures.h"
#include "utility/fstring.h"
#include "utility/tarray.h"

class MoviePlayer
{
public:
	enum
	{
		// The movie's sounds outlive it: cue sounds play as interface sounds
		// and stopping the movie does not stop all sounds.
		NOSOUNDCUTOFF = 1,
	};

	virtual void Start() {}
	// Advances to the clock (nanoseconds since the movie started); false once
	// the movie has ended or failed.
	virtual bool Frame(uint64_t clock) = 0;
	virtual void Stop() {}
	virtual ~MoviePlayer() = default;
	virtual FTextureID GetTexture() = 0;

	int flags = 0;
	bool failed = false;

protected:
	// Runs the cues of the frame: pairs of (frame, sound), a sound of -1
	// stopping all sounds.
	void PlayCues(int frame, int extraChannelFlags = 0);

	TArray<int> soundCues;
};

// frameTicks, when not null, are the durations of the first, every normal and
// the last frame in 1/120 s. Null with error set when the file cannot be
// played; the cues are taken over by the player.
MoviePlayer* OpenMovie(const char* filename, TArray<int>& soundCues, const int* frameTicks, int flags, FString& error);
