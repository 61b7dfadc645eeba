#pragma once
// Re-fitting the actors of a sector after one of its planes moved: carried
// with the plane, pushed against the actors stacked on or under them, or
// crushed when they no longer fit.

#include "level/level_locals.h"

class AActor;

// One P_ChangeSector call.
struct FChangePosition
{
	sector_t* sector = nullptr;
	// The plane's move this step, without its sign.
	double distance = 0;
	// Damage of one crush hit; 0 or less for none.
	int crushdamage = 0;
	// An actor did not fit: the result of the call.
	bool blocked = false;
	// A solid middle texture moved: both plane routines run.
	bool midtex = false;
	// The plane jumped; moved actors shift their interpolation start too.
	bool instantmove = false;
};

// floorOrCeiling: 0 floor, 1 ceiling, 2 both (a solid middle texture moved);
// amount is the signed move (negative: down). True when an actor blocked the
// move.
bool P_ChangeSector(sector_t* sector, int crunch, double amount, int floorOrCeiling, bool isReset, bool instant = false);

// Refreshes the actor's floor and ceiling; true when it fits where it is.
bool P_AdjustFloorCeil(AActor* thing, FChangePosition* cpos);
// Append the solid actors standing on (above) or hanging under (below) the
// actor to the process-wide intersector list.
void P_FindAboveIntersectors(AActor* actor);
void P_FindBelowIntersectors(AActor* actor);
// 0 fits, 1 the actor itself does not fit, 2 an actor above (below) it did
// not move.
int P_PushUp(AActor* thing, FChangePosition* cpos);
int P_PushDown(AActor* thing, FChangePosition* cpos);
// Crush damage, blood and the crush sound of an actor that does not fit.
void P_DoCrunch(AActor* thing, FChangePosition* cpos);
// The "Crush" damage a moving wall (a polyobject's) deals a thing it pins,
// and the blood that damage leaves on the walls nearby; the damage dealt.
int P_CrushDamage(AActor* thing, int damage);

// The per-actor routines of the four plane moves.
void PIT_FloorDrop(AActor* thing, FChangePosition* cpos);
void PIT_FloorRaise(AActor* thing, FChangePosition* cpos);
void PIT_CeilingLower(AActor* thing, FChangePosition* cpos);
void PIT_CeilingRaise(AActor* thing, FChangePosition* cpos);
