#pragma once
// Rays that actors shoot: the record of what an aim or a shot found, the
// trace callback of hitscans, the scripts' general ray query and the actor
// picker of map scripts.

#include <cstdint>

#include "textures/textures.h"
#include "utility/name.h"
#include "utility/vectors.h"
#include "simulation/movement/trace.h"

class AActor;
struct F3DFloor;
struct line_t;
struct sector_t;

// What an aim or a hitscan found.
struct FTranslatedLineTarget
{
	AActor* linetarget = nullptr;
	// From the (portal-translated) start of the trace to the actor.
	DAngle sourceangle;
	// The attack's direction as seen in the actor's frame.
	DAngle attackangle;
	// Reached through a portal that is not linked.
	bool unlinked = false;
};

// What the hitscan callback lets through.
struct HitscanTraceData
{
	AActor* caller = nullptr;
	FName species = NAME_None;
	bool thrughosts = false;
	bool thrusamespecies = false;
	bool thruspecies = false;
	bool thruactors = false;
	bool usethrubits = false;
	bool hitspectral = false;
	uint32_t thrubits = 0;
};
// Stops at everything but the actors the data lets through.
ETraceStatus HitscanTraceCallback(FTraceResults& results, void* data);

// The height above an actor's z its attacks leave from: the middle less the
// floor clip, plus the pawn's attack offset scaled by crouching for a
// player, 8 for others.
double P_AttackZOffset(AActor* actor);
double P_AttackHeight(AActor* actor);

// The unit vector of an attack along angle and pitch.
TVector3<double> P_AttackDirection(DAngle angle, DAngle pitch);

// The script-visible result of AActor.LineTrace.
struct FLineTraceData
{
	AActor* HitActor = nullptr;
	line_t* HitLine = nullptr;
	sector_t* HitSector = nullptr;
	F3DFloor* Hit3DFloor = nullptr;
	FTextureID HitTexture;
	TVector3<double> HitLocation;
	TVector3<double> HitDir;
	double Distance = 0;
	int NumPortals = 0;
	int LineSide = 0;
	// 0 upper, 1 middle, 2 lower.
	int LinePart = 0;
	// 0 floor, 1 ceiling.
	int SectorPlane = 0;
	int HitType = TRACE_HitNone;
};

// Flags of P_LineTrace.
enum : int
{
	TRF_ABSPOSITION = 0x1,
	TRF_ABSOFFSET = 0x2,
	TRF_THRUSPECIES = 0x4,
	TRF_THRUACTORS = 0x8,
	TRF_THRUBLOCK = 0x10,
	TRF_THRUHITSCAN = 0x20,
	TRF_NOSKY = 0x40,
	TRF_ALLACTORS = 0x80,
	TRF_SOLIDACTORS = 0x100,
	TRF_BLOCKUSE = 0x200,
	TRF_BLOCKSELF = 0x400,
};

// Line flags that stop rays.
enum : uint32_t
{
	ML_BLOCKEVERYTHING_RAY = 0x8000,
	ML_BLOCKUSE_RAY = 0x2000000,
	ML_BLOCKHITSCAN_RAY = 0x8000000,
};

bool P_LineTrace(AActor* t1, DAngle angle, double distance, DAngle pitch, int flags, double sz, double offsetforward,
	double offsetside, FLineTraceData* outdata);
AActor* P_LinePickActor(AActor* t1, DAngle angle, double distance, DAngle pitch, uint32_t actorMask, uint32_t wallMask);

// The start of a shot from t1: its position moved through portals by the
// offsets, forward along angle and side to its right, or by world x and y
// with worldOffsets.
TVector2<double> P_AttackStartXY(AActor* t1, DAngle angle, double offsetforward, double offsetside, bool worldOffsets);
