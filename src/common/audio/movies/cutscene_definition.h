#pragma once
// A cutscene as MAPINFO describes it (its "video", "function", "sound",
// "soundid" and "fps" keys): a movie, or a script function that builds the
// screens of a runner.

#include "utility/fstring.h"

class DObject;

struct CutsceneDef
{
	FString video;
	// "Class.Function"; "none" switches the cutscene off.
	FString function;
	FString soundName;
	int soundID = -1;
	int framerate = 0;
	bool transitionOnly = false;

	void Clear() { *this = CutsceneDef(); }
	// The sound by name, else by its resource id.
	int GetSound() const;
	// Adds the cutscene's screens to the runner: through the build function,
	// else as a movie.
	void Create(DObject* runner);
};
