#include "simulation/specials/specials.h"

int P_ExecuteSpecial(FLevelLocals*, int, line_t*, AActor*, bool, int, int, int, int, int)
{
	// The special table arrives with the line specials.
	return 0;
}
