#include "simulation/movement/hook_fills.h"

#include "objects/thinker.h"
#include "simulation/movement/thinker_tic.h"

void InstallMovementHooks()
{
	ThinkerLevelHooks.LevelThinkers = LevelThinkers;
	ThinkerLevelHooks.BeginTic = BeginLevelTic;
	ThinkerLevelHooks.EndTic = EndLevelTic;
}
