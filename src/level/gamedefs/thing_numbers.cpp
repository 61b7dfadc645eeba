#include "level/gamedefs/thing_numbers.h"

TMap<int, PClassActor*> SpawnableThings;
TMap<int, PClassActor*> StrifeTypes;

void ClearStrifeTypes()
{
	StrifeTypes.Clear();
}
