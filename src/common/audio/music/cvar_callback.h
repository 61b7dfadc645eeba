#pragma once
// Runs a variable's change callback as a change would, so that the music
// library receives a value again.

#include "console/cvars.h"

inline void RunMusicCVarCallback(FBaseCVar* variable)
{
	if (variable != nullptr && variable->GetCallback() != nullptr && !variable->InCallback())
		variable->GetCallback()(*variable);
}
