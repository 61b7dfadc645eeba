#include "game/level_exit.h"

#include "level/level_locals.h"

FLevelExitRequest LastLevelExit;

void G_ExitLevel(FLevelLocals* level, int position, bool keepFacing)
{
	LastLevelExit.count++;
	LastLevelExit.position = position;
	LastLevelExit.keepFacing = keepFacing;
	if (level != nullptr)
	{
		// Keeping the facing is flag 0x4 of a level change.
		level->ChangeLevel(nullptr, position, keepFacing ? 0x4 : 0, -1);
	}
}
