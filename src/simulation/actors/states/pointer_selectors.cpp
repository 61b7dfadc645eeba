#include "simulation/actors/states/pointer_selectors.h"

#include "world/actor_info.h"
#include "scripting/vm/natives.h"
#include "world/actor.h"
#include "world/player.h"
#include "simulation/actors/aiming.h"
#include "simulation/actors/weapon_layers.h"

namespace
{

AActor* PlayerActor(int number)
{
	if (number < 0 || number >= MAXPLAYERS || !playeringame[number])
	{
		return nullptr;
	}
	return players[number].mo;
}

AActor* AimTarget(AActor* origin)
{
	AActor* lineTarget = nullptr;
	// Aiming for a selector follows only the portals a hitscan would.
	P_BulletSlope(origin, &lineTarget, ALF_PORTALRESTRICT);
	return lineTarget;
}

bool IsMissile(AActor* actor, bool precise)
{
	if (actor->flags & MF_MISSILE)
	{
		return true;
	}
	if (!precise)
	{
		return false;
	}
	AActor* defaults = GetDefaultByType(actor->GetClass());
	return defaults != nullptr && (defaults->flags & MF_MISSILE) != 0;
}

// Walks the relation from self; when it leads back into the part of the
// chain already walked, self's own relation is cut.
template<class Relation, class Follow>
void VerifyChain(AActor* self, Relation relation, Follow follows)
{
	AActor* origin = self;
	AActor* next = relation(self).Get();
	while (next != nullptr && follows(next))
	{
		for (AActor* compare = self;; compare = relation(compare).Get())
		{
			if (compare == next)
			{
				relation(self) = nullptr;
				return;
			}
			if (compare == origin || compare == nullptr)
			{
				break;
			}
		}
		origin = next;
		next = relation(next).Get();
	}
}
}

AActor* COPY_AAPTREX(FLevelLocals* /*level*/, AActor* origin, int selector)
{
	if (selector == AAPTR_DEFAULT)
	{
		return origin;
	}
	if (origin != nullptr && origin->player != nullptr)
	{
		switch (selector & AAPTR_PLAYER_GETTARGET)
		{
		case AAPTR_PLAYER_CONVERSATION:
			return origin->player->ConversationNPC.Get();
		case AAPTR_PLAYER_LINETARGET:
			return AimTarget(origin);
		default:
			break;
		}
	}
	if (origin != nullptr)
	{
		switch (selector & AAPTR_GET_RELATION)
		{
		case AAPTR_TARGET:
			return origin->target.Get();
		case AAPTR_MASTER:
			return origin->master.Get();
		case AAPTR_TRACER:
			return origin->tracer.Get();
		case AAPTR_FRIENDPLAYER:
			return origin->FriendPlayer != 0 ? PlayerActor(origin->FriendPlayer - 1) : nullptr;
		case AAPTR_LINETARGET:
			return AimTarget(origin);
		default:
			break;
		}
	}
	switch (selector & AAPTR_GET_PLAYER_OR_NULL)
	{
	case AAPTR_NULL:
		return nullptr;
	case AAPTR_PLAYER1:
		return PlayerActor(0);
	case AAPTR_PLAYER2:
		return PlayerActor(1);
	case AAPTR_PLAYER3:
		return PlayerActor(2);
	case AAPTR_PLAYER4:
		return PlayerActor(3);
	case AAPTR_PLAYER5:
		return PlayerActor(4);
	case AAPTR_PLAYER6:
		return PlayerActor(5);
	case AAPTR_PLAYER7:
		return PlayerActor(6);
	case AAPTR_PLAYER8:
		return PlayerActor(7);
	default:
		return origin;
	}
}

AActor* COPY_AAPTR(AActor* origin, int selector)
{
	return origin != nullptr ? COPY_AAPTREX(origin->Level, origin, selector) : nullptr;
}

void VerifyTargetChain(AActor* self, bool preciseMissileCheck)
{
	if (self == nullptr || !IsMissile(self, preciseMissileCheck))
	{
		return;
	}
	VerifyChain(self, [](AActor* actor) -> TObjPtr<AActor>& { return actor->target; },
		[preciseMissileCheck](AActor* actor) { return IsMissile(actor, preciseMissileCheck); });
}

void VerifyMasterChain(AActor* self)
{
	if (self == nullptr)
	{
		return;
	}
	VerifyChain(self, [](AActor* actor) -> TObjPtr<AActor>& { return actor->master; }, [](AActor*) { return true; });
}

void ASSIGN_AAPTR(AActor* to, int slot, AActor* actor, int flags)
{
	if (to == nullptr)
	{
		return;
	}
	switch (slot)
	{
	case AAPTR_TARGET:
		to->target = actor;
		if (!(flags & PTROP_UNSAFETARGET))
		{
			VerifyTargetChain(to, true);
		}
		break;
	case AAPTR_MASTER:
		to->master = actor;
		if (!(flags & PTROP_UNSAFEMASTER))
		{
			VerifyMasterChain(to);
		}
		break;
	case AAPTR_TRACER:
		to->tracer = actor;
		break;
	default:
		break;
	}
}

static AActor* GetPointerDirect(AActor* self, int selector)
{
	return COPY_AAPTR(self, selector);
}

VELMOR_NATIVE_DIRECT(AActor, GetPointer, GetPointerDirect)
{
	VELMOR_NATIVE_SELF(AActor);
	const int selector = paramCount > 1 ? param[1].i : AAPTR_DEFAULT;
	return NativeReturnPointer(ret, returnCount, COPY_AAPTR(self, selector));
}
