#pragma once
// Out-of-bounds views look at the map from outside, where walls and planes
// would hide the actors that matter. The traversal collects up to 20 such
// actors; rays from the eye towards each mark what they pass through, and
// the wall and flat drawing draws the marked surfaces see-through once.

#include <span>

#include "simulation/movement/trace.h"

class AActor;
struct sector_t;

constexpr int MaxDitherTargets = 20;

// All entries null and the count 0; at the start of every traversal.
void ClearDitherTargets();
// The 20 entries; those past the count are null.
std::span<AActor* const> DitherTargets();
int DitherTargetCount();
// Adds the monsters that are not corpses and the missiles of the sector's
// render-thing list, until the list is full.
void CollectDitherTargets(sector_t* sector);
// The trace's hit callback: marks what the ray hit and lets it go on.
// data: the HWDrawInfo whose visible map sections limit the marking.
ETraceStatus DitherTraceHit(FTraceResults& results, void* data);
