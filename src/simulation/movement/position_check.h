#pragma once
// Position checking: may an actor stand at a horizontal position at its
// current height? The check fills an FCheckPosition with the floor, ceiling
// and drop-off the actor would have there and collects the special lines and
// line portals the move would cross, applying touch effects on the way.

#include <cstdint>

#include "level/mapload/map_records.h"
#include "textures/textures.h"
#include "utility/tarray.h"
#include "utility/vectors.h"
#include "simulation/movement/multi_block_iterators.h"

class AActor;
struct line_t;
struct sector_t;

struct FCheckPosition
{
	AActor* thing = nullptr;
	TVector3<double> pos;
	sector_t* cursector = nullptr;
	double floorz = 0;
	double ceilingz = 0;
	double dropoffz = 0;
	FTextureID floorpic;
	int32_t floorterrain = 0;
	sector_t* floorsector = nullptr;
	FTextureID ceilingpic;
	sector_t* ceilingsector = nullptr;
	bool touchmidtex = false;
	bool abovemidtex = false;
	bool floatok = false;
	bool FromPMove = false;
	line_t* ceilingline = nullptr;
	AActor* stepthing = nullptr;
	// Actors a ripper already damaged while this record lives. Few per tic,
	// so a plain list serves and costs nothing until a rip happens.
	TArray<AActor*> LastRipped;
	bool DoRipping = false;
	bool portalstep = false;
	bool portaldropoff = false;
	int32_t portalgroup = 0;
	int32_t PushTime = 0;
	// The special lines a try-move hands to monster walking, in the order
	// they were crossed.
	TArray<line_t*> spechit;

	explicit FCheckPosition(bool rip = false) : DoRipping(rip) {}
	void ClearLastRipped() { LastRipped.Clear(); }
};

struct FSpecialHit
{
	line_t* line;
	DVector2 moverpos;
	DVector2 checkpos;
};

// The crossed special lines and passable line portals of the last check.
extern TArray<FSpecialHit> specialhits;
extern TArray<FSpecialHit> portalhits;

bool PIT_CheckThing(FMultiBlockThingsIterator& it, FMultiBlockThingsIterator::CheckResult& cres,
	const FBoundingBox& box, FCheckPosition& tm);
bool P_CheckPosition(AActor* thing, const DVector2& pos, FCheckPosition& tm, bool actorsonly = false);
bool P_CheckPosition(AActor* thing, const DVector2& pos, bool actorsonly = false);
bool P_TestMobjLocation(AActor* mobj);
bool P_TestMobjZ(AActor* actor, bool quick = true, AActor** pOnmobj = nullptr);
void P_FakeZMovement(AActor* mo);
AActor* P_CheckOnmobj(AActor* thing);
int P_PointOnLineSide(const DVector2& pos, const line_t* line);
// Runs the push or impact special of a line the actor ran into.
void ActivatePushedLine(line_t* line, int side, AActor* mobj, const DVector2* windowpos);
// Whether the ripping missile passes through the actor: its rip level must
// lie in the actor's range, and bosses can refuse rippers that may not hurt them.
bool CanRip(const AActor* missile, const AActor* thing);
