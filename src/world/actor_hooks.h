#pragma once
// Script hooks of actor classes: a script virtual function that an engine
// operation calls by name, with a native default for classes that do not
// define it. Each hook is a static of the operation that calls it; they
// live with the actor records, below every folder of the world's behaviour
// that calls them.

#include <cstdint>

class AActor;
class VMFunction;
struct VMReturn;
struct VMValue;

class FActorHook
{
public:
	// name must outlive the hook (a string literal). A hook that a subclass
	// of the root actor class declares names that class (also a literal).
	explicit constexpr FActorHook(const char* name, const char* declaringClass = nullptr)
		: Name(name), DeclaringClass(declaringClass)
	{
	}

	// The function of the actor's own class in the hook's slot, or null when
	// the slot lies beyond the class's table or is empty: then the caller
	// runs its native default.
	VMFunction* Find(const AActor* self);
	// Calls it with self as the first argument and args after it; false
	// (nothing called) when Find gives null.
	bool Call(AActor* self, VMValue* args, int argCount, VMReturn* results, int resultCount);

private:
	const char* Name;
	const char* DeclaringClass;
	// The slot is looked up once per class registry. The registry's
	// shut-down clears LookedUp with the other function caches, so a
	// restarted registry is looked up again; its value is never called.
	VMFunction* LookedUp = nullptr;
	uint32_t Slot = 0xFFFFFFFFu;
};
