#pragma once
// Which side of a line a point or box lies on, field-of-view tests and the
// outward ring search of the blockmap.

#include "level/level_locals.h"
#include "simulation/movement/blockmap_iterators.h"

class AActor;

int P_VanillaPointOnLineSide(double x, double y, const line_t* line);
int P_PointOnLineSidePrecise(double x, double y, const line_t* line);
// Honours the line's choice of the fixed-point test (flag 0x800).
int P_PointOnLineSide(double x, double y, const line_t* line);
// 0 or 1 when the whole box is on that side, -1 when the line crosses it.
int BoxOnLineSide(const FBoundingBox& box, const line_t* line);

bool P_CheckFov(AActor* t1, AActor* t2, double fov);

using BlockmapSearchCheck = AActor* (*)(AActor* searcher, int cellIndex, void* params);
AActor* P_BlockmapSearch(AActor* mo, int distance, BlockmapSearchCheck check, void* params = nullptr);
AActor* P_RoughMonsterSearch(AActor* mo, int distance, bool onlyseekable = false, bool frontonly = false, double fov = 0);

// The monster search's attack test until the hostility rules arrive: an
// attackable target is shootable and not the searcher itself.
bool IsOkayToAttackTarget(AActor* searcher, AActor* target);

