#include "simulation/actors/actor.h"

#include <set>
#include <string>

IMPLEMENT_CLASS(AActor, false, false)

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
