// What the SBARINFO commands read of items, pawns, the level and the console.

#include <algorithm>

#include "console/cvars.h"
#include "hud/sbarinfo/commands.h"
#include "level/level_locals.h"
#include "objects/class_registry.h"
#include "scripting/vm/vm.h"
#include "world/actor.h"
#include "world/player.h"
#include "utility/scanner.h"

namespace
{
// The level flag of MAPINFO's "noinventorybar".
constexpr uint32_t LevelNoInventoryBar = 0x2;

void* FieldAddress(const AActor* actor, const char* field)
{
	return actor != nullptr ? const_cast<AActor*>(actor)->ScriptVar(FName(field), nullptr) : nullptr;
}
}

namespace sbarinfo
{

int IntField(const AActor* actor, const char* field, int fallback)
{
	const int* value = static_cast<const int*>(FieldAddress(actor, field));
	return value != nullptr ? *value : fallback;
}

double DoubleField(const AActor* actor, const char* field, int index, double fallback)
{
	const double* value = static_cast<const double*>(FieldAddress(actor, field));
	return value != nullptr ? value[index] : fallback;
}

AActor* ActorField(const AActor* actor, const char* field)
{
	DObject* const* value = static_cast<DObject* const*>(FieldAddress(actor, field));
	if (value == nullptr || *value == nullptr || ((*value)->Flags & FlagDestroyed) != 0)
	{
		return nullptr;
	}
	return static_cast<AActor*>(*value);
}

PClass* ClassField(const AActor* actor, const char* field)
{
	PClass* const* value = static_cast<PClass* const*>(FieldAddress(actor, field));
	return value != nullptr ? *value : nullptr;
}

FName NameField(const AActor* actor, const char* field)
{
	const FName* value = static_cast<const FName*>(FieldAddress(actor, field));
	return value != nullptr ? *value : FName(NAME_None);
}

int LevelTime()
{
	return Level != nullptr ? Level->time : 0;
}

int Amount(const AActor* item)
{
	return IntField(item, "Amount");
}

int MaxAmount(const AActor* item)
{
	return IntField(item, "MaxAmount");
}

AActor* FindItem(const AActor* owner, const PClass* cls, bool subclass)
{
	if (owner == nullptr || cls == nullptr)
	{
		return nullptr;
	}
	for (AActor* item = owner->Inv.Get(); item != nullptr; item = item->Inv.Get())
	{
		const PClass* itemClass = item->GetClass();
		if (itemClass == cls || (subclass && itemClass->IsDescendantOf(cls)))
		{
			return item;
		}
	}
	return nullptr;
}

bool IsDescendantOf(const PClass* cls, const char* baseName)
{
	const PClass* base = PClass::FindClass(baseName);
	return cls != nullptr && base != nullptr && cls->IsDescendantOf(base);
}

PClass* ClassOf(FScanner& sc, const char* name, const char* baseName, const char* message)
{
	PClass* cls = PClass::FindClass(name);
	if (!IsDescendantOf(cls, baseName))
	{
		sc.ScriptMessage(message, name);
		return PClass::FindClass(baseName);
	}
	return cls;
}

bool NoInventoryBar()
{
	return Level != nullptr && (Level->flags & LevelNoInventoryBar) != 0;
}

AActor* PlayerActor(const player_t* player)
{
	if (player == nullptr || player->mo == nullptr || (player->mo->Flags & FlagDestroyed) != 0)
	{
		return nullptr;
	}
	return player->mo;
}

bool GetEffectTicsForItem(AActor* pawn, PClass* item, int& remaining, int& maximum)
{
	static VMFunction* function = nullptr;
	if (function == nullptr)
	{
		PClass::FindFunction(&function, FName("PlayerPawn"), FName("GetEffectTicsForItem"));
	}
	remaining = maximum = 0;
	if (function == nullptr || pawn == nullptr)
	{
		return false;
	}
	VMValue arguments[] = {VMValue(static_cast<DObject*>(pawn)), VMValue(static_cast<void*>(item))};
	VMReturn results[] = {VMReturn(&remaining), VMReturn(&maximum)};
	VMCall(function, arguments, 2, results, 2);
	return true;
}

FFont* FindFont(const char* name)
{
	return V_GetFont(name);
}

bool CVarIntValue(FBaseCVar* cvar, int& value)
{
	if (cvar == nullptr)
	{
		return false;
	}
	const ECVarType type = cvar->GetRealType();
	if (type != ECVarType::Bool && type != ECVarType::Int)
	{
		return false;
	}
	value = cvar->GetGenericRep(ECVarType::Int).Int;
	return true;
}

}

int InterpolateStep(int shown, int goal, int speed)
{
	const int difference = std::abs(goal - shown);
	const int step = difference < 4 ? 1 : std::min(speed, difference / 4);
	if (difference == 0)
	{
		return shown;
	}
	return goal > shown ? shown + std::min(step, difference) : shown - std::min(step, difference);
}
