#pragma once
// The registry of special spots: map things that only mark places (boss
// teleport destinations, spawn spots). Each is registered by its exact
// class; other actors ask for the next spot in turn, a random one, or one
// within a distance band. One registry per level, created on first request
// and saved with the level.

#include <cstdint>

#include "objects/object.h"
#include "utility/tarray.h"

class AActor;
class FSerializer;
struct FLevelLocals;

struct FSpotList
{
	PClass* Type = nullptr;
	TArray<AActor*> Spots;
	uint32_t Index = 0;
	int32_t SkipCount = 0;
	int32_t NumCalls = 0;
};

class DSpotState : public DObject
{
	DECLARE_CLASS(DSpotState, DObject)
public:
	TArray<FSpotList> SpotLists;

	void Serialize(FSerializer& arc) override;
	void OnDestroy() override;
	size_t PropagateMark() override;
	void Tick() {}

	// Created empty when missing; null for a null class.
	FSpotList* FindSpotList(PClass* type);
	bool AddSpot(AActor* spot);
	bool RemoveSpot(AActor* spot);
	AActor* GetNextInList(PClass* type, int skipcounter);
	// The flag is accepted from scripts and changes nothing.
	AActor* GetRandomSpot(PClass* type, bool onlyonce);
	// A maximum of 0 sets no upper bound.
	AActor* GetSpotWithMinMaxDistance(PClass* type, double x, double y, double mindist, double maxdist);
};

// The level's registry; with create, made when the level has none alive.
DSpotState* GetSpotState(FLevelLocals* level, bool create = true);
// Makes state the level's registry (a level document read back); null
// forgets it.
void SetSpotState(FLevelLocals* level, DSpotState* state);
// Forgets the level's registry, as the level's tear-down does.
void ReleaseSpotState(FLevelLocals* level);

FSerializer& Serialize(FSerializer& arc, const char* key, FSpotList& list, FSpotList* defaultValue);
