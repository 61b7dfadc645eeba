#pragma once
// The thinkers that map set-up creates for sector types and line specials:
// scrollers, pushers, thrusters, lights, doors and light transfers, each
// with its own header; and sector friction.

#include <utility>

#include "level/level_locals.h"
#include "level/tag_manager.h"
#include "objects/class_registry.h"
#include "objects/thinker.h"
#include "simulation/specials/movers/linked_sectors.h"
#include "simulation/specials/movers/doors.h"
#include "simulation/specials/movers/sector_effect.h"
#include "simulation/specials/effects/light_effects.h"
#include "simulation/specials/effects/light_transfer.h"
#include "simulation/specials/effects/pushers.h"
#include "simulation/specials/effects/scrollers.h"

// Friction of the tagged sectors from a friction amount (a line length or a
// given strength, 100 the normal floor).
void P_SetSectorFriction(FLevelLocals* level, int tag, int amount, bool alterFlag);
