#pragma once
// Natives that move an actor or turn it: teleporting to special spots,
// warping, weaving, facing the direction of motion, resizing, angle
// setters, respawning in place and player cameras.

class AActor;
class PClass;
struct FState;

// Flags of A_Teleport.
enum : int
{
	TF_TELEFRAG = 0x1,
	TF_RANDOMDECIDE = 0x2,
	TF_FORCED = 0x4,
	TF_KEEPVELOCITY = 0x8,
	TF_KEEPANGLE = 0x10,
	TF_USESPOTZ = 0x20,
	TF_NOSRCFOG = 0x40,
	TF_NODESTFOG = 0x80,
	TF_USEACTORFOG = 0x100,
	TF_NOJUMP = 0x200,
	TF_OVERRIDE = 0x400,
	TF_SENSITIVEZ = 0x800,
};

// Flags of A_FaceMovementDirection and A_Respawn; the thing-id bit of A_Warp.
enum : int
{
	FMDF_NOPITCH = 0x1,
	FMDF_INTERPOLATE = 0x2,
	FMDF_NOANGLE = 0x4,
	RSF_FOG = 0x1,
	RSF_KEEPTARGET = 0x2,
	RSF_TELEFRAG = 0x4,
	WARPF_USETID = 0x2000,
};

// The two results of the jumping movers: the state to jump to, and whether
// the move succeeded where no jump is made.
struct FMoveResult
{
	FState* state = nullptr;
	bool success = false;
};

FMoveResult A_Teleport(AActor* self, AActor* invoker, FState* jumpState, PClass* spotType, PClass* fogType,
	int flags, double minDistance, double maxDistance, int selector);
FMoveResult A_Warp(AActor* self, int destination, double xofs, double yofs, double zofs, double angle, int flags,
	FState* jumpState, double heightoffset, double radiusoffset, double pitch);
void A_Weave(AActor* self, int xySpeed, int zSpeed, double xyDistance, double zDistance);
bool A_FaceMovementDirection(AActor* self, double offset, double angleLimit, double pitchLimit, int flags,
	int selector);
bool A_SetSize(AActor* self, double newRadius, double newHeight, bool testPosition);
void A_Respawn(AActor* self, int flags);
void SetCamera(AActor* self, AActor* camera, bool revert);
