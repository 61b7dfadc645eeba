#pragma once
// The chase: keeping or dropping a target, deciding between melee attack,
// missile attack and walking, and the range tests behind those decisions.

#include "simulation/actors/ai/monster_move.h"

class AActor;
struct FState;
struct FLookExParams;

// A player whom monsters run from.
constexpr unsigned CF_FRIGHTENING = 0x400;

bool P_CheckMeleeRange(AActor* actor, double range = -1);
bool CheckMissileRange(AActor* actor);
bool isTargetablePlayer(AActor* actor, AActor* playerActor, bool allaround, const FLookExParams* params);
bool P_LookForPlayers(AActor* actor, bool allaround, const FLookExParams* params);
void A_DoChase(AActor* actor, bool fastchase, FState* meleestate, FState* missilestate, bool playactive,
	bool nightmarefast, bool dontmove, int flags);
void A_Chase(AActor* actor);
