// Actor properties and inventory as map scripts read and change them.

#include "objects/class_registry.h"
#include "simulation/mapscripts/acs/actor_operations.h"
#include "utility/printf.h"
#include "world/actor.h"
#include "world/actor_info.h"

#include <strings.h>

int CheckInventory(AActor* actor, const char* item, bool max)
{
	if (actor == nullptr || item == nullptr) return 0;
	if (strcasecmp(item, "Armor") == 0) item = "BasicArmor";
	else if (strcasecmp(item, "Health") == 0) return max ? actor->GetMaxHealth(false) : actor->health;

	PClass* cls = PClass::FindClass(item);
	if (cls == nullptr || !cls->IsDescendantOf(RUNTIME_CLASS(AActor)))
	{
		DPrintf(1, "ACS: '%s': Unknown actor class.\n", item);
		return 0;
	}
	if (!cls->IsDescendantOf(FName("Inventory")))
	{
		DPrintf(1, "ACS: '%s' is not an inventory item.\n", item);
		return 0;
	}
	AActor* carried = actor->FindInventory(cls, false);
	AActor* source = carried != nullptr ? carried : max ? GetDefaultByType(cls) : nullptr;
	if (source == nullptr) return 0;
	const int* value = static_cast<int*>(source->ScriptVar(FName(max ? "MaxAmount" : "Amount"), nullptr));
	return value != nullptr ? *value : 0;
}
