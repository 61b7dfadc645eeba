// Sector actions.

#include "simulation/specials/sector_actions.h"

#include "objects/class_registry.h"
#include "objects/virtual_index.h"
#include "scripting/vm/vm.h"
#include "world/actor.h"
#include "world/actor_flag_bits.h"

namespace
{

// The slot of SectorAction's "TriggerAction", looked up once per class
// registry: the registry's shut-down clears the mark.
VMFunction* TriggerActionLookedUp = nullptr;
uint32_t TriggerActionSlot = 0xFFFFFFFFu;

VMFunction* TriggerActionOf(PClass* actionClass, AActor* action)
{
	if (TriggerActionLookedUp == nullptr)
	{
		TriggerActionSlot = GetVirtualIndex(actionClass, "TriggerAction");
		// Any non-null value marks the lookup as done; it is never called.
		TriggerActionLookedUp = reinterpret_cast<VMFunction*>(&TriggerActionSlot);
		PClass::FunctionPtrList.Push(&TriggerActionLookedUp);
	}
	PClass* cls = action->GetClass();
	return TriggerActionSlot < cls->Virtuals.Size() ? cls->Virtuals[TriggerActionSlot] : nullptr;
}

// The sector's action actors, from SecActTarget along each one's tracer.
// Scripts can close that chain into a ring; an action met again ends the
// walk, so every action runs at most once.
bool RunActionChain(sector_t* sector, AActor* thing, int activation)
{
	PClass* actionClass = PClass::FindClass("SectorAction");
	if (actionClass == nullptr) return false;
	TArray<AActor*> visited;
	bool fired = false;
	for (AActor* action = sector->SecActTarget; action != nullptr;)
	{
		if (visited.Find(action) < visited.Size()) break;
		visited.Push(action);
		AActor* next = action->tracer;
		VMFunction* trigger = action->IsKindOf(actionClass) ? TriggerActionOf(actionClass, action) : nullptr;
		if (trigger != nullptr)
		{
			int result = 0;
			VMValue params[3] = { VMValue(action), VMValue(thing), VMValue(activation) };
			VMReturn ret(&result);
			VMCall(trigger, params, 3, &ret, 1);
			if (result != 0)
			{
				fired = true;
				if (action->flags4 & MF4_STANDSTILL) action->Destroy();
			}
		}
		action = next;
	}
	return fired;
}

}

SectorActionRunner RunSectorActions = RunActionChain;

bool sector_t::TriggerSectorActions(AActor* thing, int activation)
{
	return SecActTarget != nullptr && RunSectorActions(this, thing, activation);
}
