#pragma once
// Thinkers: the objects a level runs each tic, kept in rings per status
// number (statnum), with a second ring per statnum for thinkers spawned since
// they were last visited.

#include "utility/cycle_timer.h"
#include "objects/object.h"

struct FLevelLocals;
class DThinker;
class FThinkerCollection;

enum : int
{
	StatnumTravel = 4,
	StatnumPersistent = 5,
	FirstThinkingStatnum = 32,
	StatnumDefault = 100,
	MaxStatnum = 127,
	StatnumAll = 128,
};

// What thinkers need from the levels that own them: a level keeps its thinker
// lists and runs its own pass over actors and lights after each tic, but
// levels belong to the game above the object runtime. The level subsystem
// fills this at start-up. Unset, a level has no thinker lists (thinkers move
// between lists only when given one directly, iterators find nothing), a tic
// runs the thinkers alone and a thinker's level is not saved.
struct ThinkerLevelCallbacks
{
	// The thinker lists of a level.
	FThinkerCollection* (*LevelThinkers)(FLevelLocals* level) = nullptr;
	// Called before a tic's thinkers run, with level null when there is none:
	// the game resets its counters of the tic. Returns whether dynamic lights
	// are on for the tic.
	bool (*BeginTic)(FLevelLocals* level) = nullptr;
	// Called after the tic's thinkers ran, for a tic of a level: the level's
	// actor effects and, when on, its dynamic lights.
	void (*EndTic)(FLevelLocals* level, bool lightsActive, bool profiling) = nullptr;
	// Saves or restores the level a thinker belongs to.
	void (*SerializeLevel)(FSerializer& arc, const char* key, FLevelLocals*& level) = nullptr;
};
extern ThinkerLevelCallbacks ThinkerLevelHooks;

// The thinker the running tick loop visits next. Every unlink moves it past
// the unlinked thinker, so a tick may destroy or move any thinker.
extern DThinker* ThinkCursor;

class DThinker : public DObject
{
	DECLARE_CLASS(DThinker, DObject)
public:
	// Null while the thinker is in no list; a restored thinker that no list
	// took back keeps them null.
	DThinker* ListNext = nullptr;
	DThinker* ListPrev = nullptr;
	FLevelLocals* Level = nullptr;

	virtual void Tick() {}
	virtual void PostBeginPlay() {}
	// These run a script override of "PostBeginPlay", "Tick" and "OnLoad"
	// when the thinker's class has one, else the native virtual.
	virtual void CallPostBeginPlay();
	virtual void PostSerialize() {}
	void CallTick();
	void CallPostSerialize();

	void Remove();
	// Out-of-range statnums land in the last ticked one rather than failing,
	// since scripts pass arbitrary numbers.
	void ChangeStatNum(int statnum);
	void OnDestroy() override;
	size_t PropagateMark() override;
	void Serialize(FSerializer& arc) override;
};

class FThinkerList
{
public:
	DThinker* RingHead = nullptr;

	void AddTail(DThinker* thinker);
	DThinker* GetHead() const;
	DThinker* GetTail() const;
	bool IsEmpty() const { return GetHead() == nullptr; }
	// With dest set this is a fresh list whose thinkers move to dest as they
	// are visited. Returns how many thinkers were visited.
	int TickThinkers(FThinkerList* dest);
	// Returns true when destroying some thinker failed.
	bool DoDestroyThinkers();
	void DestroyThinkers();
	void SaveList(FSerializer& arc);
};

class FThinkerCollection
{
public:
	// A tic that keeps spawning thinkers from PostBeginPlay would otherwise
	// never end; what is left runs in the next tic.
	static constexpr int MaxFreshPasses = 1000;

	FThinkerList NormalLists[MaxStatnum + 2];
	FThinkerList FreshLists[MaxStatnum + 1];

	// Thinkers ticked by the last RunThinkers, of whichever level.
	static int ThinkersTicked;
	// Time the last RunThinkers took, of whichever level.
	static cycle_t ThinkCycles;
	// Advanced by every DestroyAllThinkers, of whichever level: whoever keeps
	// pointers into a level's lists beyond a tic compares it to tell that
	// they may be gone.
	static uint32_t ClearCount;

	void Link(DThinker* thinker, int statnum);
	void RunThinkers(FLevelLocals* level);
	void DestroyAllThinkers(bool fullCollection);
	// A hub load keeps the persistent thinkers already in place.
	void SerializeThinkers(FSerializer& arc, bool hubLoad);
	void MarkRoots();
	DThinker* FirstThinker(int statnum);
};
