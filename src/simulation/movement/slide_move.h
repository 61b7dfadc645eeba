#pragma once
// What a refused move does next: sliding along the wall that stopped it,
// following floor slopes, and the wall trace that bouncing shares.

#include <cstdint>

#include "level/mapload/map_records.h"
#include "utility/vectors.h"

class AActor;
struct line_t;
struct secplane_t;

// Line flags that stop sliding and bouncing actors (line_t::flags, and
// ML2_ in line_t::flags2).
enum : uint32_t
{
	MLF_BLOCKING = 0x1,
	MLF_BLOCKMONSTERS = 0x2,
	MLF_BLOCKPLAYERS = 0x4000,
	MLF_BLOCKEVERYTHING = 0x8000,
	MLF_BLOCKFLOATERS = 0x40000,
	MLF2_BLOCKLANDMONSTERS = 0x1,
};

// The wall tracer of one slide or bounce; lives on the caller's stack.
struct FSlide
{
	// The fraction along the traced move of the nearest blocking line, and
	// the best before it.
	double bestfrac = 0;
	double secondfrac = 0;
	line_t* bestline = nullptr;
	line_t* secondline = nullptr;
	AActor* slider = nullptr;
	DVector2 clipmove;

	// Clips clipmove against the line.
	void HitSlideLine(line_t* ld);
	// Traces one corner of the actor's box.
	void SlideTraverse(const DVector2& start, const DVector2& end);
	void SlideMove(AActor* mo, DVector2 trymove, int steps);
	// True when nothing blocked.
	bool BounceTraverse(const DVector2& start, const DVector2& end);
	bool BounceWall(AActor* mo);

private:
	void RecordBlockingLine(double fraction, line_t* line);
};

void P_SlideMove(AActor* mo, const DVector2& trymove, int steps);

// Bends move to follow the floor slope under the actor; the plane returned
// goes to P_TryMove as its onfloor argument. It may point at one shared
// copy, valid until the next call.
const secplane_t* P_CheckSlopeWalk(AActor* actor, DVector2& move);
