#include "simulation/actors/ai/monster_support.h"

#include <algorithm>

#include "console/cvars.h"
#include "scripting/frontend/actor_info.h"
#include "scripting/vm/vm.h"
#include "simulation/actors/ai/monster_move.h"
#include "simulation/actors/state_labels.h"
#include "utility/checks.h"

EXTERN_CVAR(Int, deathmatch)

int ActorTeam(const AActor* actor)
{
	if (actor->player != nullptr)
	{
		return actor->player->userinfo.GetTeam();
	}
	if (actor->FriendPlayer != 0 && actor->FriendPlayer <= MAXPLAYERS)
	{
		return players[actor->FriendPlayer - 1].userinfo.GetTeam();
	}
	return TEAM_NONE;
}

AActor* NextWithTid(FLevelLocals* level, int tid, AActor* from)
{
	if (level == nullptr)
	{
		return nullptr;
	}
	AActor* actor = from != nullptr ? from->tidNext : level->TIDHash[tid & 127];
	while (actor != nullptr && actor->tid != tid)
	{
		actor = actor->tidNext;
	}
	return actor;
}

AActor* FirstWithTidOfClass(FLevelLocals* level, int tid, PClass* cls)
{
	if (tid == 0 || cls == nullptr)
	{
		return nullptr;
	}
	for (AActor* actor = NextWithTid(level, tid, nullptr); actor != nullptr; actor = NextWithTid(level, tid, actor))
	{
		if (actor->IsKindOf(cls))
		{
			return actor;
		}
	}
	return nullptr;
}

PClass* FindActorClass(const char* name)
{
	PClass* cls = PClass::FindClass(name);
	PClass* root = RUNTIME_CLASS(AActor);
	return cls != nullptr && root != nullptr && cls->IsDescendantOf(root) ? cls : nullptr;
}

int MassacreActor(AActor* actor)
{
	if (actor->health <= 0)
	{
		return 0;
	}
	actor->flags |= MF_SHOOTABLE;
	actor->flags2 &= ~(MF2_DORMANT | MF2_INVULNERABLE);
	actor->health = 0;
	actor->Die(nullptr, nullptr, 0, NAME_Massacre);
	return 1;
}

FState* GetRaiseState(AActor* actor)
{
	if (!(actor->flags & MF_CORPSE))
	{
		return nullptr;
	}
	// A body still falling is raised only from a state that allows it.
	if (actor->tics != -1 && (actor->curstate == nullptr || !actor->curstate->GetCanRaise()))
	{
		return nullptr;
	}
	if (IsPlayerPawn(actor))
	{
		return nullptr;
	}
	return FindState(actor->GetClass(), NAME_Raise);
}

void ReviveActor(AActor* actor)
{
	const AActor* defaults = GetDefaultByType(actor->GetClass());
	actor->tics = 0;
	actor->flags = defaults->flags;
	actor->flags2 = defaults->flags2;
	actor->flags3 = defaults->flags3;
	actor->flags4 = defaults->flags4;
	actor->flags5 = defaults->flags5;
	actor->flags6 = defaults->flags6;
	actor->flags7 = defaults->flags7;
	actor->flags8 = defaults->flags8;
	actor->flags9 = defaults->flags9;
	actor->renderflags = (actor->renderflags & ~RF_INVISIBLE) | (defaults->renderflags & RF_INVISIBLE);
	actor->DamageType = defaults->DamageType;
	actor->health = actor->SpawnHealth();
	actor->target = nullptr;
	actor->lastenemy = nullptr;
	if (actor->Level != nullptr && (actor->flags & MF_COUNTKILL) && !(actor->flags & MF_FRIENDLY))
	{
		actor->Level->total_monsters++;
	}
}

void CopyFriendliness(AActor* actor, const AActor* other)
{
	actor->flags = (actor->flags & ~MF_FRIENDLY) | (other->flags & MF_FRIENDLY);
	actor->FriendPlayer = other->FriendPlayer;
}

void PlayActiveSound(AActor* actor)
{
	if (actor->ActiveSound.isvalid())
	{
		MonsterMoveServices.StartSound(actor, CHAN_VOICE, actor->ActiveSound, 1.f, ATTN_IDLE);
	}
}
