#pragma once
// Hitscan attacks: an instant shot along a line that leaves a puff where it
// stopped, hurts and bleeds the actor it hit, or marks the wall and runs its
// impact special.

#include "utility/name.h"
#include "utility/vectors.h"

class AActor;
class PClass;
using PClassActor = PClass;
struct FTranslatedLineTarget;

// Bits of P_LineAttack's flags.
enum : int
{
	LAF_ISMELEEATTACK = 0x1,
	LAF_NORANDOMPUFFZ = 0x2,
	LAF_NOIMPACTDECAL = 0x4,
	// No damage, blood or impact specials; the puff is always spawned and
	// returned.
	LAF_NOINTERACT = 0x8,
	LAF_TARGETISSOURCE = 0x10,
	LAF_OVERRIDEZ = 0x20,
	LAF_ABSOFFSET = 0x40,
	LAF_ABSPOSITION = 0x80,
};

// The puff (or null); victim receives what was hit, actualdamage the damage
// done.
AActor* P_LineAttack(AActor* t1, DAngle angle, double distance, DAngle pitch, int damage, FName damageType,
	PClassActor* pufftype, int flags = 0, FTranslatedLineTarget* victim = nullptr, int* actualdamage = nullptr,
	double sz = 0, double offsetforward = 0, double offsetside = 0);
// The puff class by name; an unknown name is reported and gives null.
AActor* P_LineAttack(AActor* t1, DAngle angle, double distance, DAngle pitch, int damage, FName damageType,
	FName pufftype, int flags = 0, FTranslatedLineTarget* victim = nullptr, int* actualdamage = nullptr,
	double sz = 0, double offsetforward = 0, double offsetside = 0);
