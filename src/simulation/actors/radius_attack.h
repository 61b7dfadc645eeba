#pragma once
// Explosions: every shootable actor within a distance of a spot that can
// see it takes damage falling off with the distance, bleeds and is thrown
// away from the spot.

#include "utility/name.h"

class AActor;

// Flags of P_RadiusAttack.
enum : int
{
	RADF_HURTSOURCE = 0x1,
	RADF_NOIMPACTDAMAGE = 0x2,
	RADF_SOURCEISSPOT = 0x4,
	RADF_NODAMAGE = 0x8,
	RADF_THRUSTZ = 0x10,
	RADF_OLDRADIUSDAMAGE = 0x20,
	RADF_THRUSTLESS = 0x40,
	RADF_NOALLIES = 0x80,
	RADF_CIRCULAR = 0x100,
	RADF_3DTHRUST = 0x200,
};

// The number of actors whose health dropped.
int P_RadiusAttack(AActor* spot, AActor* source, int damage, double distance, FName damagetype, int flags,
	double fulldamagedistance = 0, FName species = NAME_None);
// What thing would take from self's explosion, without a sight check.
int P_GetRadiusDamage(AActor* self, AActor* thing, int damage, double distance, double fulldamagedistance,
	bool oldformula, bool circular = false);
