#include "simulation/actors/ai/monster_support.h"

#include <algorithm>

#include "console/cvars.h"
#include "world/actor_info.h"
#include "scripting/vm/vm.h"
#include "simulation/actors/ai/monster_move.h"
#include "world/state_labels.h"
#include "utility/checks.h"
#include "world/world_state.h"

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
