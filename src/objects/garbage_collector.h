#pragma once
// The incremental garbage collector: a non-moving, tri-colour mark-and-sweep
// collector that runs in small steps between tics, paced by how much the
// engine allocates. Its state is process-wide: the byte counters that the
// accounting allocator (allocator.h) keeps in real heap block sizes, the
// all-objects list that every DObject joins at birth, the gray and
// to-destroy lists, the colours and the pacing figures.
//
// Rules for code that holds object pointers:
// - after storing an object pointer into a collectable object, call
//   GC::WriteBarrier(pointing, pointed); for stores into roots (data only a
//   marker function reaches), GC::WriteBarrier(pointed);
// - a pointer field that may outlive its target is read through
//   GC::ReadBarrier, which drops a destroyed target;
// - marker functions and PropagateMark overrides mark their pointers with
//   GC::Mark / GC::MarkArray.

#include <cstddef>
#include <cstdint>

#include "utility/cycle_timer.h"
#include "objects/object.h"
#include "utility/fstring.h"
#include "utility/tarray.h"
#include "utility/allocator.h"

enum class CollectorState : int
{
	Pause,
	Propagate,
	Sweep,
	Destroy,
	Done,
};

// Moving average of the bytes allocated between two collector checks.
struct FAveragizer
{
	static constexpr int HistorySize = 512; // a power of two: Newest wraps by masking

	size_t Samples[HistorySize];
	size_t SampleSum;
	int SampleCount;
	int Newest;

	void AddAlloc(size_t bytes);
	size_t GetAverage() const;
};

// Time, work and step count spent in each collector state during one cycle.
struct FStepStats
{
	static constexpr int StateCountMax = 5;

	CycleTimer StateTime[StateCountMax];
	size_t StateWork[StateCountMax];
	int StateCount[StateCountMax];

	void Reset();
	// Appends the Propagate, Sweep and Destroy figures in the statistics
	// page's colours.
	void Format(FString& out) const;
};

namespace GC
{

using GCMarkerFunc = void (*)();

// Work is counted in bytes of instance size plus these per-object costs.
constexpr size_t MinStepWork = 640;  // the smallest budget of one Step
constexpr int SweepBatch = 40;       // objects examined per sweep step
constexpr size_t SweepFreeCost = 75; // extra work per object freed
constexpr int DestroyBatch = 40;     // objects taken per destroy step
constexpr size_t DestroyCost = 15;   // extra work per object destroyed

// The byte counters (AllocBytes, RunningAllocBytes, RunningDeallocBytes) are
// the accounting allocator's (utility/allocator.h).

extern CollectorState State;
// The current white in the two low bits. Bit 0x8 never changes: it makes the
// sweep's dead-colour mask include FlagFixed, so fixed objects stay alive.
extern int CurrentWhite;
// Percentage of the live-memory estimate that allocation may reach before a
// new cycle starts.
extern int Pause;
// Step size as a percentage of the average allocation per check.
extern int StepMul;
// A new cycle starts when AllocBytes reaches it.
extern size_t Threshold;
// Live memory as estimated at the end of marking, less what was freed since.
extern size_t Estimate;
// Head of the all-objects list, chained through NextObject.
extern DObject* Root;
// Head of the gray list, chained through GCLink.
extern DObject* Gray;
// While sweeping: the link to continue from.
extern DObject** SweepPos;
// The soft-root sentinel (a fixed object at the tail of the all-objects
// list; the soft roots follow it), or null until the first soft root.
extern DObject* SoftRoots;
// Unreachable live objects found by the sweep, chained through GCLink.
extern DObject* ToDestroy;
// Whether the last sweep found anything to destroy.
extern bool HadToDestroy;
// Set by the game's shut-down before its last collection.
extern bool FinalGC;

extern FStepStats StepStats;
extern FStepStats PrevStepStats;
extern TArray<GCMarkerFunc> markers;
extern FAveragizer AllocAverager;
// Time of the most recent Step.
extern CycleTimer StepTimer;

// Called once per tic: takes a step when a cycle runs or allocation reached
// the threshold.
void CheckGC();
// One time-sliced step, bounded by StepBudget.
void Step();
// One state step; returns the work done.
size_t StepOnce();
// The work budget of one Step: the average allocation per check scaled by
// StepMul, at least MinStepWork.
size_t StepBudget();
// Runs whole cycles until one finds nothing unreachable to destroy; returns
// in Pause.
void FullGC();
// The body of one Propagate step: blackens one gray object.
size_t PropagateMark();
// The pacing rule of the Done state.
void SetThreshold();

// Marks the object a slot holds; a destroyed target is dropped from the slot.
void Mark(DObject** slot);
void MarkArray(DObject** slots, size_t count);

template<class T>
inline void Mark(T*& object)
{
	DObject* held = object;
	Mark(&held);
	if (held == nullptr)
	{
		object = nullptr;
	}
}

template<class T>
inline void MarkArray(TArray<T*>& objects)
{
	for (T*& object : objects)
	{
		Mark(object);
	}
}

// Keeps "no black object points to a white one" after pointed was stored
// into pointing (pointing may be null for stores into roots).
void Barrier(DObject* pointing, DObject* pointed);

// The barrier for an object stored where no black object holds it.
inline void WriteBarrier(DObject* pointed)
{
	if (pointed != nullptr && State == CollectorState::Propagate && pointed->IsWhite())
	{
		Barrier(nullptr, pointed);
	}
}

// The barrier for a store of pointed into the object pointing.
inline void WriteBarrier(DObject* pointing, DObject* pointed)
{
	if (pointed != nullptr && pointed->IsWhite() && pointing->IsBlack())
	{
		Barrier(pointing, pointed);
	}
}

// Reads a pointer field that may outlive its target: a destroyed target is
// dropped from the field and reads as null.
template<class T>
inline T* ReadBarrier(T*& field)
{
	if (field != nullptr && (static_cast<const DObject*>(field)->Flags & FlagDestroyed))
	{
		field = nullptr;
	}
	return field;
}

// Root-marking functions, each registered once, called in registration order.
void AddMarkerFunc(GCMarkerFunc marker);
// Takes a marker out again; one never added is ignored.
void DelMarkerFunc(GCMarkerFunc marker);

// Soft roots survive every cycle without a marker reaching them.
void AddSoftRoot(DObject* object);
void DelSoftRoot(DObject* object);
// Deletes the sentinel at exit; its soft roots stay plain list members.
void DelSoftRootHead();

}
