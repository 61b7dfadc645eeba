#pragma once
// The slideshows map scripts start: the game flow above the world runs
// them (game/hook_fills.cpp fills the entry at start-up). Unfilled,
// nothing is shown.

#include "utility/name.h"

struct FLevelLocals;

struct FACSPresentationHooks
{
	// The named slideshow (none: the level's own) shown as an intermission
	// that the game enters in the given state.
	void (*StartSlideshow)(FLevelLocals* level, FName slideshow, int state) = nullptr;
};
extern FACSPresentationHooks ACSPresentationHooks;
