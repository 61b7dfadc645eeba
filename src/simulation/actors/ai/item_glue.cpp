#include "simulation/actors/ai/item_glue.h"

#include "level/level_locals.h"
#include "objects/class_registry.h"
#include "world/actor_info.h"
#include "scripting/vm/vm.h"
#include "world/actor.h"
#include "world/actor_hooks.h"
#include "simulation/actors/ai/monster_move.h"
#include "simulation/actors/ai/monster_support.h"

namespace
{

// A script function of a class, looked up on first use.
VMFunction* ScriptFunction(VMFunction*& cache, FName className, const char* name)
{
	if (cache == nullptr)
	{
		PClass::FindFunction(&cache, className, FName(name));
	}
	return cache;
}

VMValue ClassArgument(PClassActor* cls)
{
	return VMValue(static_cast<void*>(cls));
}

}

void A_Unblock(AActor* actor, bool drop)
{
	if (actor->flags & MF_STEALTH)
	{
		actor->Alpha = 1;
		actor->visdir = 0;
	}
	actor->flags &= ~MF_SOLID;

	if (PClass* dropType = actor->Conversation != nullptr ? actor->Conversation->DropType : nullptr)
	{
		// A talker drops what its dialogue names, and nothing else.
		P_DropItem(actor, dropType, -1, 256);
		actor->Conversation = nullptr;
		return;
	}
	actor->Conversation = nullptr;
	if (!drop || IsPlayerPawn(actor))
	{
		return;
	}
	const FActorInfo* info = ActorInfo(actor->GetClass());
	for (FDropItem* item = info != nullptr ? info->DropItems : nullptr; item != nullptr; item = item->Next)
	{
		if (item->Name == NAME_None)
		{
			continue;
		}
		if (PClass* type = FindActorClass(item->Name.GetChars()))
		{
			P_DropItem(actor, type, item->Amount, item->Probability);
		}
	}
}

AActor* P_DropItem(AActor* source, PClassActor* type, int amount, int chance)
{
	static VMFunction* dropItem = nullptr;
	if (ScriptFunction(dropItem, NAME_Actor, "A_DropItem") == nullptr)
	{
		return nullptr;
	}
	VMValue params[] = { VMValue(static_cast<DObject*>(source)), ClassArgument(type), VMValue(amount),
		VMValue(chance) };
	void* dropped = nullptr;
	VMReturn result(&dropped);
	VMCall(dropItem, params, 4, &result, 1);
	return static_cast<AActor*>(dropped);
}

bool P_MorphActor(AActor* activator, AActor* victim, PClassActor* playerclass, PClassActor* monsterclass,
	int duration, int style, PClassActor* morphflash, PClassActor* unmorphflash)
{
	static FActorHook morph("Morph");
	VMValue args[] = { VMValue(static_cast<DObject*>(activator)), ClassArgument(playerclass),
		ClassArgument(monsterclass), VMValue(duration), VMValue(style), ClassArgument(morphflash),
		ClassArgument(unmorphflash) };
	int morphed = 0;
	VMReturn result(&morphed);
	return morph.Call(victim, args, 7, &result, 1) && morphed != 0;
}

bool P_UnmorphActor(AActor* activator, AActor* morphed, int flags, bool force)
{
	static FActorHook unmorph("Unmorph");
	VMValue args[] = { VMValue(static_cast<DObject*>(activator)), VMValue(flags), VMValue(int(force)) };
	int unmorphed = 0;
	VMReturn result(&unmorphed);
	return unmorph.Call(morphed, args, 3, &result, 1) && unmorphed != 0;
}

void DepleteOrDestroy(AActor* item)
{
	static FActorHook deplete("DepleteOrDestroy", "Inventory");
	// An item class without the scripts' removal simply goes.
	if (!deplete.Call(item, nullptr, 0, nullptr, 0))
	{
		item->Destroy();
	}
}

bool CallTryPickup(AActor* item, AActor* toucher, AActor** toucherOut)
{
	static VMFunction* tryPickup = nullptr;
	if (ScriptFunction(tryPickup, NAME_Inventory, "CallTryPickup") == nullptr)
	{
		return false;
	}
	VMValue params[] = { VMValue(static_cast<DObject*>(item)), VMValue(static_cast<DObject*>(toucher)) };
	int taken = 0;
	void* taker = nullptr;
	VMReturn results[] = { VMReturn(&taken), VMReturn(&taker) };
	VMCall(tryPickup, params, 2, results, 2);
	if (toucherOut != nullptr)
	{
		*toucherOut = static_cast<AActor*>(taker);
	}
	return taken != 0;
}
