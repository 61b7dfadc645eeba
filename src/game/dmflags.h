#pragma once
// The server's game-rule flag words.

#include "console/cvars.h"

// Bits of dmflags.
enum : int
{
	DF_MONSTERS_RESPAWN = 0x2000,
	DF_FAST_MONSTERS = 0x8000,
	// Monsters attack at once instead of waiting out their reaction time.
	DF_INSTANT_REACTION = int(0x80000000u),
};

// Bits of dmflags2.
enum : int
{
	DF2_YES_DOUBLEAMMO = 0x40,
	// A killed player loses a frag as well.
	DF2_YES_LOSEFRAG = 0x8000,
	// The kill command without an argument does nothing.
	DF2_NOSUICIDE = 0x400000,
};

EXTERN_CVAR(Int, dmflags)
EXTERN_CVAR(Int, dmflags2)
// Chase camera allowed to every player (a bit of dmflags2).
EXTERN_CVAR(Flag, sv_chasecam)
// Monster infighting: -1 none, 0 normal, 1 total.
EXTERN_CVAR(Int, infighting)
