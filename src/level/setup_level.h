#pragma once
// Turning a level name into a running level, freeing a level's map data, and
// the play code's start-up and shut-down.

struct FLevelLocals;

// Frees the previous map, loads the level's MapName and places the players
// at the start spots of the position number. Raises a recoverable error
// when the map cannot be opened; the level is empty then.
void P_SetupLevel(FLevelLocals* level, int position, bool newGame);
void P_FreeLevelData(bool fullgc = true);
void P_Init();
void P_Shutdown();
