#pragma once
// Replay gain: a per-song factor that brings songs to a common loudness,
// stored in replaygain.ini and measured once when missing.

#include "console/cvars.h"
#include "utility/fstring.h"

// Sets the playing music's replay-gain factor (and key) for the named song,
// played on that MIDI device (-1 the chosen one) with that argument.
void ApplyReplayGain(const char* musicName, int playerType, const char* playerArgument);
// The path of replaygain.ini.
FString ReplayGainFile();
// Forgets the table, so that the next song reads the file again.
void ResetReplayGainTable();

EXTERN_CVAR(Bool, mus_usereplaygain)
EXTERN_CVAR(Bool, mus_calcgain)
