#pragma once
// Dynamic lights of actors: the records are the level's
// (level/dynamic_light.h); here light actors make theirs, and scripts give
// an actor lights of its own by name.

#include "level/dynamic_light.h"
#include "utility/name.h"
#include "utility/vectors.h"

class AActor;

// A light actor's own light, from its arguments and fields; inactive.
void AttachLight(AActor* self);
void ActivateLight(AActor* self);
void DeactivateLight(AActor* self);

// The index of the actor's light definition of that name, made when asked
// for; -1 when there is none.
int FindUserLight(AActor* self, FName name, bool create);
// The actor's light of lightName takes a copy of the named definition;
// false for an unknown definition.
bool AttachLightDef(AActor* self, FName lightName, FName definitionName);
// The actor's light of lightName as given; param is a pulse's period in
// seconds, else a fraction of a turn. A pitch beyond 90 degrees either way
// leaves the spot following the actor's pitch.
bool AttachLightDirect(AActor* self, FName lightName, int type, int color, int intensity1, int intensity2, int flags,
	const TVector3<double>& offset, double param, double spotInner, double spotOuter, double spotPitch);
// False when the actor has no light of that name.
bool RemoveLight(AActor* self, FName lightName);
