#include "simulation/specials/specials.h"

TArray<FSpecialRun> SpecialRuns;
int SpecialResult = 0;

int P_ExecuteSpecial(FLevelLocals*, int special, line_t* line, AActor* activator, bool backSide, int arg1, int arg2,
	int arg3, int arg4, int arg5)
{
	SpecialRuns.Push({ special, line, activator, backSide, { arg1, arg2, arg3, arg4, arg5 } });
	return SpecialResult;
}
