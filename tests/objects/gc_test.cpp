#include <climits>
#include <string>

#include "console/dispatch.h"
#include "gc_support.h"
#include "utility/stats.h"

namespace objectstest
{

IMPLEMENT_CLASS(DGCProbe, false, true)
IMPLEMENT_POINTERS_START(DGCProbe)
	IMPLEMENT_POINTER(target)
	IMPLEMENT_POINTER(other)
IMPLEMENT_POINTERS_END

// Adds nothing to its parent's pointers.
class DGCProbeChild : public DGCProbe
{
	DECLARE_CLASS(DGCProbeChild, DGCProbe)
};
IMPLEMENT_CLASS(DGCProbeChild, false, false)

// Adds one pointer of its own.
class DGCProbeLinked : public DGCProbe
{
	DECLARE_CLASS(DGCProbeLinked, DGCProbe)
public:
	DObject* extra = nullptr;
};
IMPLEMENT_CLASS(DGCProbeLinked, false, true)
IMPLEMENT_POINTERS_START(DGCProbeLinked)
	IMPLEMENT_POINTER(extra)
IMPLEMENT_POINTERS_END

// Leaves one new unreachable object behind each time it is destroyed, while
// the test lets it.
class DGCSpawner : public DObject
{
	DECLARE_CLASS(DGCSpawner, DObject)
public:
	void OnDestroy() override
	{
		if (keepSpawning)
		{
			new DGCSpawner;
		}
	}
	static inline bool keepSpawning = false;
};
IMPLEMENT_CLASS(DGCSpawner, false, false)

namespace
{

// Runs the console command at once (the command buffer would hold it back
// during start-up) and returns what it printed.
std::string RunCommand(const char* text)
{
	FConsoleCommand* command = FConsoleCommand::FindByName("gc");
	EXPECT_NE(command, nullptr);
	if (command == nullptr)
	{
		return {};
	}
	PrintCapture capture;
	FCommandLine argv(text);
	command->Run(argv, 0);
	return capture.Text();
}

}

// ---------------------------------------------------------------- pacing

using CollectorPacing = CollectorTest;

TEST_F(CollectorPacing, FirstCheckStartsACycleWithNothingAllocated)
{
	ASSERT_EQ(GC::Threshold, 0u);
	GC::RunningAllocBytes = 0;
	GC::CheckGC();
	EXPECT_EQ(GC::StepStats.StateCount[int(CollectorState::Propagate)], 1)
		<< "a threshold of 0 is reached at once";
	EXPECT_EQ(GC::AllocAverager.SampleCount, 1);
	EXPECT_EQ(GC::RunningAllocBytes, 0u);
}

TEST_F(CollectorPacing, DoneSetsThresholdDividingFirst)
{
	struct Case
	{
		size_t estimateAbove; // added to AllocBytes; 0 means "estimate is 1099"
		int pause;
	};
	for (const Case& c : { Case{ 0, 150 }, Case{ 0, 1 }, Case{ 1000000, 150 } })
	{
		SCOPED_TRACE(c.pause);
		GC::Pause = c.pause;
		GC::Estimate = c.estimateAbove == 0 ? 1099 : GC::AllocBytes + c.estimateAbove;
		GC::State = CollectorState::Done;
		const size_t live = std::min(GC::AllocBytes, GC::Estimate);
		EXPECT_EQ(GC::StepOnce(), 0u);
		EXPECT_EQ(GC::Threshold, (live / 100) * size_t(c.pause));
		EXPECT_EQ(GC::State, CollectorState::Pause);
	}
	// 1099 / 100 * 150 is 1500; multiplying first would give 1648.
	GC::Pause = 150;
	GC::Estimate = 1099;
	GC::State = CollectorState::Done;
	GC::StepOnce();
	EXPECT_EQ(GC::Threshold, 1500u);
}

TEST_F(CollectorPacing, CheckInPauseWaitsForTheThreshold)
{
	RunCommand("gc stop");
	ASSERT_EQ(GC::Threshold, SIZE_MAX - 2);
	GC::CheckGC();
	EXPECT_EQ(GC::State, CollectorState::Pause);
	EXPECT_EQ(GC::StepStats.StateCount[int(CollectorState::Pause)], 0) << "no step was taken";

	RunCommand("gc now");
	EXPECT_EQ(GC::Threshold, GC::AllocBytes);
	GC::CheckGC();
	EXPECT_EQ(GC::StepStats.StateCount[int(CollectorState::Propagate)], 1) << "the next check starts a cycle";
}

TEST_F(CollectorPacing, StopDuringACycleIsUndoneByItsDoneStep)
{
	TestRoots.Push(new DGCProbe);
	GC::AddMarkerFunc(MarkTestRoots);
	StepUntil(CollectorState::Propagate);
	RunCommand("gc stop");
	StepUntil(CollectorState::Pause);
	EXPECT_LT(GC::Threshold, SIZE_MAX - 2);
}

// ---------------------------------------------------------------- step bounds

using CollectorStepBounds = CollectorTest;

TEST_F(CollectorStepBounds, BudgetFollowsTheAverageAllocation)
{
	EXPECT_EQ(GC::StepBudget(), GC::MinStepWork) << "no samples";
	GC::AllocAverager.AddAlloc(1000);
	EXPECT_EQ(GC::StepBudget(), 6000u);
	GC::AllocAverager = FAveragizer{};
	GC::AllocAverager.AddAlloc(50);
	EXPECT_EQ(GC::StepBudget(), 640u) << "30 is raised to the minimum";
	GC::StepMul = 100;
	GC::AllocAverager.AddAlloc(10000 - 50); // average 5000
	EXPECT_EQ(GC::StepBudget(), 5000u);
}

TEST_F(CollectorStepBounds, AveragerKeepsTheNewest512Samples)
{
	FAveragizer averager{};
	EXPECT_EQ(averager.GetAverage(), 0u);
	for (int i = 0; i < 512; i++)
	{
		averager.AddAlloc(10);
	}
	EXPECT_EQ(averager.GetAverage(), 10u);
	averager.AddAlloc(522); // replaces the oldest 10
	EXPECT_EQ(averager.SampleCount, 512);
	EXPECT_EQ(averager.SampleSum, 511u * 10 + 522);
	EXPECT_EQ(averager.GetAverage(), (511u * 10 + 522) / 512);
}

TEST_F(CollectorStepBounds, StepStopsOnceItsBudgetIsSpent)
{
	// A chain of 200 probes, each scanned one Propagate step at a time.
	auto* head = new DGCProbe;
	DGCProbe* tail = head;
	for (int i = 1; i < 200; i++)
	{
		auto* next = new DGCProbe;
		tail->target = next;
		tail = next;
	}
	TestRoots.Push(head);
	GC::AddMarkerFunc(MarkTestRoots);
	const size_t objectWork = RUNTIME_CLASS(DGCProbe)->InstanceSize;

	for (size_t average : { size_t(0), size_t(1000) })
	{
		SCOPED_TRACE(average);
		GC::FullGC();
		GC::AllocAverager = FAveragizer{};
		if (average != 0)
		{
			GC::AllocAverager.AddAlloc(average);
		}
		const size_t budget = GC::StepBudget();
		GC::Step();
		ASSERT_EQ(GC::State, CollectorState::Propagate);
		const size_t work = GC::StepStats.StateWork[int(CollectorState::Propagate)];
		EXPECT_GE(work, budget);
		EXPECT_LT(work, budget + objectWork);
	}
}

TEST_F(CollectorStepBounds, SweepAndDestroyTakeFortyObjectsPerStep)
{
	for (int i = 0; i < 100; i++)
	{
		new DGCProbe;
	}
	StepUntil(CollectorState::Sweep);

	const size_t work = GC::StepOnce();
	EXPECT_EQ(ListLength(GC::ToDestroy, &DObject::GCLink), GC::SweepBatch);
	EXPECT_EQ(work, GC::SweepBatch * size_t(RUNTIME_CLASS(DGCProbe)->InstanceSize));
	StepUntil(CollectorState::Destroy);
	ASSERT_EQ(ListLength(GC::ToDestroy, &DObject::GCLink), 100);

	GC::StepOnce();
	int destroyed = 0;
	for (DObject* object = GC::Root; object != nullptr; object = object->NextObject)
	{
		destroyed += (object->Flags & FlagDestroyed) != 0;
	}
	EXPECT_EQ(destroyed, GC::DestroyBatch);
	EXPECT_EQ(ListLength(GC::ToDestroy, &DObject::GCLink), 100 - GC::DestroyBatch);
	EXPECT_TRUE(DGCProbe::freed.empty()) << "destroying frees nothing; a later sweep does";
}

// ---------------------------------------------------------------- reachability

using CollectorReachability = CollectorTest;

TEST_F(CollectorReachability, MarkerRootsKeepTheirGraphAlive)
{
	auto* root = new DGCProbe;
	auto* child = new DGCProbe;
	auto* grandchild = new DGCProbe;
	root->target = child;
	child->other = grandchild;
	const int garbage = (new DGCProbe)->serial;
	TestRoots.Push(root);
	GC::AddMarkerFunc(MarkTestRoots);
	GC::AddMarkerFunc(MarkTestRoots);
	EXPECT_EQ(GC::markers.Size(), 1u) << "a marker is registered once";

	for (int cycle = 0; cycle < 5; cycle++)
	{
		GC::FullGC();
		for (int check = 0; check < 20; check++)
		{
			GC::CheckGC();
		}
	}
	for (DGCProbe* probe : { root, child, grandchild })
	{
		EXPECT_EQ(probe->Flags & FlagDestroyed, 0u);
		EXPECT_EQ(probe->destroyCalls, 0);
		EXPECT_EQ(DGCProbe::freed.count(probe->serial), 0u);
	}
	EXPECT_EQ(DGCProbe::freed.count(garbage), 1u) << "the unreachable probe was destroyed, then freed";
	EXPECT_EQ(ListLength(GC::Root, &DObject::NextObject), 3);

	const int rootSerial = root->serial;
	GC::DelMarkerFunc(MarkTestRoots);
	GC::DelMarkerFunc(MarkTestRoots);
	EXPECT_EQ(GC::markers.Size(), 0u) << "a second removal is ignored";
	TestRoots.Clear();
	GC::FullGC();
	GC::FullGC();
	EXPECT_EQ(DGCProbe::freed.count(rootSerial), 1u) << "without its marker the chain is garbage";
}

TEST_F(CollectorReachability, SoftRootsSurviveUntilDeleted)
{
	auto* soft = new DGCProbe;
	auto* heldBySoft = new DGCProbe;
	soft->target = heldBySoft;
	const int garbage = (new DGCProbe)->serial;
	GC::AddSoftRoot(soft);
	ASSERT_NE(GC::SoftRoots, nullptr);
	EXPECT_TRUE(GC::SoftRoots->Flags & FlagFixed);
	EXPECT_EQ(GC::SoftRoots->NextObject, soft) << "the sentinel is followed by its soft roots";

	for (int cycle = 0; cycle < 4; cycle++)
	{
		GC::FullGC();
	}
	EXPECT_EQ(soft->destroyCalls, 0);
	EXPECT_EQ(heldBySoft->destroyCalls, 0);
	EXPECT_EQ(DGCProbe::freed.count(garbage), 1u);

	GC::DelSoftRoot(soft);
	EXPECT_EQ(GC::Root, soft) << "back at the head of the all-objects list";
	EXPECT_EQ(soft->Flags & FlagSoftRoot, 0u);
	const int softSerial = soft->serial;
	GC::FullGC();
	EXPECT_EQ(DGCProbe::freed.count(softSerial), 1u);
	EXPECT_EQ(ListLength(GC::Root, &DObject::NextObject), 1) << "only the sentinel is left";
}

TEST_F(CollectorReachability, DestroyedInPauseIsFreedByTheNextSweep)
{
	auto* probe = new DGCProbe;
	const int serial = probe->serial;
	probe->Destroy();
	PrintCapture capture;
	GC::CheckGC();
	for (int guard = 0; GC::State != CollectorState::Pause && guard < 1000; guard++)
	{
		GC::CheckGC();
	}
	EXPECT_EQ(DGCProbe::freed.count(serial), 1u);
	EXPECT_EQ(DGCProbe::freedOutsideSweep, 0) << "the destructor ran with FlagCollecting";
	EXPECT_EQ(capture.Text(), "");
	EXPECT_EQ(GC::Root, nullptr);
}

TEST_F(CollectorReachability, FixedObjectsStayUntilDestroyed)
{
	auto* fixed = new DGCProbe;
	fixed->Flags |= FlagFixed;
	GC::AddSoftRoot(new DGCProbe);
	DObject* sentinel = GC::SoftRoots;
	for (int cycle = 0; cycle < 3; cycle++)
	{
		GC::FullGC();
	}
	EXPECT_EQ(fixed->destroyCalls, 0);
	EXPECT_EQ(DGCProbe::freed.count(fixed->serial), 0u);
	EXPECT_EQ(GC::SoftRoots, sentinel);

	const int serial = fixed->serial;
	fixed->Destroy();
	EXPECT_EQ(fixed->Flags & FlagFixed, 0u);
	GC::FullGC();
	EXPECT_EQ(DGCProbe::freed.count(serial), 1u);
}

TEST_F(CollectorReachability, ReleasedObjectsAreIgnored)
{
	auto* released = new DGCProbe;
	released->Release();
	auto* holder = new DGCProbe;
	holder->target = released;
	TestRoots.Push(holder);
	GC::AddMarkerFunc(MarkTestRoots);
	const uint32_t flags = released->Flags;

	GC::FullGC();
	StepUntil(CollectorState::Propagate);
	GC::Barrier(holder, released);
	StepUntil(CollectorState::Pause);
	EXPECT_EQ(released->Flags, flags) << "marking, barriers and sweeps leave it alone";
	EXPECT_EQ(holder->target, released);
	EXPECT_EQ(DGCProbe::freed.count(released->serial), 0u);
	holder->target = nullptr;
	delete released;
}

TEST_F(CollectorReachability, ReleasingAnObjectWaitingToBeDestroyed)
{
	auto* first = new DGCProbe;
	auto* second = new DGCProbe;
	auto* third = new DGCProbe;
	StepUntil(CollectorState::Destroy);
	ASSERT_EQ(ListLength(GC::ToDestroy, &DObject::GCLink), 3);
	second->Release();
	EXPECT_EQ(ListLength(GC::ToDestroy, &DObject::GCLink), 2);
	delete second;
	StepUntil(CollectorState::Pause);
	EXPECT_EQ(first->destroyCalls, 1);
	EXPECT_EQ(third->destroyCalls, 1);
}

TEST_F(CollectorReachability, FullGCDuringASweepFinishesIt)
{
	auto* kept = new DGCProbe;
	TestRoots.Push(kept);
	GC::AddMarkerFunc(MarkTestRoots);
	int garbage[60];
	for (int& serial : garbage)
	{
		auto* probe = new DGCProbe;
		probe->Destroy();
		serial = probe->serial;
	}
	StepUntil(CollectorState::Sweep);
	GC::StepOnce();
	ASSERT_EQ(GC::State, CollectorState::Sweep) << "the sweep is half done";

	GC::FullGC();
	EXPECT_EQ(GC::State, CollectorState::Pause);
	for (int serial : garbage)
	{
		EXPECT_EQ(DGCProbe::freed.count(serial), 1u);
	}
	EXPECT_EQ(kept->destroyCalls, 0);
	EXPECT_EQ(GC::Root, kept);
	EXPECT_EQ(kept->NextObject, nullptr);
}

TEST_F(CollectorReachability, FullGCGivesUpOnEndlessFinalisers)
{
	developer = 1;
	DGCSpawner::keepSpawning = true;
	new DGCSpawner;
	PrintCapture capture;
	GC::FullGC();
	developer = 0;
	EXPECT_EQ(GC::State, CollectorState::Pause);
	EXPECT_NE(capture.Text().find("FullGC stopped after 1000 cycles\n"), std::string::npos) << capture.Text();

	DGCSpawner::keepSpawning = false;
	GC::FullGC();
	EXPECT_EQ(GC::Root, nullptr) << "once the finaliser stops, later collections take the rest";
}

// ---------------------------------------------------------------- marking and barriers

using CollectorBarriers = CollectorTest;

TEST_F(CollectorBarriers, MarkDropsDestroyedAndGraysWhite)
{
	auto* white = new DGCProbe;
	auto* destroyedBlack = new DGCProbe;
	destroyedBlack->Destroy();
	destroyedBlack->Flags = (destroyedBlack->Flags & ~uint32_t(FlagColorBits)) | FlagBlack;
	auto* released = new DGCProbe;
	released->Release();
	const uint32_t releasedFlags = released->Flags;

	DObject* slots[4] = { white, destroyedBlack, released, nullptr };
	GC::Gray = nullptr;
	GC::MarkArray(slots, 4);
	EXPECT_EQ(slots[0], white);
	EXPECT_TRUE(white->IsGray());
	EXPECT_EQ(GC::Gray, white);
	EXPECT_EQ(slots[1], nullptr) << "a destroyed target is dropped even when black";
	EXPECT_EQ(slots[2], released);
	EXPECT_EQ(released->Flags, releasedFlags);

	GC::Mark(&slots[0]);
	EXPECT_EQ(GC::Gray, white);
	EXPECT_EQ(white->GCLink, nullptr) << "a gray object is not pushed twice";

	DGCProbe* typed = destroyedBlack;
	GC::Mark(typed);
	EXPECT_EQ(typed, nullptr);

	GC::Gray = nullptr;
	white->GCLink = nullptr;
	delete released;
}

TEST_F(CollectorBarriers, WriteBarrierDuringPropagateGraysTheStoredObject)
{
	auto* holder = new DGCProbe;
	TestRoots.Push(holder);
	GC::AddMarkerFunc(MarkTestRoots);
	StepUntil(CollectorState::Propagate);
	while (!holder->IsBlack())
	{
		GC::StepOnce();
	}
	ASSERT_EQ(GC::State, CollectorState::Propagate);
	ASSERT_EQ(GC::Gray, nullptr);

	auto* late = new DGCProbe;
	holder->target = late;
	GC::WriteBarrier(holder, late);
	EXPECT_TRUE(late->IsGray());
	EXPECT_EQ(GC::Gray, late);

	// Without the barrier the late object would be swept as unreachable.
	StepUntil(CollectorState::Pause);
	EXPECT_EQ(late->destroyCalls, 0);
	EXPECT_EQ(holder->target, late);
}

TEST_F(CollectorBarriers, OutsidePropagateTheBarrierWhitensThePointer)
{
	for (CollectorState state : { CollectorState::Pause, CollectorState::Sweep, CollectorState::Destroy })
	{
		SCOPED_TRACE(int(state));
		auto* pointing = new DGCProbe;
		auto* pointed = new DGCProbe;
		pointing->Flags = (pointing->Flags & ~uint32_t(FlagColorBits)) | FlagBlack;
		const uint32_t pointedFlags = pointed->Flags;
		GC::State = state;
		GC::Barrier(pointing, pointed);
		GC::State = CollectorState::Pause;
		EXPECT_EQ(pointing->Flags & FlagColorBits, uint32_t(GC::CurrentWhite & FlagWhiteBits));
		EXPECT_EQ(pointed->Flags, pointedFlags);
		EXPECT_EQ(GC::Gray, nullptr);
	}
}

TEST_F(CollectorBarriers, WriteBarrierForRootsGraysOnlyWhileMarking)
{
	auto* object = new DGCProbe;
	GC::WriteBarrier(object);
	EXPECT_TRUE(object->IsWhite()) << "nothing to do in Pause";

	GC::State = CollectorState::Propagate;
	GC::WriteBarrier(object);
	EXPECT_TRUE(object->IsGray());
	EXPECT_EQ(GC::Gray, object);
	GC::WriteBarrier(nullptr);
	GC::Gray = nullptr;
	object->GCLink = nullptr;
	GC::State = CollectorState::Pause;
}

TEST_F(CollectorBarriers, ReadBarrierDropsDestroyedTargets)
{
	auto* holder = new DGCProbe;
	auto* target = new DGCProbe;
	holder->target = target;
	EXPECT_EQ(GC::ReadBarrier(holder->target), target);
	target->Destroy();
	EXPECT_EQ(GC::ReadBarrier(holder->target), nullptr);
	EXPECT_EQ(holder->target, nullptr);
	DGCProbe* none = nullptr;
	EXPECT_EQ(GC::ReadBarrier(none), nullptr);
}

TEST_F(CollectorBarriers, PropagateMarkScansNativePointers)
{
	auto* holder = new DGCProbeLinked;
	auto* viaTarget = new DGCProbe;
	auto* viaExtra = new DGCProbe;
	auto* destroyed = new DGCProbe;
	destroyed->Destroy();
	holder->target = viaTarget;
	holder->other = destroyed;
	holder->extra = viaExtra;
	GC::Gray = nullptr;
	EXPECT_EQ(holder->PropagateMark(), RUNTIME_CLASS(DGCProbeLinked)->InstanceSize);
	EXPECT_TRUE(viaTarget->IsGray());
	EXPECT_TRUE(viaExtra->IsGray());
	EXPECT_EQ(holder->other, nullptr);
	EXPECT_EQ(ListLength(GC::Gray, &DObject::GCLink), 2);
	GC::Gray = nullptr;
	viaTarget->GCLink = viaExtra->GCLink = nullptr;
}

// ---------------------------------------------------------------- bad input

using CollectorBadInput = CollectorTest;

TEST_F(CollectorBadInput, DelSoftRootOfNonSoftRootsChangesNothing)
{
	auto* a = new DGCProbe;
	auto* b = new DGCProbe;
	GC::AddSoftRoot(a);
	DObject* head = GC::Root;
	GC::DelSoftRoot(nullptr);
	GC::DelSoftRoot(b);
	EXPECT_EQ(GC::Root, head);
	EXPECT_EQ(GC::SoftRoots->NextObject, a);
	EXPECT_EQ(ListLength(GC::Root, &DObject::NextObject), 3);
	EXPECT_EQ(b->Flags & FlagSoftRoot, 0u);
}

TEST_F(CollectorBadInput, SoftRootAfterTheSentinelIsGone)
{
	auto* a = new DGCProbe;
	GC::AddSoftRoot(a);
	GC::DelSoftRootHead();
	EXPECT_EQ(GC::SoftRoots, nullptr);
	EXPECT_EQ(a->Flags & FlagSoftRoot, 0u);
	GC::DelSoftRoot(a);
	EXPECT_EQ(ListLength(GC::Root, &DObject::NextObject), 1) << "the list is intact";
	GC::AddSoftRoot(nullptr);
	EXPECT_EQ(GC::SoftRoots, nullptr);
}

TEST_F(CollectorBadInput, BarrierWithNullOrReleasedObjects)
{
	auto* released = new DGCProbe;
	released->Release();
	auto* live = new DGCProbe;
	live->Flags = (live->Flags & ~uint32_t(FlagColorBits)) | FlagBlack;
	const uint32_t releasedFlags = released->Flags;
	const uint32_t liveFlags = live->Flags;

	GC::State = CollectorState::Propagate;
	GC::Barrier(live, released);
	GC::Barrier(live, nullptr);
	GC::State = CollectorState::Sweep;
	GC::Barrier(released, live);
	GC::State = CollectorState::Pause;
	EXPECT_EQ(released->Flags, releasedFlags);
	EXPECT_EQ(live->Flags, liveFlags);
	EXPECT_EQ(GC::Gray, nullptr);
	delete released;
}

// ---------------------------------------------------------------- pointer lists

using CollectorPointerLists = CollectorTest;

TEST_F(CollectorPointerLists, FlatListsComeAncestorsFirstAndAreShared)
{
	PClass* object = RUNTIME_CLASS(DObject);
	PClass* probe = RUNTIME_CLASS(DGCProbe);
	PClass* child = RUNTIME_CLASS(DGCProbeChild);
	PClass* linked = RUNTIME_CLASS(DGCProbeLinked);
	child->BuildFlatPointers();
	linked->BuildFlatPointers();

	ASSERT_NE(object->FlatPointerList, nullptr);
	EXPECT_EQ(object->FlatPointerCount, 0u);
	ASSERT_EQ(probe->FlatPointerCount, 2u);
	EXPECT_EQ(child->FlatPointerList, probe->FlatPointerList) << "a class that adds nothing shares its parent's list";
	EXPECT_EQ(child->FlatPointerCount, 2u);
	ASSERT_EQ(linked->FlatPointerCount, 3u);

	DGCProbeLinked sample;
	auto offset = [&](DObject*& member) { return size_t(reinterpret_cast<uint8_t*>(&member) - reinterpret_cast<uint8_t*>(&sample)); };
	EXPECT_EQ(linked->FlatPointerList[0].first, offset(sample.target));
	EXPECT_EQ(linked->FlatPointerList[1].first, offset(sample.other));
	EXPECT_EQ(linked->FlatPointerList[2].first, offset(sample.extra));
	for (size_t i = 0; i < 3; i++)
	{
		EXPECT_EQ(linked->FlatPointerList[i].second, nullptr) << "native entries carry no type";
	}
	sample.Release();
	sample.Flags |= FlagDeleteOk;
}

// ---------------------------------------------------------------- command and statistics

using CollectorCommand = CollectorTest;

TEST_F(CollectorCommand, SettingsAndQueries)
{
	struct Case
	{
		const char* command;
		const char* printed;
		int pause;
		int stepMul;
	};
	const Case cases[] = {
		{ "gc", "Usage: gc stop|now|full|count|pause [size]|stepmul [size]\n", 150, 600 },
		{ "gc pause", "Current GC pause is 150\n", 150, 600 },
		{ "gc stepmul", "Current GC stepmul is 600\n", 150, 600 },
		{ "gc pause 0", "", 1, 600 },
		{ "gc stepmul 50", "", 1, 100 },
		{ "gc PAUSE 200", "", 200, 100 },
		{ "gc StepMul 750", "", 200, 750 },
		{ "gc pause -5", "", 1, 750 },
		{ "gc pause", "Current GC pause is 1\n", 1, 750 },
		{ "gc bogus 10", "", 1, 750 },
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.command);
		EXPECT_EQ(RunCommand(c.command), c.printed);
		EXPECT_EQ(GC::Pause, c.pause);
		EXPECT_EQ(GC::StepMul, c.stepMul);
	}
}

TEST_F(CollectorCommand, CountFullStopAndNow)
{
	auto* kept = new DGCProbe;
	TestRoots.Push(kept);
	GC::AddMarkerFunc(MarkTestRoots);
	(new DGCProbe)->Destroy();
	new DGCProbe;
	EXPECT_EQ(RunCommand("gc count"), "3 active objects counted\n");
	EXPECT_EQ(RunCommand("gc full"), "");
	EXPECT_EQ(RunCommand("gc count"), "1 active objects counted\n");
	EXPECT_EQ(GC::State, CollectorState::Pause);

	RunCommand("gc stop");
	EXPECT_EQ(GC::Threshold, SIZE_MAX - 2);
	RunCommand("gc NOW");
	EXPECT_EQ(GC::Threshold, GC::AllocBytes);
	const size_t threshold = GC::Threshold;
	RunCommand("gc unknown");
	EXPECT_EQ(GC::Threshold, threshold);
}

TEST_F(CollectorCommand, StatisticsPage)
{
	FStat* page = FStat::FindStat("gc");
	ASSERT_NE(page, nullptr);
	TestRoots.Push(new DGCProbe);
	GC::AddMarkerFunc(MarkTestRoots);
	GC::FullGC();
	GC::StepStats.StateWork[int(CollectorState::Sweep)] = 1025;
	GC::StepStats.StateCount[int(CollectorState::Sweep)] = 2;
	GC::Threshold = 2048;

	const std::string text = page->GetStats().GetChars();
	const size_t firstLine = text.find('\n');
	ASSERT_NE(firstLine, std::string::npos);
	const std::string current = text.substr(firstLine + 1, text.find('\n', firstLine + 1) - firstLine - 1);
	EXPECT_EQ(current.rfind("\x1cN[P     0K    0*0.00ms]", 0), 0u) << current;
	EXPECT_NE(current.find("\x1cK[S     2K    2*"), std::string::npos) << current;
	EXPECT_NE(current.find("\x1c" "B[D"), std::string::npos);
	EXPECT_EQ(current.substr(current.size() - 2), "\x1c" "D");
	EXPECT_NE(text.find("\n0.00ms [  Pause  ] Rate:"), std::string::npos) << text;
	EXPECT_NE(text.find("Thresh:     2K"), std::string::npos) << text;
}

}
