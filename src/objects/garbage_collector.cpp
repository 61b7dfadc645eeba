#include "objects/garbage_collector.h"

#include <algorithm>
#include <cstdlib>
#include <strings.h>

#include "console/dispatch.h"
#include "objects/class_registry.h"
#include "console/printf.h"
#include "utility/stats.h"

namespace GC
{

CollectorState State = CollectorState::Pause;
int CurrentWhite = FlagWhiteA | FlagFixed;
int Pause = 150;
int StepMul = 600;
size_t Threshold;
size_t Estimate;
DObject* Root;
DObject* Gray;
DObject** SweepPos;
DObject* SoftRoots;
DObject* ToDestroy;
bool HadToDestroy;
bool FinalGC;

FStepStats StepStats;
FStepStats PrevStepStats;
TArray<GCMarkerFunc> markers;
FAveragizer AllocAverager;
CycleTimer StepTimer;

}

void FAveragizer::AddAlloc(size_t bytes)
{
	Newest = (Newest + 1) & (HistorySize - 1);
	if (SampleCount == HistorySize)
	{
		SampleSum -= Samples[Newest];
	}
	else
	{
		SampleCount++;
	}
	Samples[Newest] = bytes;
	SampleSum += bytes;
}

size_t FAveragizer::GetAverage() const
{
	return SampleCount == 0 ? 0 : SampleSum / size_t(SampleCount);
}

void FStepStats::Reset()
{
	for (int i = 0; i < StateCountMax; i++)
	{
		StateTime[i].Reset();
		StateWork[i] = 0;
		StateCount[i] = 0;
	}
}

// Work and sizes on the page are shown in whole kilobytes, rounded up.
static size_t ToKilobytes(size_t bytes)
{
	return (bytes + 1023) / 1024;
}

void FStepStats::Format(FString& out) const
{
	static const char colors[] = { 'N', 'K', 'B' };
	static const char letters[] = { 'P', 'S', 'D' };
	for (int i = 0; i < 3; i++)
	{
		const int state = int(CollectorState::Propagate) + i;
		double ms = StateTime[state].TimeMS();
		if (StateCount[state] != 0)
		{
			ms /= StateCount[state];
		}
		out.AppendFormat("\x1c%c[%c%6zuK %4d*%.2fms]", colors[i], letters[i], ToKilobytes(StateWork[state]),
			StateCount[state], ms);
	}
	out += "\x1c" "D";
}

namespace GC
{

// The instance size counts as the work of one object. Once the class registry
// has shut down the descriptors are gone, and an object that outlived them
// counts as a bare header; so does the sentinel, which lives from its first
// use to the process's exit, across registry restarts.
static size_t ObjectWork(DObject* object)
{
	if (PClass::AllClasses.Size() == 0 || object == SoftRoots)
	{
		return sizeof(DObject);
	}
	const PClass* cls = object->GetClass();
	return cls != nullptr ? cls->InstanceSize : sizeof(DObject);
}

static void PushGray(DObject* object)
{
	object->White2Gray();
	object->GCLink = Gray;
	Gray = object;
}

static size_t ReduceEstimate(size_t amount)
{
	Estimate = Estimate > amount ? Estimate - amount : 0;
	return Estimate;
}

void Mark(DObject** slot)
{
	DObject* object = *slot;
	if (object == nullptr || (object->Flags & FlagReleased))
	{
		return;
	}
	if (object->Flags & FlagDestroyed)
	{
		*slot = nullptr;
		return;
	}
	if (object->IsWhite())
	{
		PushGray(object);
	}
}

void MarkArray(DObject** slots, size_t count)
{
	for (size_t i = 0; i < count; i++)
	{
		Mark(&slots[i]);
	}
}

void Barrier(DObject* pointing, DObject* pointed)
{
	if (pointed == nullptr || (pointed->Flags & FlagReleased))
	{
		return;
	}
	if (State == CollectorState::Propagate)
	{
		// A gray object is on the gray list already and a black one was
		// scanned; pushing either again would break the list's chain.
		if (pointed->IsWhite())
		{
			PushGray(pointed);
		}
	}
	else if (pointing != nullptr && !(pointing->Flags & FlagReleased))
	{
		// Outside marking there is no invariant to keep; making the pointing
		// object white again just stops it from counting as scanned.
		pointing->MakeWhite(CurrentWhite);
	}
}

void AddMarkerFunc(GCMarkerFunc marker)
{
	if (marker != nullptr && markers.Find(marker) == markers.Size())
	{
		markers.Push(marker);
	}
}

void DelMarkerFunc(GCMarkerFunc marker)
{
	const unsigned index = markers.Find(marker);
	if (index < markers.Size())
	{
		markers.Delete(index);
	}
}

void SetThreshold()
{
	// Divided first: the product of a large heap and Pause must not overflow.
	Threshold = (std::min(AllocBytes, Estimate) / 100) * size_t(Pause);
}

size_t PropagateMark()
{
	DObject* object = Gray;
	Gray = object->GCLink;
	object->GCLink = nullptr;
	object->Flags |= FlagBlack;
	// A destroyed object's pointers are not followed: what only it reaches is garbage.
	if (object->Flags & FlagDestroyed)
	{
		return ObjectWork(object);
	}
	return object->PropagateMark();
}

static void MarkRoots()
{
	Gray = nullptr;
	for (GCMarkerFunc marker : markers)
	{
		marker();
	}
	if (SoftRoots != nullptr)
	{
		for (DObject* object = SoftRoots->NextObject; object != nullptr; object = object->NextObject)
		{
			if ((object->Flags & (FlagSoftRoot | FlagDestroyed | FlagReleased)) == FlagSoftRoot && object->IsWhite())
			{
				PushGray(object);
			}
		}
	}
}

// The atomic switch: what still carries the old white is unreachable.
static void StartSweep()
{
	CurrentWhite ^= FlagWhiteBits;
	SweepPos = &Root;
	State = CollectorState::Sweep;
	Estimate = AllocBytes;
}

static size_t SweepStep()
{
	RunningDeallocBytes = 0;
	size_t work = 0;
	const int deadMask = CurrentWhite ^ FlagWhiteBits;
	for (int examined = 0; examined < SweepBatch && *SweepPos != nullptr; examined++)
	{
		DObject* object = *SweepPos;
		work += ObjectWork(object);
		if ((deadMask & int(object->Flags ^ FlagWhiteBits)) != 0)
		{
			object->MakeWhite(CurrentWhite);
			SweepPos = &object->NextObject;
		}
		else if (object->Flags & FlagDestroyed)
		{
			*SweepPos = object->NextObject;
			object->Flags |= FlagCollecting;
			delete object;
			work += SweepFreeCost;
		}
		else
		{
			object->GCLink = ToDestroy;
			ToDestroy = object;
			SweepPos = &object->NextObject;
		}
	}
	ReduceEstimate(RunningDeallocBytes);
	if (*SweepPos == nullptr)
	{
		HadToDestroy = ToDestroy != nullptr;
		State = HadToDestroy ? CollectorState::Destroy : CollectorState::Done;
	}
	return work;
}

static size_t DestroyStep()
{
	size_t work = 0;
	for (int taken = 0; taken < DestroyBatch && ToDestroy != nullptr; taken++)
	{
		DObject* object = ToDestroy;
		ToDestroy = object->GCLink;
		object->GCLink = nullptr;
		if (object->Flags & FlagDestroyed)
		{
			continue;
		}
		work += ObjectWork(object) + DestroyCost;
		object->Destroy();
	}
	ReduceEstimate(work);
	if (ToDestroy == nullptr)
	{
		State = CollectorState::Done;
	}
	return work;
}

size_t StepOnce()
{
	switch (State)
	{
	case CollectorState::Pause:
		PrevStepStats = StepStats;
		StepStats.Reset();
		MarkRoots();
		State = CollectorState::Propagate;
		return 0;

	case CollectorState::Propagate:
		if (Gray != nullptr)
		{
			return PropagateMark();
		}
		StartSweep();
		return 0;

	case CollectorState::Sweep:
		return SweepStep();

	case CollectorState::Destroy:
		return DestroyStep();

	case CollectorState::Done:
		SetThreshold();
		State = CollectorState::Pause;
		return 0;
	}
	return 0;
}

size_t StepBudget()
{
	const size_t budget = AllocAverager.GetAverage() * size_t(StepMul) / 100;
	return std::max(budget, MinStepWork);
}

void Step()
{
	StepTimer.Reset();
	StepTimer.Clock();

	int state = int(State);
	StepStats.StateCount[state]++;
	StepStats.StateTime[state].Clock();

	size_t budget = StepBudget();
	size_t stateWork = 0;
	for (;;)
	{
		const size_t work = StepOnce();
		stateWork += work;
		if (int(State) != state)
		{
			StepStats.StateTime[state].Unclock();
			StepStats.StateWork[state] += stateWork;
			state = int(State);
			StepStats.StateTime[state].Clock();
			StepStats.StateCount[state]++;
			stateWork = 0;
		}
		if (work >= budget || State == CollectorState::Pause)
		{
			break;
		}
		budget -= work;
	}

	StepStats.StateTime[state].Unclock();
	StepStats.StateWork[state] += stateWork;
	StepTimer.Unclock();
}

void CheckGC()
{
	AllocAverager.AddAlloc(RunningAllocBytes);
	RunningAllocBytes = 0;
	if (State > CollectorState::Pause || AllocBytes >= Threshold)
	{
		Step();
	}
}

// An object whose OnDestroy leaves new garbage every time would keep FullGC
// cycling for ever; later steps collect what is left after this many cycles.
static constexpr int FullGCCycleLimit = 1000;

void FullGC()
{
	int cycles = 0;
	for (;;)
	{
		if (State == CollectorState::Pause || State == CollectorState::Propagate)
		{
			// No colour switch happens, so this sweep keeps every object and
			// only resets the colours.
			while (Gray != nullptr)
			{
				DObject* object = Gray;
				Gray = object->GCLink;
				object->GCLink = nullptr;
			}
			SweepPos = &Root;
			State = CollectorState::Sweep;
		}
		while (State != CollectorState::Pause)
		{
			StepOnce();
		}

		bool anyDestroyed = false;
		do
		{
			if (cycles == FullGCCycleLimit)
			{
				DPrintf(1, "FullGC stopped after %d cycles\n", FullGCCycleLimit);
				return;
			}
			cycles++;
			StepOnce();
			while (State != CollectorState::Pause)
			{
				StepOnce();
			}
			anyDestroyed |= HadToDestroy;
		} while (HadToDestroy);

		if (!anyDestroyed)
		{
			return;
		}
	}
}

// An object moved within the list during a sweep may land where the sweep
// has already been. It is live (its holder just passed it), so it takes the
// colour the sweep gives live objects; a black one left unswept would count
// as scanned in the next cycle and its white children would be freed.
static void KeepSweepColours(DObject* object)
{
	if (State == CollectorState::Sweep)
	{
		object->MakeWhite(CurrentWhite);
	}
}

// Takes the object out of the chain that starts at link and puts it first in
// the one head starts; false when it is not in the first chain. A sweep
// standing on the object's link resumes from the link that now replaces it.
static bool MoveToChainHead(DObject** link, DObject* object, DObject** head)
{
	for (; *link != nullptr; link = &(*link)->NextObject)
	{
		if (*link == object)
		{
			*link = object->NextObject;
			if (SweepPos == &object->NextObject)
			{
				SweepPos = link;
			}
			object->NextObject = *head;
			*head = object;
			return true;
		}
	}
	return false;
}

void AddSoftRoot(DObject* object)
{
	if (object == nullptr || (object->Flags & FlagReleased))
	{
		return;
	}
	if (SoftRoots == nullptr)
	{
		DObject* sentinel = new DObject(RUNTIME_CLASS(DObject));
		sentinel->Flags |= FlagFixed;
		Root = sentinel->NextObject;
		DObject** tail = &Root;
		while (*tail != nullptr)
		{
			tail = &(*tail)->NextObject;
		}
		*tail = sentinel;
		sentinel->NextObject = nullptr;
		SoftRoots = sentinel;
	}

	if (object != SoftRoots)
	{
		MoveToChainHead(&Root, object, &SoftRoots->NextObject);
	}

	object->Flags |= FlagSoftRoot;
	KeepSweepColours(object);
	if (State == CollectorState::Propagate && object->IsWhite())
	{
		PushGray(object);
	}
}

void DelSoftRoot(DObject* object)
{
	if (object == nullptr || !(object->Flags & FlagSoftRoot))
	{
		return;
	}
	object->Flags &= ~uint32_t(FlagSoftRoot);
	if (SoftRoots == nullptr)
	{
		return;
	}
	// Only an object found in the chain is moved: anywhere else it is already
	// a plain member of the list, and pushing it again would link it twice.
	if (MoveToChainHead(&SoftRoots->NextObject, object, &Root))
	{
		KeepSweepColours(object);
	}
}

void DelSoftRootHead()
{
	if (SoftRoots == nullptr)
	{
		return;
	}
	// Without the sentinel nothing grays the chain any more.
	for (DObject* object = SoftRoots->NextObject; object != nullptr; object = object->NextObject)
	{
		object->Flags &= ~uint32_t(FlagSoftRoot);
	}
	SoftRoots->Flags |= FlagDeleteOk;
	// Its class may have gone with a registry shut-down; a plain object has
	// nothing for the descriptor to destroy.
	SoftRoots->ObjectClass = nullptr;
	delete SoftRoots;
	SoftRoots = nullptr;
}

}

namespace
{

const char* const StateNames[] = { "  Pause  ", "Propagate", "  Sweep  ", " Destroy ", "  Done   " };

class Stat_gc : public FStat
{
public:
	Stat_gc() : FStat("gc") {}

	FString GetStats() override
	{
		FString out;
		GC::PrevStepStats.Format(out);
		out += "\n";
		GC::StepStats.Format(out);
		const double stepMs = GC::State == CollectorState::Pause ? 0.0 : GC::StepTimer.TimeMS();
		out.AppendFormat("\n%.2fms [%s] Rate:%3zuK (%3zuK)  Alloc:%6zuK  Est:%6zuK  Thresh:%6zuK", stepMs,
			StateNames[int(GC::State)], ToKilobytes(GC::AllocAverager.GetAverage()), ToKilobytes(GC::StepBudget()),
			ToKilobytes(GC::AllocBytes), ToKilobytes(GC::Estimate), ToKilobytes(GC::Threshold));
		return out;
	}
};

Stat_gc GCStatPage;

}

CCMD(gc)
{
	if (argv.argc() < 2)
	{
		Printf("Usage: gc stop|now|full|count|pause [size]|stepmul [size]\n");
		return;
	}
	const char* word = argv[1];
	if (strcasecmp(word, "stop") == 0)
	{
		// Nothing reaches this, so no new cycle starts; a running one still
		// finishes and its Done step sets a real threshold again.
		GC::Threshold = ~size_t(0) - 2;
	}
	else if (strcasecmp(word, "now") == 0)
	{
		GC::Threshold = GC::AllocBytes;
	}
	else if (strcasecmp(word, "full") == 0)
	{
		GC::FullGC();
	}
	else if (strcasecmp(word, "count") == 0)
	{
		int count = 0;
		for (DObject* object = GC::Root; object != nullptr; object = object->NextObject)
		{
			count++;
		}
		Printf("%d active objects counted\n", count);
	}
	else if (strcasecmp(word, "pause") == 0)
	{
		if (argv.argc() < 3)
		{
			Printf("Current GC pause is %d\n", GC::Pause);
		}
		else
		{
			GC::Pause = std::max(atoi(argv[2]), 1);
		}
	}
	else if (strcasecmp(word, "stepmul") == 0)
	{
		if (argv.argc() < 3)
		{
			Printf("Current GC stepmul is %d\n", GC::StepMul);
		}
		else
		{
			GC::StepMul = std::max(atoi(argv[2]), 100);
		}
	}
}
