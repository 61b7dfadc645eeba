#pragma once
// The puff an attack leaves where it hit: its state, sound and particles.

#include "console/cvars.h"
#include "utility/vectors.h"

class AActor;
class PClass;
using PClassActor = PClass;

// Bits of P_SpawnPuff's flags.
enum : int
{
	PF_HITTHING = 1,
	PF_MELEERANGE = 2,
	// Made only to carry an attack's properties: no particles, no sound.
	PF_TEMPORARY = 4,
	PF_HITTHINGBLEED = 8,
	PF_NORANDOMZ = 16,
	PF_HITSKY = 32,
};

// updown: the particles' vertical mode, 3 for none. Null without a class or
// when the spawn failed.
AActor* P_SpawnPuff(AActor* source, PClassActor* pufftype, const TVector3<double>& pos, DAngle hitdir, DAngle particledir,
	int updown, int flags = 0, AActor* victim = nullptr);

EXTERN_CVAR(Int, cl_pufftype)
