#pragma once
// Line specials run directly.

#include "utility/tarray.h"

class AActor;
struct FLevelLocals;
struct line_t;

// Runs special with the five arguments, activator as its activator.
int P_ExecuteSpecial(FLevelLocals* level, int special, line_t* line, AActor* activator, bool backSide, int arg1,
	int arg2, int arg3, int arg4, int arg5);

// Until the special table exists every run is recorded here and answers
// SpecialResult, so callers can be followed.
struct FSpecialRun
{
	int special;
	line_t* line;
	AActor* activator;
	bool backSide;
	int args[5];
};
extern TArray<FSpecialRun> SpecialRuns;
extern int SpecialResult;
