#include "dobjgc.h"

#include "dobject.h"

namespace GC
{

size_t AllocBytes;
size_t RunningAllocBytes;
size_t RunningDeallocBytes;

CollectorState State = CollectorState::Pause;
int CurrentWhite = FlagWhiteA | FlagFixed;
DObject* Root;
DObject* Gray;
DObject** SweepPos;

void Barrier(DObject* pointing, DObject* pointed)
{
	if (pointed->Flags & FlagReleased)
	{
		return;
	}
	if (State == CollectorState::Propagate)
	{
		pointed->White2Gray();
		pointed->GCLink = Gray;
		Gray = pointed;
	}
	else if (pointing != nullptr)
	{
		// Outside marking there is no invariant to keep; making the pointing
		// object white again just stops it from counting as scanned.
		pointing->MakeWhite(CurrentWhite);
	}
}

void WriteBarrier(DObject* pointed)
{
	if (pointed != nullptr && State == CollectorState::Propagate && pointed->IsWhite())
	{
		Barrier(nullptr, pointed);
	}
}

void WriteBarrier(DObject* pointing, DObject* pointed)
{
	if (pointed != nullptr && pointed->IsWhite() && pointing->IsBlack())
	{
		Barrier(pointing, pointed);
	}
}

}
