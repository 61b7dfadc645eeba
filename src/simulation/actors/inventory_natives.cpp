// The spawn and inventory natives the core scripts build their inventory
// handling on: Actor.Spawn, and Inventory.BecomeItem and BecomePickup, which
// move an item between the world and an owner.

#include "world/world_state.h"
#include "level/level_locals.h"
#include "objects/class_registry.h"
#include "objects/thinker.h"
#include "scripting/vm/errors.h"
#include "scripting/vm/natives.h"
#include "scripting/vm/vm.h"
#include "world/actor.h"

namespace
{

// Items carried by an actor think in a list of their own, outside the
// world's order of thinking.
constexpr int StatnumInventory = 6;

AActor* SpawnDirect(PClassActor* type, double x, double y, double z, int replace)
{
	if (type == nullptr)
	{
		NullParam("\"type\"");
	}
	FLevelLocals* level = currentVMLevel != nullptr ? currentVMLevel : Level;
	if (level == nullptr)
	{
		// A menu or the title may run scripts with no level to put it in.
		ThrowAbortException(X_OTHER, "Cannot spawn actors while no level is loaded");
	}
	return AActor::StaticSpawn(level, type, TVector3<double>(x, y, z), replace != 0 ? ALLOW_REPLACE : NO_REPLACE);
}

// Out of the world: no sector, no blockmap block, nothing to pick up.
void BecomeItemDirect(AActor* self)
{
	self->UnlinkFromWorld(nullptr);
	self->flags |= MF_NOSECTOR | MF_NOBLOCKMAP;
	self->flags &= ~MF_SPECIAL;
	self->LinkToWorld(nullptr);
	self->ChangeStatNum(StatnumInventory);
}

// Back into the world as something to pick up.
void BecomePickupDirect(AActor* self)
{
	self->UnlinkFromWorld(nullptr);
	self->flags &= ~(MF_NOSECTOR | MF_NOBLOCKMAP);
	self->flags |= MF_SPECIAL;
	self->LinkToWorld(nullptr);
	self->ChangeStatNum(StatnumDefault);
}

}

VELMOR_NATIVE_DIRECT(AActor, Spawn, SpawnDirect)
{
	auto* type = paramCount > 0 ? static_cast<PClassActor*>(param[0].a) : nullptr;
	const double x = paramCount > 1 ? param[1].f : 0;
	const double y = paramCount > 2 ? param[2].f : 0;
	const double z = paramCount > 3 ? param[3].f : 0;
	const int replace = paramCount > 4 ? param[4].i : 0;
	return NativeReturnPointer(ret, returnCount, SpawnDirect(type, x, y, z, replace));
}

VELMOR_NATIVE_DIRECT(AInventory, BecomeItem, BecomeItemDirect)
{
	VELMOR_NATIVE_SELF(AActor);
	BecomeItemDirect(self);
	return 0;
}

VELMOR_NATIVE_DIRECT(AInventory, BecomePickup, BecomePickupDirect)
{
	VELMOR_NATIVE_SELF(AActor);
	BecomePickupDirect(self);
	return 0;
}
