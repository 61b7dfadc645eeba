#pragma once
// Ending the running level normally, toward the next map.

struct FLevelLocals;

// The last exit asked for: tests and the intermission read it.
struct FLevelExitRequest
{
	int count = 0;
	int position = 0;
	bool keepFacing = false;
};
extern FLevelExitRequest LastLevelExit;

// Leaves level for its next map at the start position.
void G_ExitLevel(FLevelLocals* level, int position, bool keepFacing);
