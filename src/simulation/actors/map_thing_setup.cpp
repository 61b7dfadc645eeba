// Spawning the converted things in map order, the user variables that text
// maps give them, and the thing ids of teleport destinations in Doom-format
// maps.
#include "level/level_locals.h"
#include "level/mapload/map_loader.h"
#include "objects/class_registry.h"
#include "objects/thinker_iterator.h"
#include "scripting/vm/symbols.h"
#include "scripting/vm/types.h"
#include "world/actor.h"
#include "utility/printf.h"

namespace
{

constexpr int Teleport = 70;
constexpr int Teleport_NoFog = 71;
constexpr int Teleport_ZombieChanger = 39;

}

void MapLoader::SpawnThings(int position)
{
	// A new map starts the spawn limits afresh (spawning.cpp).
	Level->MapThingCount = int(MapThingsConverted.Size());
	Level->ActorLimitReported = Level->TicSpawnLimitReported = false;
	for (FLevelLocals::SummonCount& count : Level->SummonCounts)
	{
		count = FLevelLocals::SummonCount();
	}
	for (unsigned i = 0; i < MapThingsConverted.Size(); i++)
	{
		AActor* actor = Level->SpawnMapThing(int(i), &MapThingsConverted[i], position);
		const unsigned* udi = MapThingsUserDataIndex.CheckKey(i);
		if (udi != nullptr) SetMapThingUserData(actor, *udi);
	}
}

void MapLoader::SetMapThingUserData(AActor* actor, unsigned udi)
{
	if (actor == nullptr) return;
	PClass* cls = actor->GetClass();
	for (unsigned i = udi; i < MapThingsUserData.Size() && MapThingsUserData[i].Key != NAME_None; i++)
	{
		const FUDMFKeyValue& entry = MapThingsUserData[i];
		auto* field = dynamic_cast<PField*>(cls->FindSymbol(entry.Key, true));
		const bool isString = field != nullptr && dynamic_cast<PString*>(field->Type) != nullptr;
		if (field == nullptr || (field->Flags & (VARF_Native | VARF_Private | VARF_Protected | VARF_Static))
			|| !(isString || field->Type->isScalar()))
		{
			DPrintf(2, "%s is not a writable user variable in class %s\n", entry.Key.GetChars(), cls->TypeName());
			continue;
		}
		void* address = reinterpret_cast<uint8_t*>(actor) + field->Offset;
		if (isString) *static_cast<FString*>(address) = entry.StringVal;
		else if (field->Type->isFloat()) field->Type->SetValue(address, entry.FloatVal);
		else if (field->Type->isIntCompatible()) field->Type->SetValue(address, entry.IntVal);
	}
}

void MapLoader::TranslateTeleportThings()
{
	PClass* destinationClass = PClass::FindClass("TeleportDest");
	if (destinationClass == nullptr) return;

	bool foundSomething = false;
	TThinkerIterator<AActor> it(Level);
	while (AActor* actor = it.Next())
	{
		if (!actor->IsKindOf(destinationClass)) continue;
		const subsector_t* sub = Level->PointInSubsector(actor->pos.X, actor->pos.Y);
		if (sub == nullptr || sub->sector == nullptr) continue;
		if (Level->tagManager.SectorHasTags(int(sub->sector->sectornum))) continue;
		actor->SetTID(1);
		foundSomething = true;
	}
	if (!foundSomething) return;

	for (line_t& line : Level->lines)
	{
		const bool untaggedTeleport = (line.special == Teleport || line.special == Teleport_ZombieChanger) && line.args[1] == 0;
		const bool untaggedNoFog = line.special == Teleport_NoFog && line.args[2] == 0;
		if (untaggedTeleport || untaggedNoFog) line.args[0] = 1;
	}
}
