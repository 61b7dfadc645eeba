#pragma once
// The level's FraggleScript thinker: it owns the global scope of built-ins,
// the level script with its children, the runs waiting to resume, and the
// actors spawned from the map's things that scripts address by number.

#include <cstdint>

#include "objects/object_pointer.h"
#include "objects/thinker.h"
#include "simulation/mapscripts/fragglescript/script.h"
#include "utility/tarray.h"

class AActor;
struct FLevelLocals;

enum : int
{
	STAT_FSSCRIPTS = 103,
};

enum : int32_t
{
	WaitNone = 0,
	WaitDelay = 1,
	WaitTag = 2,
	WaitScript = 3,
	WaitScriptStarted = 4,
};

class DRunningScript : public DObject
{
	DECLARE_CLASS(DRunningScript, DObject)
public:
	// A new run of the script (save point 0) starts with its labels only; a
	// run being suspended takes the script's other variables along.
	void Construct(AActor* trigger, DFsScript* owner, int32_t savePoint);

	DFsScript* script = nullptr;
	int32_t save_point = 0;
	int32_t wait_type = WaitNone;
	int32_t wait_data = 0;
	DFsVariable* variables[VARIABLESLOTS];
	DRunningScript* prev = nullptr;
	DRunningScript* next = nullptr;
	TObjPtr<AActor> trigger;

	void Serialize(FSerializer& arc) override;
	void OnDestroy() override;
	size_t PropagateMark() override;
};

class DFraggleThinker : public DThinker
{
	DECLARE_CLASS(DFraggleThinker, DThinker)
public:
	DFraggleThinker();
	~DFraggleThinker() override;
	// The parts a savegame brings back: the list head and the level script.
	void Construct();

	int32_t zoom = 1;
	TObjPtr<AActor> currentTrigger;
	DFsScript* globalScope = nullptr;
	DFsScript* levelscript = nullptr;
	DRunningScript* runningscripts = nullptr;
	TArray<TObjPtr<AActor>> spawnedthings;

	void Serialize(FSerializer& arc) override;
	void OnDestroy() override;
	size_t PointerSubstitution(DObject* old, DObject* replacement, bool nullOnFail) override;
	size_t PropagateMark() override;
	void Tick() override;
	void PostSerialize() override;

	// Fills the global scope with the built-ins and predefined variables.
	void InitFunctions();
	void AddRunningScript(DRunningScript* run);
	bool wait_finished(DRunningScript* run);
};

// The level's thinker, null when it has none or it is being destroyed.
DFraggleThinker* FraggleThinkerOf(FLevelLocals* level);
// A new thinker for the level in its thinker list, made the level's one.
DFraggleThinker* CreateFraggleThinker(FLevelLocals* level);
