#pragma once
// The look actions of a monster's idle states: from a heard or seen actor to
// a target and the see state.

class AActor;
struct FState;

void A_Look(AActor* actor);
// label is the state to enter on sighting; null enters the see state.
void A_LookEx(AActor* actor, int flags, double minseedist, double maxseedist, double maxheardist, double fov,
	FState* label);
void A_Look2(AActor* actor);
void A_ClearLastHeard(AActor* actor);
