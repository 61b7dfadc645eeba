#pragma once
// The level's share of a tic of thinkers, which the object runtime reaches
// through its thinker hooks (hook_fills.cpp fills them).

struct FLevelLocals;
class FThinkerCollection;

// The thinker lists of the level.
FThinkerCollection* LevelThinkers(FLevelLocals* level);
// Resets the game's counters of the tic; true when dynamic lights are on.
bool BeginLevelTic(FLevelLocals* level);
// Re-creates lights, runs actor effects and ticks the dynamic lights after
// the thinkers; profiling counts the lights' time on their own line.
void EndLevelTic(FLevelLocals* level, bool lightsActive, bool profiling);
