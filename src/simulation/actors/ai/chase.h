#pragma once
// The chase: keeping or dropping a target, deciding between melee attack,
// missile attack and walking, and the range tests behind those decisions.

#include "simulation/actors/ai/monster_move.h"
#include "simulation/actors/ai/target_acquisition.h"

class AActor;
struct FState;
struct FLookExParams;

// A player whom monsters run from.
constexpr unsigned CF_FRIGHTENING = 0x400;

bool P_HitFriend(AActor* actor);
bool P_CheckMeleeRange(AActor* actor, double range = -1);
bool CheckMissileRange(AActor* actor);
void A_DoChase(AActor* actor, bool fastchase, FState* meleestate, FState* missilestate, bool playactive,
	bool nightmarefast, bool dontmove, int flags);
void A_Chase(AActor* actor);
