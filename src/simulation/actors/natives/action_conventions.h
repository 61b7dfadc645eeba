#pragma once
// What every action native of actors shares: the implicit arguments, the
// null-self abort, result slots, state-label and pointer-selector
// arguments, random bytes and differences, angles through the table
// trigonometry and the floating-bob height.

#include <cstdint>

#include "scripting/vm/natives.h"
#include "world/states.h"
#include "utility/random.h"

class AActor;

// The implicit arguments of a native declared as an action: self, the
// invoker (the actor, weapon or item whose state runs) and the state call
// information.
struct FActionContext
{
	AActor* self = nullptr;
	AActor* invoker = nullptr;
	FStateParamInfo* stateinfo = nullptr;
	// The first explicit argument.
	int first = 1;
};

// Argument 0; a null self aborts the script with In function parameter
// "self", read from address zero.
AActor* ActionSelf(VMValue* param, int paramCount);
// Self, invoker and state information of an action native.
FActionContext ActionContext(VMValue* param, int paramCount);
// A state-label argument, resolved against the invoker's class (self's
// when there is no invoker), never exactly.
FState* ActionStateArgument(const FActionContext& context, int labelNumber);
// A pointer-selector argument relative to self.
AActor* ActionPointer(AActor* self, int selector);

inline int ActionRandomByte(FRandom& generator)
{
	return int(generator.GenRand32() & 255);
}
// One random byte minus another, drawn in that order.
inline int ActionRandomDifference(FRandom& generator)
{
	const int first = ActionRandomByte(generator);
	return first - ActionRandomByte(generator);
}

// Degrees to a 32-bit binary angle, rounded to nearest.
uint32_t ActionAngle(double degrees);
double ActionSin(double degrees);
double ActionCos(double degrees);

// The actor's floating-bob height at the given level time: zero without
// FLOATBOB.
double GetBobOffset(const AActor* actor, int levelTime);
