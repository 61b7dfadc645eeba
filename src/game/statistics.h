#pragma once
// Statistics of the game in progress: the episode it began with, which the
// level object names to scripts.

#include "utility/fstring.h"

// A new game starting at the map: the start episode becomes the MAPINFO
// episode that starts there, in a single-player game only.
void STAT_StartNewGame(const char* mapname);
// The start episode's name as MAPINFO gives it; empty when there is none.
FString STAT_EpisodeName();
