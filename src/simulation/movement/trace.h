#pragma once
// The general ray through the map: from a point in a sector along a
// direction, through linked sector and line portals and 3D floors, to the
// first floor, ceiling, wall or actor it meets. Hitscans, rails, wall blood,
// decals, the view offset and the script tracer run on it.

#include <cstdint>

#include "textures/textures.h"
#include "utility/vectors.h"

class AActor;
struct F3DFloor;
struct line_t;
struct sector_t;

// What a trace stopped at.
enum ETraceHitType : int
{
	TRACE_HitNone = 0,
	TRACE_HitFloor = 1,
	TRACE_HitCeiling = 2,
	TRACE_HitWall = 3,
	TRACE_HitActor = 4,
	// Written for the callback's reports of portal crossings, start and end.
	TRACE_CrossingPortal = 5,
	TRACE_HasHitSky = 6,
};

// The part of a wall a wall hit met.
enum ETraceTier : uint8_t
{
	TIER_Middle = 0,
	TIER_Upper = 1,
	TIER_Lower = 2,
	TIER_FFloor = 3,
};

// A callback's answer for one candidate hit.
enum ETraceStatus : int
{
	// The hit stands and the trace ends.
	TRACE_Stop = 0,
	TRACE_Continue = 1,
	// The hit is dropped and the trace goes on.
	TRACE_Skip = 2,
	// The hit is dropped and the trace ends.
	TRACE_Abort = 3,
	// The check goes on at once, the hit record as written.
	TRACE_ContinueOutOfBounds = 4,
};

// Trace flags.
enum : uint32_t
{
	// A sky hit ends the trace as no hit.
	TRACE_NoSky = 0x01,
	// Run the projectile-cross specials of two-sided lines passed.
	TRACE_PCross = 0x02,
	// Run the impact specials of lines hit or passed.
	TRACE_Impact = 0x04,
	// Follow only linked line portals.
	TRACE_PortalRestrict = 0x08,
	// Report portal crossings, the start and the end to the callback.
	TRACE_ReportPortals = 0x10,
	// A skipped line hit is checked again against the 3D floors behind it.
	TRACE_3DCallback = 0x20,
	// A sky hit is a hit of its own type.
	TRACE_HitSky = 0x40,
};

struct FTraceResults
{
	// Always a sector of the level, never a working copy.
	sector_t* HitSector = nullptr;
	FTextureID HitTexture;
	TVector3<double> HitPos;
	TVector3<double> HitVector;
	TVector3<double> SrcFromTarget;
	double SrcAngleFromTarget = 0;
	double Distance = 0;
	double Fraction = 0;
	AActor* HitActor = nullptr;
	line_t* HitLine = nullptr;
	uint8_t Side = 0;
	uint8_t Tier = 0;
	bool unlinked = false;
	int HitType = TRACE_HitNone;
	F3DFloor* ffloor = nullptr;
	sector_t* CrossedWater = nullptr;
	TVector3<double> CrossedWaterPos;
	F3DFloor* Crossed3DWater = nullptr;
	TVector3<double> Crossed3DWaterPos;
};

using FTraceCallback = ETraceStatus (*)(FTraceResults& results, void* data);

// Actor mask: an actor can be hit when the mask is all ones or shares a bit
// with its flags; 0 collects no actors. True when the trace hit something.
bool Trace(const TVector3<double>& start, sector_t* sector, const TVector3<double>& direction, double maxDist, uint32_t actorMask,
	uint32_t wallMask, AActor* ignore, FTraceResults& results, uint32_t traceFlags = 0,
	FTraceCallback callback = nullptr, void* callbackData = nullptr);
