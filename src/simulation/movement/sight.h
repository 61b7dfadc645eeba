#pragma once
// Line of sight between two actors: a walk of the blockmap cells along the
// 2D line between them, then a vertical window narrowed at every crossed
// line by its opening and by 3D floors. Linked portals restart the walk in
// the group behind them.

#include "level/level_locals.h"
#include "world/sight_flags.h"
#include "simulation/movement/path_traverse.h"
#include "utility/cycle_timer.h"

class AActor;

// The vertical gap at a crossed line. LINEOPEN_MAX and its negative stand
// for a plane that sight passes through.
struct SightOpening
{
	double top;
	double bottom;
	bool open;
	// 0x1 front ceiling, 0x2 back ceiling, 0x4 front floor, 0x8 back floor
	// pass sight through their portal.
	int portalFlags;
};

// Where a traversal starts again in another portal group.
struct SightRestart
{
	double fraction;
	double upperSlope;
	double lowerSlope;
	// 1 up through a ceiling portal, 0 down through a floor portal.
	int direction;
	int group;
};

class SightCheck
{
public:
	SightCheck(FLevelLocals* level, const DVector3& eye, const DVector2& endPoint, double startFraction, AActor* target,
		sector_t* lastSector, double upperSlope, double lowerSlope, int flags, int portalDirection, int portalGroup);

	bool P_SightPathTraverse();
	// 1 clear, 0 blocked, -1 blocked with linked portals near.
	int P_SightBlockLinesIterator(int x, int y);
	bool P_SightCheckLine(line_t* line);
	bool LineBlocksSight(const line_t* line) const;
	bool P_SightTraverseIntercepts();
	bool PTR_SightTraverse(intercept_t* in);
	void P_SightOpening(SightOpening& open, const line_t* line, double x, double y) const;

	FLevelLocals* level;
	DVector3 eye;
	DVector2 endPoint;
	double startFraction;
	AActor* targetActor;
	double lastTop, lastBottom;
	sector_t* lastSector;
	double upperSlope, lowerSlope;
	int flags;
	divline_t trace;
	int portalDirection;
	int portalGroup;
	bool nearPortals = false;
	int seeThroughState;

private:
	bool TakesPartInSight(const F3DFloor* floor) const;
	void AddRestart(double fraction, int direction, int group);
};

bool P_CheckSight(AActor* t1, AActor* t2, int flags = 0);

// Counters of the statistics page "sight": 0 pairs the reject table
// answered, 1 walks blocked in the cell walk, 2 walks that reached the
// intercept pass, 3 intercepts collected, 4 diagonal corner steps, 5 walks
// abandoned without crossing a cell boundary.
extern int SightCounts[6];
extern cycle_t SightCycles;
extern cycle_t MaxSightCycles;
// Each frame; full when a level starts (it also forgets the maximum).
void P_ResetSightCounters(bool full);
// The text of the statistics page.
FString SightStatsText();
