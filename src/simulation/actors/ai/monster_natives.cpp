// The script natives of monster walking, looking, chasing, facing, dying
// and item glue. Plain methods: self comes first, then the arguments in
// declaration order; missing trailing arguments take their declared
// defaults.

#include "scripting/vm/errors.h"
#include "scripting/vm/natives.h"
#include "world/actor.h"
#include "simulation/actors/ai/boss_death.h"
#include "simulation/actors/ai/chase.h"
#include "simulation/actors/ai/corpse_queue.h"
#include "simulation/actors/ai/facing.h"
#include "simulation/actors/ai/item_glue.h"
#include "simulation/actors/ai/look_actions.h"
#include "simulation/actors/ai/monster_move.h"
#include "simulation/actors/ai/resurrection.h"
#include "simulation/actors/ai/target_acquisition.h"
#include "simulation/actors/states/label_storage.h"

namespace
{

int IntArgument(VMValue* param, int paramCount, int index, int fallback)
{
	return index < paramCount ? param[index].i : fallback;
}

double FloatArgument(VMValue* param, int paramCount, int index, double fallback)
{
	return index < paramCount ? param[index].f : fallback;
}

template<class T>
T* PointerArgument(VMValue* param, int paramCount, int index)
{
	return index < paramCount ? static_cast<T*>(param[index].a) : nullptr;
}

FState* LabelArgument(AActor* self, VMValue* param, int paramCount, int index)
{
	return StateLabels.GetState(IntArgument(param, paramCount, index, 0), self->GetClass(), false);
}

// The label the chase natives take by default: the class's own melee and
// missile states.
constexpr const char* CHASE_DEFAULT_LABEL = "_a_chase_default";

bool IsChaseDefault(int labelNumber)
{
	return labelNumber >= FStateLabelStorage::NameBase &&
		NativeName(labelNumber - FStateLabelStorage::NameBase) == FName(CHASE_DEFAULT_LABEL);
}

// Flags above these bits are reserved and never reach the chase.
constexpr int CHASE_FLAG_MASK = 0x3FFFFFFF;

void ChaseWithStates(AActor* self, FState* melee, FState* missile, int flags)
{
	A_DoChase(self, (flags & CHASE_FASTCHASE) != 0, melee, missile, !(flags & CHASE_NOPLAYACTIVE),
		(flags & CHASE_NIGHTMAREFAST) != 0, (flags & CHASE_DONTMOVE) != 0, flags & CHASE_FLAG_MASK);
}

}

VELMOR_NATIVE(AActor, MonsterMove)
{
	VELMOR_NATIVE_SELF(AActor);
	return NativeReturnInt(ret, returnCount, P_SmartMove(self));
}

VELMOR_NATIVE(AActor, NewChaseDir)
{
	VELMOR_NATIVE_SELF(AActor);
	P_NewChaseDir(self);
	return 0;
}

VELMOR_NATIVE(AActor, RandomChaseDir)
{
	VELMOR_NATIVE_SELF(AActor);
	P_RandomChaseDir(self);
	return 0;
}

VELMOR_NATIVE(AActor, A_Wander)
{
	VELMOR_NATIVE_SELF(AActor);
	A_Wander(self, IntArgument(param, paramCount, 1, 0));
	return 0;
}

VELMOR_NATIVE(AActor, SoundAlert)
{
	VELMOR_NATIVE_SELF(AActor);
	P_NoiseAlert(self, PointerArgument<AActor>(param, paramCount, 1), IntArgument(param, paramCount, 2, 0) != 0,
		FloatArgument(param, paramCount, 3, 0));
	return 0;
}

VELMOR_NATIVE(AActor, IsVisible)
{
	VELMOR_NATIVE_SELF(AActor);
	return NativeReturnInt(ret, returnCount,
		P_IsVisible(self, PointerArgument<AActor>(param, paramCount, 1), IntArgument(param, paramCount, 2, 0) != 0,
			PointerArgument<const FLookExParams>(param, paramCount, 3)));
}

VELMOR_NATIVE(AActor, LookForMonsters)
{
	VELMOR_NATIVE_SELF(AActor);
	return NativeReturnInt(ret, returnCount, P_LookForMonsters(self));
}

VELMOR_NATIVE(AActor, LookForTID)
{
	VELMOR_NATIVE_SELF(AActor);
	return NativeReturnInt(ret, returnCount, P_LookForTID(self, IntArgument(param, paramCount, 1, 0) != 0,
		PointerArgument<const FLookExParams>(param, paramCount, 2)));
}

VELMOR_NATIVE(AActor, LookForEnemies)
{
	VELMOR_NATIVE_SELF(AActor);
	return NativeReturnInt(ret, returnCount, P_LookForEnemies(self, IntArgument(param, paramCount, 1, 0) != 0,
		PointerArgument<const FLookExParams>(param, paramCount, 2)));
}

VELMOR_NATIVE(AActor, LookForPlayers)
{
	VELMOR_NATIVE_SELF(AActor);
	return NativeReturnInt(ret, returnCount, P_LookForPlayers(self, IntArgument(param, paramCount, 1, 0) != 0,
		PointerArgument<const FLookExParams>(param, paramCount, 2)));
}

VELMOR_NATIVE(AActor, LookForEnemiesEx)
{
	VELMOR_NATIVE_SELF(AActor);
	auto* targets = PointerArgument<TArray<AActor*>>(param, paramCount, 1);
	if (targets == nullptr)
	{
		ThrowAbortException(X_OTHER, "No targets array passed");
	}
	return NativeReturnInt(ret, returnCount,
		LookForEnemiesEx(self, *targets, FloatArgument(param, paramCount, 2, -1), IntArgument(param, paramCount, 3, 0) != 0,
			IntArgument(param, paramCount, 4, 0) != 0, PointerArgument<const FLookExParams>(param, paramCount, 5)));
}

VELMOR_NATIVE(AActor, A_Look)
{
	VELMOR_NATIVE_SELF(AActor);
	A_Look(self);
	return 0;
}

VELMOR_NATIVE(AActor, A_LookEx)
{
	VELMOR_NATIVE_SELF(AActor);
	A_LookEx(self, IntArgument(param, paramCount, 1, 0), FloatArgument(param, paramCount, 2, 0),
		FloatArgument(param, paramCount, 3, 0), FloatArgument(param, paramCount, 4, 0),
		FloatArgument(param, paramCount, 5, 0), LabelArgument(self, param, paramCount, 6));
	return 0;
}

VELMOR_NATIVE(AActor, A_Look2)
{
	VELMOR_NATIVE_SELF(AActor);
	A_Look2(self);
	return 0;
}

VELMOR_NATIVE(AActor, A_ClearLastHeard)
{
	VELMOR_NATIVE_SELF(AActor);
	A_ClearLastHeard(self);
	return 0;
}

VELMOR_NATIVE(AActor, A_Chase)
{
	VELMOR_NATIVE_SELF(AActor);
	const int melee = IntArgument(param, paramCount, 1, 0);
	const int missile = IntArgument(param, paramCount, 2, 0);
	if (IsChaseDefault(melee) && IsChaseDefault(missile))
	{
		A_Chase(self);
		return 0;
	}
	const int flags = IntArgument(param, paramCount, 3, 0);
	FState* meleeState = LabelArgument(self, param, paramCount, 1);
	FState* missileState = LabelArgument(self, param, paramCount, 2);
	if ((flags & CHASE_RESURRECT) && P_CheckForResurrection(self, false))
	{
		return 0;
	}
	ChaseWithStates(self, meleeState, missileState, flags);
	return 0;
}

VELMOR_NATIVE(AActor, A_DoChase)
{
	VELMOR_NATIVE_SELF(AActor);
	const int flags = IntArgument(param, paramCount, 3, 0);
	if ((flags & CHASE_RESURRECT) && P_CheckForResurrection(self, false))
	{
		return 0;
	}
	ChaseWithStates(self, PointerArgument<FState>(param, paramCount, 1), PointerArgument<FState>(param, paramCount, 2),
		flags);
	return 0;
}

// The arch-vile's chase: a corpse at the next step is raised with the heal
// frames (the arch-vile's own when the raiser has none), else it chases.
VELMOR_NATIVE(AActor, A_VileChase)
{
	VELMOR_NATIVE_SELF(AActor);
	if (!P_CheckForResurrection(self, true))
	{
		A_Chase(self);
	}
	return 0;
}

VELMOR_NATIVE(AActor, A_CheckForResurrection)
{
	VELMOR_NATIVE_SELF(AActor);
	const FSoundID sound = FSoundID::fromInt(IntArgument(param, paramCount, 2, 0));
	return NativeReturnInt(ret, returnCount,
		P_CheckForResurrection(self, false, PointerArgument<FState>(param, paramCount, 1), sound));
}

VELMOR_NATIVE(AActor, CheckMeleeRange)
{
	VELMOR_NATIVE_SELF(AActor);
	return NativeReturnInt(ret, returnCount, P_CheckMeleeRange(self, FloatArgument(param, paramCount, 1, -1)));
}

VELMOR_NATIVE(AActor, CheckMissileRange)
{
	VELMOR_NATIVE_SELF(AActor);
	return NativeReturnInt(ret, returnCount, CheckMissileRange(self));
}

VELMOR_NATIVE(AActor, HitFriend)
{
	VELMOR_NATIVE_SELF(AActor);
	return NativeReturnInt(ret, returnCount, P_HitFriend(self));
}

VELMOR_NATIVE(AActor, A_NoBlocking)
{
	VELMOR_NATIVE_SELF(AActor);
	A_Unblock(self, IntArgument(param, paramCount, 1, 1) != 0);
	return 0;
}

VELMOR_NATIVE(AActor, A_QueueCorpse)
{
	VELMOR_NATIVE_SELF(AActor);
	A_QueueCorpse(self);
	return 0;
}

VELMOR_NATIVE(AActor, A_DeQueueCorpse)
{
	VELMOR_NATIVE_SELF(AActor);
	A_DeQueueCorpse(self);
	return 0;
}

static void PrintPickupMessageDirect(bool localview, const FString& text)
{
	PrintPickupMessage(localview, text);
}

VELMOR_NATIVE_DIRECT(AInventory, PrintPickupMessage, PrintPickupMessageDirect)
{
	static const FString empty;
	const bool localview = IntArgument(param, paramCount, 0, 0) != 0;
	PrintPickupMessage(localview, paramCount > 1 && param[1].a != nullptr ? NativeStringParam(param, 1) : empty);
	return 0;
}

VELMOR_NATIVE(AActor, A_Face)
{
	VELMOR_NATIVE_SELF(AActor);
	A_Face(self, PointerArgument<AActor>(param, paramCount, 1), FloatArgument(param, paramCount, 2, 0),
		FloatArgument(param, paramCount, 3, 270), FloatArgument(param, paramCount, 4, 0),
		FloatArgument(param, paramCount, 5, 0), IntArgument(param, paramCount, 6, 0),
		FloatArgument(param, paramCount, 7, 0));
	return 0;
}

VELMOR_NATIVE(AActor, A_MonsterRail)
{
	VELMOR_NATIVE_SELF(AActor);
	A_MonsterRail(self);
	return 0;
}

VELMOR_NATIVE(AActor, CheckBossDeath)
{
	VELMOR_NATIVE_SELF(AActor);
	return NativeReturnInt(ret, returnCount, CheckBossDeath(self));
}

VELMOR_NATIVE(AActor, A_BossDeath)
{
	VELMOR_NATIVE_SELF(AActor);
	A_BossDeath(self);
	return 0;
}

VELMOR_NATIVE(AActor, A_Pain)
{
	VELMOR_NATIVE_SELF(AActor);
	A_Pain(self);
	return 0;
}

VELMOR_NATIVE(AActor, A_ClassBossHealth)
{
	VELMOR_NATIVE_SELF(AActor);
	A_ClassBossHealth(self);
	return 0;
}
