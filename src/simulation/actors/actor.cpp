#include "simulation/actors/actor.h"

#include <set>
#include <string>

#include "scripting/vm/errors.h"

IMPLEMENT_CLASS(AActor, false, true)

IMPLEMENT_POINTERS_START(AActor)
	IMPLEMENT_POINTER(target)
	IMPLEMENT_POINTER(lastenemy)
	IMPLEMENT_POINTER(LastHeard)
	IMPLEMENT_POINTER(LastLookActor)
	IMPLEMENT_POINTER(alternative)
	IMPLEMENT_POINTER(tracer)
	IMPLEMENT_POINTER(master)
	IMPLEMENT_POINTER(damagesource)
	IMPLEMENT_POINTER(goal)
	IMPLEMENT_POINTER(Poisoner)
	IMPLEMENT_POINTER(BlockingMobj)
	IMPLEMENT_POINTER(Inv)
	IMPLEMENT_POINTER(ViewPos)
	IMPLEMENT_POINTER(modelData)
IMPLEMENT_POINTERS_END

IMPLEMENT_CLASS(DViewPosition, false, false)
IMPLEMENT_CLASS(DActorModelData, false, false)

void DActorModelData::OnDestroy()
{
	modelIDs.Reset();
	skinIDs.Reset();
	animationIDs.Reset();
	modelFrameGenerators.Reset();
}

void AActor::InPlaceConstructor(void* memory)
{
	ConstructNativeObject<AActor>(memory);
}

void AActor::EnableNetworking(bool enable)
{
	if (!enable)
	{
		ThrowAbortException(X_OTHER, "Cannot disable networking on Actors. Consider a Thinker instead.");
	}
	Super::EnableNetworking(true);
}

void AActor::SetDynamicLights()
{
	// No actor class defines lights until the light definitions are read,
	// so there is nothing to attach, keep or remove yet.
}

void AActor::SetTag(const char* text)
{
	// Tags are few and shared by many actors; the pool keeps each text once
	// for the life of the process, so a default's tag survives byte copies.
	static std::set<std::string> pool;
	if (text == nullptr || *text == 0)
	{
		Tag = nullptr;
		return;
	}
	Tag = pool.insert(text).first->c_str();
}
