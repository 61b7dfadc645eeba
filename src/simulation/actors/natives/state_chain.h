#pragma once
// Running a chain of states on behalf of an inventory item: the pickup and
// use states of custom items.

class AActor;
struct FState;

// Runs the states from state on with actor as self and item as invoker;
// true when some action succeeded without jumping and the chain ended
// cleanly. At most 10,000 states run.
bool CallStateChain(AActor* item, AActor* actor, FState* state);
