#include "simulation/actors/states/spot_state.h"

#include <utility>
#include <vector>

#include "objects/class_registry.h"
#include "objects/garbage_collector.h"
#include "objects/serializer.h"
#include "scripting/vm/natives.h"
#include "world/actor.h"
#include "utility/dmath.h"
#include "utility/random.h"

IMPLEMENT_CLASS(DSpotState, false, false)

namespace
{
FRandom pr_spot("SpecialSpot");

// The level object does not hold the registry itself; this table stands in
// for that member and is marked with the collector's roots.
std::vector<std::pair<FLevelLocals*, DSpotState*>> LevelSpotStates;
bool MarkerAdded = false;

void MarkSpotStates()
{
	for (auto& entry : LevelSpotStates)
	{
		GC::Mark(entry.second);
	}
}

DSpotState** FindLevelEntry(FLevelLocals* level)
{
	for (auto& entry : LevelSpotStates)
	{
		if (entry.first == level)
		{
			return &entry.second;
		}
	}
	return nullptr;
}
}

FSerializer& Serialize(FSerializer& arc, const char* key, FSpotList& list, FSpotList* /*defaultValue*/)
{
	if (arc.BeginObject(key))
	{
		arc("type", list.Type);
		arc("spots", list.Spots);
		arc("index", list.Index);
		arc("skipcount", list.SkipCount);
		arc("numcalls", list.NumCalls);
		arc.EndObject();
	}
	return arc;
}

void DSpotState::Serialize(FSerializer& arc)
{
	Super::Serialize(arc);
	arc("spots", SpotLists);
}

void DSpotState::OnDestroy()
{
	SpotLists.Reset();
	Super::OnDestroy();
}

size_t DSpotState::PropagateMark()
{
	for (FSpotList& list : SpotLists)
	{
		for (AActor*& spot : list.Spots)
		{
			GC::Mark(spot);
		}
	}
	return Super::PropagateMark();
}

FSpotList* DSpotState::FindSpotList(PClass* type)
{
	if (type == nullptr)
	{
		return nullptr;
	}
	for (FSpotList& list : SpotLists)
	{
		if (list.Type == type)
		{
			return &list;
		}
	}
	FSpotList list;
	list.Type = type;
	SpotLists.Push(list);
	return &SpotLists[SpotLists.Size() - 1];
}

bool DSpotState::AddSpot(AActor* spot)
{
	FSpotList* list = spot != nullptr ? FindSpotList(spot->GetClass()) : nullptr;
	if (list == nullptr)
	{
		return false;
	}
	for (AActor* registered : list->Spots)
	{
		if (registered == spot)
		{
			return false;
		}
	}
	list->Spots.Push(spot);
	return true;
}

bool DSpotState::RemoveSpot(AActor* spot)
{
	FSpotList* list = spot != nullptr ? FindSpotList(spot->GetClass()) : nullptr;
	if (list == nullptr)
	{
		return false;
	}
	for (unsigned i = 0; i < list->Spots.Size(); i++)
	{
		if (list->Spots[i] == spot)
		{
			list->Spots.Delete(i);
			if (list->Index > i)
			{
				list->Index--;
			}
			return true;
		}
	}
	return false;
}

AActor* DSpotState::GetNextInList(PClass* type, int skipcounter)
{
	FSpotList* list = FindSpotList(type);
	if (list == nullptr || list->Spots.Size() == 0)
	{
		return nullptr;
	}
	if (list->SkipCount++ < skipcounter)
	{
		return nullptr;
	}
	// Removing the last spot while it was the next one leaves the index at
	// the end of the list.
	if (list->Index >= list->Spots.Size())
	{
		list->Index = 0;
	}
	AActor* spot = list->Spots[list->Index];
	if (++list->Index >= list->Spots.Size())
	{
		list->Index = 0;
	}
	list->SkipCount = 0;
	list->NumCalls++;
	return spot;
}

AActor* DSpotState::GetRandomSpot(PClass* type, bool /*onlyonce*/)
{
	FSpotList* list = FindSpotList(type);
	if (list == nullptr || list->Spots.Size() == 0 || list->NumCalls != 0)
	{
		return nullptr;
	}
	const unsigned index = unsigned(pr_spot()) % list->Spots.Size();
	list->NumCalls++;
	return list->Spots[index];
}

AActor* DSpotState::GetSpotWithMinMaxDistance(PClass* type, double x, double y, double mindist, double maxdist)
{
	FSpotList* list = FindSpotList(type);
	if (list == nullptr || list->Spots.Size() == 0)
	{
		return nullptr;
	}
	const unsigned count = list->Spots.Size();
	const unsigned start = unsigned(pr_spot()) % count;
	unsigned index = start;
	do
	{
		AActor* spot = list->Spots[index];
		const double dx = spot->pos.X - x;
		const double dy = spot->pos.Y - y;
		const double distance = dm_sqrt(dx * dx + dy * dy);
		if (distance >= mindist && (maxdist == 0 || distance <= maxdist))
		{
			list->NumCalls++;
			return spot;
		}
		index = (index + 1) % count;
	} while (index != start);
	return nullptr;
}

DSpotState* GetSpotState(FLevelLocals* level, bool create)
{
	DSpotState** slot = FindLevelEntry(level);
	DSpotState* state = slot != nullptr ? GC::ReadBarrier(*slot) : nullptr;
	if (state != nullptr || !create)
	{
		return state;
	}
	if (!MarkerAdded)
	{
		GC::AddMarkerFunc(MarkSpotStates);
		MarkerAdded = true;
	}
	state = Create<DSpotState>();
	if (slot != nullptr)
	{
		*slot = state;
	}
	else
	{
		LevelSpotStates.emplace_back(level, state);
	}
	GC::WriteBarrier(state);
	return state;
}

void SetSpotState(FLevelLocals* level, DSpotState* state)
{
	if (state == nullptr)
	{
		ReleaseSpotState(level);
		return;
	}
	if (!MarkerAdded)
	{
		GC::AddMarkerFunc(MarkSpotStates);
		MarkerAdded = true;
	}
	DSpotState** slot = FindLevelEntry(level);
	if (slot != nullptr)
	{
		*slot = state;
	}
	else
	{
		LevelSpotStates.emplace_back(level, state);
	}
	GC::WriteBarrier(state);
}

void ReleaseSpotState(FLevelLocals* level)
{
	for (auto it = LevelSpotStates.begin(); it != LevelSpotStates.end(); ++it)
	{
		if (it->first == level)
		{
			LevelSpotStates.erase(it);
			return;
		}
	}
}

// Natives.

static DSpotState* GetSpotStateDirect(FLevelLocals* level, int create)
{
	return GetSpotState(level, create != 0);
}

VELMOR_NATIVE_DIRECT(FLevelLocals, GetSpotState, GetSpotStateDirect)
{
	VELMOR_NATIVE_SELF(FLevelLocals);
	const bool create = paramCount > 1 ? param[1].i != 0 : true;
	return NativeReturnPointer(ret, returnCount, GetSpotState(self, create));
}

VELMOR_NATIVE(DSpotState, AddSpot)
{
	VELMOR_NATIVE_SELF(DSpotState);
	return NativeReturnInt(ret, returnCount, self->AddSpot(static_cast<AActor*>(param[1].a)));
}

VELMOR_NATIVE(DSpotState, RemoveSpot)
{
	VELMOR_NATIVE_SELF(DSpotState);
	return NativeReturnInt(ret, returnCount, self->RemoveSpot(static_cast<AActor*>(param[1].a)));
}

VELMOR_NATIVE(DSpotState, GetNextInList)
{
	VELMOR_NATIVE_SELF(DSpotState);
	return NativeReturnPointer(ret, returnCount, self->GetNextInList(static_cast<PClass*>(param[1].a), param[2].i));
}

VELMOR_NATIVE(DSpotState, GetRandomSpot)
{
	VELMOR_NATIVE_SELF(DSpotState);
	return NativeReturnPointer(ret, returnCount, self->GetRandomSpot(static_cast<PClass*>(param[1].a), param[2].i != 0));
}

VELMOR_NATIVE(DSpotState, GetSpotWithMinMaxDistance)
{
	VELMOR_NATIVE_SELF(DSpotState);
	return NativeReturnPointer(ret, returnCount,
		self->GetSpotWithMinMaxDistance(static_cast<PClass*>(param[1].a), param[2].f, param[3].f, param[4].f, param[5].f));
}
