#pragma once
// Shared pieces of the collector tests: a fixture that starts every test from
// a fresh collector, a root set reached through a marker function, and a
// class whose destructor reports how it was freed.

#include <set>

#include "console/cvars.h"
#include "console/printf.h"
#include "objects/garbage_collector.h"
#include "objects_support.h"

namespace objectstest
{

// Records every freed instance by serial number, and whether the sweep freed it.
class DGCProbe : public DObject
{
	DECLARE_CLASS(DGCProbe, DObject)
public:
	DGCProbe() : serial(nextSerial++) {}
	~DGCProbe() override
	{
		freed.insert(serial);
		if (!(Flags & FlagCollecting))
		{
			freedOutsideSweep++;
		}
	}
	void OnDestroy() override { destroyCalls++; }

	DObject* target = nullptr;
	DObject* other = nullptr;
	int serial;
	int destroyCalls = 0;

	static inline int nextSerial = 1;
	static inline std::set<int> freed;
	static inline int freedOutsideSweep = 0;
};

// Objects the test keeps alive the way a subsystem's root marker would.
inline TArray<DObject*> TestRoots;

inline void MarkTestRoots()
{
	GC::MarkArray(TestRoots);
}

class CollectorTest : public RegistryTest
{
protected:
	void SetUp() override
	{
		RegistryTest::SetUp();
		ResetCollector();
		DGCProbe::freed.clear();
		DGCProbe::freedOutsideSweep = 0;
		TestRoots.Clear();
	}

	void TearDown() override
	{
		TestRoots.Clear();
		GC::markers.Clear();
		GC::DelSoftRootHead();
		// Objects the last sweep found unreachable keep the old white, which
		// the next cycle's switch makes current: a second collection frees them.
		GC::FullGC();
		GC::FullGC();
		RegistryTest::TearDown();
		ResetCollector();
	}

	static void ResetCollector()
	{
		GC::State = CollectorState::Pause;
		GC::Gray = nullptr;
		GC::ToDestroy = nullptr;
		GC::HadToDestroy = false;
		GC::Threshold = 0;
		GC::Estimate = 0;
		GC::Pause = 150;
		GC::StepMul = 600;
		GC::AllocAverager = FAveragizer{};
		GC::StepStats.Reset();
		GC::PrevStepStats.Reset();
		GC::markers.Clear();
	}

	// Runs state steps until the collector reaches the state.
	static void StepUntil(CollectorState state)
	{
		for (int guard = 0; GC::State != state; guard++)
		{
			ASSERT_LT(guard, 100000) << "the collector never reached the state";
			GC::StepOnce();
		}
	}

	static int ListLength(DObject* head, DObject* DObject::*link)
	{
		int count = 0;
		for (DObject* object = head; object != nullptr; object = object->*link)
		{
			count++;
		}
		return count;
	}
};

}
