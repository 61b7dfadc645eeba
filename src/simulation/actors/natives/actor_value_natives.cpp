// Health, count flags, species, fogs, thresholds and actor pointers.

#include "simulation/actors/natives/actor_values.h"

#include <utility>

#include "level/level_locals.h"
#include "objects/class_registry.h"
#include "world/actor_info.h"
#include "scripting/vm/natives.h"
#include "world/actor.h"
#include "world/actor_flag_bits.h"
#include "simulation/actors/ai/monster_support.h"
#include "world/player.h"
#include "simulation/actors/states/pointer_selectors.h"

namespace
{

// The level totals an actor counts toward, with the rules the spawning code
// counts by.
void CountActor(AActor* actor, int sign)
{
	FLevelLocals* level = actor->Level;
	if (level == nullptr)
	{
		return;
	}
	if ((actor->flags & MF_COUNTKILL) && !(actor->flags & MF_FRIENDLY) && actor->health > 0)
	{
		level->total_monsters += sign;
	}
	if (actor->flags & MF_COUNTITEM)
	{
		level->total_items += sign;
	}
	if (actor->flags5 & MF5_COUNTSECRET)
	{
		level->total_secrets += sign;
	}
}

void ChangeFlag(uint32_t& flags, uint32_t bit, int value)
{
	if (value == -1)
	{
		return;
	}
	if (value != 0)
	{
		flags |= bit;
	}
	else
	{
		flags &= ~bit;
	}
}

}

void A_SetHealth(AActor* self, int health, int selector)
{
	AActor* mobj = COPY_AAPTR(self, selector);
	if (mobj == nullptr)
	{
		return;
	}
	if (health < 1)
	{
		health = 1;
	}
	mobj->health = health;
	if (player_t* player = mobj->player)
	{
		player->health = health;
		if (player->mo != nullptr)
		{
			player->mo->health = health;
		}
	}
}

void A_ResetHealth(AActor* self, int selector)
{
	AActor* mobj = COPY_AAPTR(self, selector);
	if (mobj == nullptr)
	{
		return;
	}
	player_t* player = mobj->player;
	if (player != nullptr && player->mo != nullptr && player->mo->health > 0)
	{
		const AActor* defaults = GetDefaultByType(player->mo->GetClass());
		player->mo->health = defaults->health;
		player->health = defaults->health;
	}
	else if (mobj->health > 0)
	{
		mobj->health = mobj->SpawnHealth();
	}
}

void A_ChangeCountFlags(AActor* self, int kill, int item, int secret)
{
	CountActor(self, -1);
	ChangeFlag(self->flags, MF_COUNTKILL, kill);
	ChangeFlag(self->flags, MF_COUNTITEM, item);
	ChangeFlag(self->flags5, MF5_COUNTSECRET, secret);
	CountActor(self, 1);
}

void A_SetSpecies(AActor* self, FName species, int selector)
{
	if (AActor* mobj = COPY_AAPTR(self, selector))
	{
		mobj->Species = species;
	}
}

void A_SetTeleFog(AActor* self, PClassActor* source, PClassActor* destination)
{
	self->TeleFogSourceType = source;
	self->TeleFogDestType = destination;
}

void A_SwapTeleFog(AActor* self)
{
	if (self->TeleFogSourceType != self->TeleFogDestType)
	{
		std::swap(self->TeleFogSourceType, self->TeleFogDestType);
	}
}

void A_SetChaseThreshold(AActor* self, int threshold, bool setDefault, int selector)
{
	AActor* mobj = COPY_AAPTR(self, selector);
	if (mobj == nullptr)
	{
		return;
	}
	if (threshold < 0)
	{
		threshold = 0;
	}
	if (setDefault)
	{
		mobj->DefThreshold = threshold;
	}
	else
	{
		mobj->threshold = threshold;
	}
}

void A_RearrangePointers(AActor* self, int newTarget, int newMaster, int newTracer, int flags)
{
	AActor* const oldTarget = self->target.Get();
	AActor* const oldMaster = self->master.Get();
	AActor* const oldTracer = self->tracer.Get();

	switch (newTarget)
	{
	case AAPTR_NULL:
		self->target = nullptr;
		break;
	case AAPTR_MASTER:
		self->target = oldMaster;
		break;
	case AAPTR_TRACER:
		self->target = oldTracer;
		break;
	default:
		break;
	}
	if ((newTarget == AAPTR_MASTER || newTarget == AAPTR_TRACER) && !(flags & PTROP_UNSAFETARGET))
	{
		VerifyTargetChain(self, true);
	}

	switch (newMaster)
	{
	case AAPTR_NULL:
		self->master = nullptr;
		break;
	case AAPTR_TARGET:
		self->master = oldTarget;
		break;
	case AAPTR_TRACER:
		self->master = oldTracer;
		break;
	default:
		break;
	}
	if ((newMaster == AAPTR_TARGET || newMaster == AAPTR_TRACER) && !(flags & PTROP_UNSAFEMASTER))
	{
		VerifyMasterChain(self);
	}

	switch (newTracer)
	{
	case AAPTR_NULL:
		self->tracer = nullptr;
		break;
	case AAPTR_TARGET:
		self->tracer = oldTarget;
		break;
	case AAPTR_MASTER:
		self->tracer = oldMaster;
		break;
	default:
		break;
	}
}

void A_TransferPointer(AActor* self, int source, int recipient, int sourceField, int recipientField, int flags)
{
	AActor* sourceActor = COPY_AAPTR(self, source);
	AActor* recipientActor = COPY_AAPTR(self, recipient);
	if (sourceActor == nullptr || recipientActor == nullptr)
	{
		return;
	}
	AActor* value = COPY_AAPTR(sourceActor, sourceField);
	// An actor pointing to itself would make chases and chains loop.
	if (value == recipientActor)
	{
		value = nullptr;
	}
	ASSIGN_AAPTR(recipientActor, recipientField != 0 ? recipientField : sourceField, value, flags);
}

void A_CopyFriendliness(AActor* self, int selector)
{
	if (self->player != nullptr)
	{
		return;
	}
	if (AActor* source = COPY_AAPTR(self, selector))
	{
		self->CopyFriendliness(source, false, false);
	}
}

namespace
{

int ValueInt(VMValue* param, int paramCount, int index, int fallback)
{
	return index < paramCount ? param[index].i : fallback;
}

}

VELMOR_NATIVE(AActor, A_SetHealth)
{
	VELMOR_NATIVE_SELF(AActor);
	A_SetHealth(self, ValueInt(param, paramCount, 1, 0), ValueInt(param, paramCount, 2, AAPTR_DEFAULT));
	return 0;
}

VELMOR_NATIVE(AActor, A_ResetHealth)
{
	VELMOR_NATIVE_SELF(AActor);
	A_ResetHealth(self, ValueInt(param, paramCount, 1, AAPTR_DEFAULT));
	return 0;
}

VELMOR_NATIVE(AActor, A_ChangeCountFlags)
{
	VELMOR_NATIVE_SELF(AActor);
	A_ChangeCountFlags(self, ValueInt(param, paramCount, 1, -1), ValueInt(param, paramCount, 2, -1),
		ValueInt(param, paramCount, 3, -1));
	return 0;
}

VELMOR_NATIVE(AActor, A_SetSpecies)
{
	VELMOR_NATIVE_SELF(AActor);
	A_SetSpecies(self, FName(ENamedName(ValueInt(param, paramCount, 1, NAME_None))),
		ValueInt(param, paramCount, 2, AAPTR_DEFAULT));
	return 0;
}

VELMOR_NATIVE(AActor, A_SetTeleFog)
{
	VELMOR_NATIVE_SELF(AActor);
	A_SetTeleFog(self, paramCount > 1 ? static_cast<PClassActor*>(param[1].a) : nullptr,
		paramCount > 2 ? static_cast<PClassActor*>(param[2].a) : nullptr);
	return 0;
}

VELMOR_NATIVE(AActor, A_SwapTeleFog)
{
	VELMOR_NATIVE_SELF(AActor);
	A_SwapTeleFog(self);
	return 0;
}

VELMOR_NATIVE(AActor, A_SetChaseThreshold)
{
	VELMOR_NATIVE_SELF(AActor);
	A_SetChaseThreshold(self, ValueInt(param, paramCount, 1, 0), ValueInt(param, paramCount, 2, 0) != 0,
		ValueInt(param, paramCount, 3, AAPTR_DEFAULT));
	return 0;
}

VELMOR_NATIVE(AActor, A_RearrangePointers)
{
	VELMOR_NATIVE_SELF(AActor);
	A_RearrangePointers(self, ValueInt(param, paramCount, 1, 0), ValueInt(param, paramCount, 2, AAPTR_DEFAULT),
		ValueInt(param, paramCount, 3, AAPTR_DEFAULT), ValueInt(param, paramCount, 4, 0));
	return 0;
}

VELMOR_NATIVE(AActor, A_TransferPointer)
{
	VELMOR_NATIVE_SELF(AActor);
	A_TransferPointer(self, ValueInt(param, paramCount, 1, 0), ValueInt(param, paramCount, 2, 0),
		ValueInt(param, paramCount, 3, 0), ValueInt(param, paramCount, 4, 0), ValueInt(param, paramCount, 5, 0));
	return 0;
}

VELMOR_NATIVE(AActor, A_CopyFriendliness)
{
	VELMOR_NATIVE_SELF(AActor);
	A_CopyFriendliness(self, ValueInt(param, paramCount, 1, AAPTR_MASTER));
	return 0;
}
