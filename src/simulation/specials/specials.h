#pragma once
// Line specials run directly.

class AActor;
struct FLevelLocals;
struct line_t;

// Runs special with the five arguments, activator as its activator.
int P_ExecuteSpecial(FLevelLocals* level, int special, line_t* line, AActor* activator, bool backSide, int arg1,
	int arg2, int arg3, int arg4, int arg5);
