#include "level/gamedefs/thing_numbers.h"

#include <climits>

#include "objects/class_registry.h"
#include "scripting/vm/natives.h"
#include "world/actor.h"

TMap<int, PClassActor*> SpawnNumberMap;
TMap<int, PClassActor*> ConversationIDMap;
TMap<int, PClassActor*>& SpawnableThings = SpawnNumberMap;
TMap<int, PClassActor*>& StrifeTypes = ConversationIDMap;

void ClearStrifeTypes()
{
	ConversationIDMap.Clear();
}

PClassActor* P_GetSpawnableType(int spawnnum)
{
	if (spawnnum < 0)
	{
		// INT_MIN has no positive counterpart; negating it would overflow.
		if (spawnnum == INT_MIN || -spawnnum >= FName::NameData.NumNames)
		{
			return nullptr;
		}
		PClass* cls = PClass::FindClass(FName(ENamedName(-spawnnum)));
		if (cls == nullptr || !cls->IsDescendantOf(PClass::FindClass(NAME_Actor)))
		{
			return nullptr;
		}
		return cls;
	}
	PClassActor** found = SpawnNumberMap.CheckKey(spawnnum);
	return found != nullptr ? *found : nullptr;
}

VELMOR_NATIVE_DIRECT(AActor, GetSpawnableType, P_GetSpawnableType)
{
	return NativeReturnPointer(ret, returnCount, P_GetSpawnableType(paramCount > 0 ? param[0].i : 0));
}
