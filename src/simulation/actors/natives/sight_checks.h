#pragma once
// The sight and range questions actor scripts ask: whether players see an
// actor or stand near it, and whether a target is in view.

class AActor;

// True when no player's pawn, and no camera of a player that is not a
// pawn, sees the actor.
bool CheckIfSeen(AActor* self);
// True when no such looker is within range of the actor (or sees it, with
// sight).
bool CheckSightOrRange(AActor* self, double range, bool twoDimensional);
bool CheckRange(AActor* self, double range, bool twoDimensional);

enum : int
{
	JLOSF_PROJECTILE = 0x1,
	JLOSF_NOSIGHT = 0x2,
	JLOSF_CLOSENOFOV = 0x4,
	JLOSF_CLOSENOSIGHT = 0x8,
	JLOSF_CLOSENOJUMP = 0x10,
	JLOSF_DEADNOJUMP = 0x20,
	JLOSF_CHECKMASTER = 0x40,
	JLOSF_TARGETLOS = 0x80,
	JLOSF_FLIPFOV = 0x100,
	JLOSF_ALLYNOJUMP = 0x200,
	JLOSF_COMBATANTONLY = 0x400,
	JLOSF_NOAUTOAIM = 0x800,
	JLOSF_CHECKTRACER = 0x1000,
};

bool CheckIfTargetInLOS(AActor* self, double fov, int flags, double maxDistance, double closeDistance);
bool CheckIfInTargetLOS(AActor* self, double fov, int flags, double maxDistance, double closeDistance);
