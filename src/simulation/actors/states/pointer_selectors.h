#pragma once
// Pointer selectors: the small bit sets with which definitions choose the
// related actor a function acts on (self, target, master, tracer, a player,
// the actor under the aim...), their storing into a relation, and the loop
// checks that keep target and master chains from forming cycles.

class AActor;
struct FLevelLocals;

enum : int
{
	AAPTR_DEFAULT = 0,
	AAPTR_NULL = 0x1,
	AAPTR_TARGET = 0x2,
	AAPTR_MASTER = 0x4,
	AAPTR_TRACER = 0x8,
	AAPTR_PLAYER_LINETARGET = 0x10,
	AAPTR_PLAYER_CONVERSATION = 0x20,
	AAPTR_PLAYER1 = 0x40,
	AAPTR_PLAYER2 = 0x80,
	AAPTR_PLAYER3 = 0x100,
	AAPTR_PLAYER4 = 0x200,
	AAPTR_PLAYER5 = 0x400,
	AAPTR_PLAYER6 = 0x800,
	AAPTR_PLAYER7 = 0x1000,
	AAPTR_PLAYER8 = 0x2000,
	AAPTR_FRIENDPLAYER = 0x4000,
	AAPTR_LINETARGET = 0x8000,

	// The groups a selector is masked with, tried in this order.
	AAPTR_PLAYER_GETTARGET = 0x30,
	AAPTR_GET_RELATION = 0xC00E,
	AAPTR_GET_PLAYER_OR_NULL = 0x3FC1,
};

// Flags of ASSIGN_AAPTR.
enum : int
{
	PTROP_UNSAFETARGET = 1,
	PTROP_UNSAFEMASTER = 2,
};

AActor* COPY_AAPTREX(FLevelLocals* level, AActor* origin, int selector);
// Null for a null origin, whatever the selector.
AActor* COPY_AAPTR(AActor* origin, int selector);
// Stores actor into the target, master or tracer of to; other slots do nothing.
void ASSIGN_AAPTR(AActor* to, int slot, AActor* actor, int flags);
void VerifyTargetChain(AActor* self, bool preciseMissileCheck = true);
void VerifyMasterChain(AActor* self);

