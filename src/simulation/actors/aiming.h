#pragma once
// Autoaim: the pitch at which a shot along an angle would hit the first
// actor in the vertical fan around the shooter's pitch.

#include "console/cvars.h"
#include "utility/vectors.h"

class AActor;
struct FTranslatedLineTarget;

// Aim flags.
enum : int
{
	ALF_NOFRIENDS_RULES = 0x1,
	ALF_CHECK3D = 0x2,
	ALF_CHECKNONSHOOTABLE = 0x4,
	ALF_CHECKCONVERSATION = 0x8,
	ALF_NOFRIENDS = 0x10,
	ALF_PORTALRESTRICT = 0x20,
	ALF_NOWEAPONCHECK = 0x40,
	// Also NOTAUTOAIMED actors; the engine's own callers only.
	ALF_IGNORENOAUTOAIM = 0x80,
};

// The bit of a weapon's "WeaponFlags": the weapon does not autoaim.
constexpr int WIF_NOAUTOAIM = 0x4000;

// The pitch toward what was found, else t1's own pitch; vrange 0 takes the
// fan from the player's settings (35 degrees for others).
DAngle P_AimLineAttack(AActor* t1, DAngle angle, double distance, FTranslatedLineTarget* pLineTarget = nullptr,
	DAngle vrange = DAngle::fromDeg(0.), int flags = 0, AActor* target = nullptr, AActor* friender = nullptr);

EXTERN_CVAR(Int, sv_smartaim)
