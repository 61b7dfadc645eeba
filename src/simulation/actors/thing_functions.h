#pragma once
// The thing functions: spawning things and projectiles at spots chosen by
// thing id, moving, damaging, removing and raising things, setting their
// velocity, reading a player's input, counting actors nearby and warping an
// actor relative to another. The spot-driven starters (EV_Thing_Spawn and
// its family) are declared with the level.

#include "utility/vectors.h"

class AActor;
class PClass;
struct FLevelLocals;
struct player_t;

// Flags of P_Thing_Raise.
enum : int
{
	RSF_COPYFRIENDLINESS = 0x1,
	RSF_SKIPPOSITIONCHECK = 0x2,
};

// Flags of P_Thing_CheckProximity.
enum : int
{
	PXF_ANCESTOR = 0x1,
	PXF_LESSOREQUAL = 0x2,
	PXF_NOZ = 0x4,
	PXF_COUNTDEAD = 0x8,
	PXF_DEADONLY = 0x10,
	PXF_EXACT = 0x20,
	PXF_SETTARGET = 0x40,
	PXF_SETMASTER = 0x80,
	PXF_SETTRACER = 0x100,
	PXF_FARTHEST = 0x200,
	PXF_CLOSEST = 0x400,
	PXF_SETONPTR = 0x800,
	PXF_CHECKSIGHT = 0x1000,
};

// Flags of P_Thing_Warp.
enum : int
{
	WPF_ABSOLUTEOFFSET = 0x1,
	WPF_ABSOLUTEANGLE = 0x2,
	WPF_USECALLERANGLE = 0x4,
	WPF_NOCHECKPOSITION = 0x8,
	WPF_INTERPOLATE = 0x10,
	WPF_WARPINTERPOLATION = 0x20,
	WPF_COPYINTERPOLATION = 0x40,
	WPF_STOP = 0x80,
	WPF_TOFLOOR = 0x100,
	WPF_TESTONLY = 0x200,
	WPF_ABSOLUTEPOSITION = 0x400,
	WPF_BOB = 0x800,
	WPF_MOVEPTR = 0x1000,
	WPF_COPYVELOCITY = 0x4000,
	WPF_COPYPITCH = 0x8000,
};

// Puts source at pos when it fits there (with fog at both ends), without
// interpolating the jump; false and back where it was when it does not.
bool P_MoveThing(AActor* source, const TVector3<double>& pos, bool fog);
// Points mobj at targ and gives it the velocity of length speed along aim
// (aim itself when it has no length).
void InterceptDefaultAim(AActor* mobj, AActor* targ, const TVector3<double>& aim, double speed);
// Aims mobj at targ at that speed, leading a moving target when asked.
// oldvel keeps the velocity (only the angle changes), aimpitch sets the
// pitch from the new velocity, resetvel restores the velocity at the end.
void InterceptVelocity(AActor* targ, AActor* mobj, bool aimpitch, bool oldvel, bool resetvel, bool leadtarget,
	double speed);
// Takes the actor out of the level and its counts, unless it is a player's
// own body or an item someone holds.
void P_RemoveThing(AActor* actor);
// Brings a corpse back through its raise state; false when it has none,
// has no room, or the raiser may not raise it.
bool P_Thing_Raise(AActor* thing, AActor* raiser, int flags);
bool P_Thing_CanRaise(AActor* thing);
void P_Thing_SetVelocity(AActor* actor, const TVector3<double>& vec, bool add, bool setbob);
// The player's input value of that number (0-15): the command as received
// or as changed, sign-extended; 0 for other numbers or no player.
int P_Thing_CheckInputNum(player_t* player, int inputnum);
// Counts the actors of the class within distance of the actor ptr selects
// from self; counting gives the count, else whether the count matches.
int P_Thing_CheckProximity(FLevelLocals* level, AActor* self, PClass* classname, double distance, int count, int flags,
	int ptr, bool counting = false);
// Moves caller to a place relative to reference (or the other way round
// with WPF_MOVEPTR); false when it does not fit there.
bool P_Thing_Warp(AActor* caller, AActor* reference, double xofs, double yofs, double zofs, double angle, int flags,
	double heightoffset, double radiusoffset, double pitch);
