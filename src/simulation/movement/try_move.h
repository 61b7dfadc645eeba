#pragma once
// Moving an actor horizontally through the map: the checked move that
// applies the step, ceiling, drop-off and floor-texture rules, crosses line
// portals, relinks the actor and fires the special lines it crossed, and the
// same question asked without moving anything.

#include <cstdint>

#include "level/mapload/map_records.h"
#include "utility/vectors.h"

class AActor;
struct FCheckPosition;
struct secplane_t;

// Compatibility bit: a drop-off argument counts only while a scroller
// carries the actor.
constexpr uint32_t COMPATF_CROSSDROPOFF = 0x100000;

// Drop-off arguments of P_TryMove.
enum : int
{
	// The actor may not step down more than its MaxDropOffHeight.
	DROPOFF_REFUSE = 0,
	DROPOFF_ALLOW = 1,
	// A monster may also jump down at most 128 units toward a target that
	// stands at or below the drop-off.
	DROPOFF_JUMPDOWN = 2,
};

// Flags of P_CheckMove.
enum : int
{
	PCM_DROPOFF = 0x1,
	PCM_NOACTORS = 0x2,
	PCM_NOLINES = 0x4,
};

// True when the actor moved to pos. With onfloor given, the actor's z first
// follows that plane at pos. missileCheck: only a missile's spawn position
// is tested, so drop-offs do not matter.
bool P_TryMove(AActor* thing, const DVector2& pos, int dropoff, const secplane_t* onfloor, FCheckPosition& tm,
	bool missileCheck = false);
bool P_TryMove(AActor* thing, const DVector2& pos, int dropoff, const secplane_t* onfloor = nullptr,
	bool missileCheck = false);

// Whether the actor could move to pos; nothing is changed.
bool P_CheckMove(AActor* thing, const DVector2& pos, FCheckPosition& tm, int flags);
bool P_CheckMove(AActor* thing, const DVector2& pos, int flags = 0);
