#include "scripting/frontend/actor_flag_natives.h"

#include "scripting/frontend/actor_flags.h"
#include "scripting/vm/natives.h"
#include "simulation/actors/actor_flag_changes.h"
#include "simulation/actors/states/pointer_selectors.h"
#include "utility/fstring.h"
#include "world/actor.h"

void A_ChangeFlag(AActor* self, const char* flagName, bool value)
{
	ModActorFlag(self, FString(flagName), value, true);
}

bool CheckFlag(AActor* self, const char* flagName, int selector)
{
	AActor* mobj = COPY_AAPTR(self, selector);
	return mobj != nullptr && CheckActorFlag(mobj, flagName, true) != 0;
}

namespace
{

FString StringArgument(VMValue* param, int paramCount, int index)
{
	if (index >= paramCount || param[index].a == nullptr)
	{
		return FString();
	}
	return *static_cast<const FString*>(param[index].a);
}

}

VELMOR_NATIVE(AActor, A_ChangeFlag)
{
	VELMOR_NATIVE_SELF(AActor);
	A_ChangeFlag(self, StringArgument(param, paramCount, 1).GetChars(), paramCount > 2 && param[2].i != 0);
	return 0;
}

VELMOR_NATIVE(AActor, CheckFlag)
{
	VELMOR_NATIVE_SELF(AActor);
	const int selector = paramCount > 2 ? param[2].i : AAPTR_DEFAULT;
	return NativeReturnInt(ret, returnCount, CheckFlag(self, StringArgument(param, paramCount, 1).GetChars(), selector));
}
