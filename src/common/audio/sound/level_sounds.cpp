#include "common/audio/sound/level_sounds.h"

// No channel plays and no sound is loaded until the game's sound engine
// exists, so a level start has nothing to stop or preload yet.
void S_Start()
{
}

void S_ResetMusic()
{
}

void S_PrecacheLevel(FLevelLocals*)
{
}
