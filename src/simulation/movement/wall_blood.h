#pragma once
// Blood on the walls behind a wounded actor: short rays from its middle that
// leave blood decals on the walls they reach.

#include "utility/vectors.h"

class AActor;
struct FTranslatedLineTarget;

// The core: rays from pos around angle and pitch.
void P_TraceBleed(int damage, const TVector3<double>& pos, AActor* actor, DAngle angle, DAngle pitch);
// Behind a target hit by a missile, along the missile's flight.
void P_TraceBleed(int damage, AActor* target, AActor* missile);
void P_TraceBleed(int damage, AActor* target, DAngle angle, DAngle pitch);
// Behind the target of a hitscan, along its source angle.
void P_TraceBleed(int damage, FTranslatedLineTarget* t, AActor* puff);
// In a random direction.
void P_TraceBleed(int damage, AActor* target);
