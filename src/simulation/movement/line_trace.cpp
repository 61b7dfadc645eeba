// Rays that actors shoot: the hitscan callback, the scripts' ray query and
// the actor picker.

#include "simulation/movement/line_trace.h"

#include "level/level_locals.h"
#include "objects/class_registry.h"
#include "scripting/vm/symbols.h"
#include "simulation/movement/collision.h"
#include "simulation/movement/extra_floors.h"
#include "simulation/movement/slide_move.h"
#include "world/actor.h"
#include "world/player.h"

namespace
{

constexpr double DefaultAttackZOffset = 8;
// Line flags that stop the caller's own moves, for TRF_BLOCKSELF.
constexpr uint32_t MLF_BLOCKPROJECTILE = 0x1000000;

struct LineTraceState
{
	AActor* caller = nullptr;
	bool thruspecies = false;
	bool thruactors = false;
	int numportals = 0;
};

ETraceStatus LineTraceCallback(FTraceResults& results, void* data)
{
	auto* state = static_cast<LineTraceState*>(data);
	switch (results.HitType)
	{
	case TRACE_HitActor:
		if (state->thruactors) return TRACE_Skip;
		if (state->thruspecies && results.HitActor->GetSpecies() == state->caller->GetSpecies()) return TRACE_Skip;
		return TRACE_Stop;
	case TRACE_CrossingPortal:
		state->numportals++;
		return TRACE_Continue;
	default:
		return TRACE_Stop;
	}
}

// The lines that would stop the caller's own movement.
uint32_t CallerBlockingLines(AActor* caller)
{
	uint32_t mask = 0;
	const bool missile = (caller->flags & MF_MISSILE) || (caller->bounceflags & BOUNCE_MBFBOUNCER);
	const bool asPlayer = caller->player != nullptr || (caller->flags8 & MF8_BLOCKASPLAYER);
	if (missile) mask |= MLF_BLOCKPROJECTILE;
	else mask |= MLF_BLOCKING;
	if (asPlayer) mask |= MLF_BLOCKPLAYERS | MLF_BLOCKING;
	else if (!missile && (caller->flags3 & MF3_ISMONSTER)) mask |= MLF_BLOCKMONSTERS;
	if (caller->flags & MF_FLOAT) mask |= MLF_BLOCKFLOATERS;
	return mask;
}

FTextureID SideTexture(const line_t* line, int side, int part)
{
	const side_t* wall = line->sidedef[side];
	return wall != nullptr ? wall->GetTexture(part) : FTextureID();
}

} // namespace

ETraceStatus HitscanTraceCallback(FTraceResults& results, void* data)
{
	if (results.HitType != TRACE_HitActor) return TRACE_Stop;
	auto* trace = static_cast<HitscanTraceData*>(data);
	AActor* hit = results.HitActor;
	if (trace->thruactors) return TRACE_Skip;
	if ((hit->flags4 & MF4_SPECTRAL) && !trace->hitspectral) return TRACE_Skip;
	if (trace->thrusamespecies && hit->GetSpecies() == trace->caller->GetSpecies()) return TRACE_Skip;
	if (trace->thruspecies && hit->GetSpecies() == trace->species) return TRACE_Skip;
	if (trace->thrughosts && (hit->flags3 & MF3_GHOST)) return TRACE_Skip;
	if (trace->usethrubits && (hit->ThruBits & trace->thrubits)) return TRACE_Skip;
	if (trace->caller->player != nullptr && ShouldPassThroughPlayer(trace->caller, hit)) return TRACE_Skip;
	return TRACE_Stop;
}

double P_AttackZOffset(AActor* actor)
{
	if (actor->player == nullptr) return DefaultAttackZOffset;
	double offset = DefaultAttackZOffset;
	PSymbol* symbol = actor->GetClass()->FindSymbol(NAME_AttackZOffset, true);
	if (symbol != nullptr && symbol->IsKindOf(RUNTIME_CLASS(PField)))
	{
		offset = *static_cast<double*>(actor->ScriptVar(NAME_AttackZOffset, nullptr));
	}
	return offset * actor->player->crouchfactor;
}

double P_AttackHeight(AActor* actor)
{
	return actor->pos.Z + actor->Height / 2 - actor->Floorclip + P_AttackZOffset(actor);
}

TVector3<double> P_AttackDirection(DAngle angle, DAngle pitch)
{
	const double pc = pitch.Cos();
	return TVector3<double>(pc * angle.Cos(), pc * angle.Sin(), -pitch.Sin());
}

TVector2<double> P_AttackStartXY(AActor* t1, DAngle angle, double offsetforward, double offsetside, bool worldOffsets)
{
	if (!worldOffsets && offsetforward == 0 && offsetside == 0) return t1->pos.XY();
	const double c = angle.Cos(), s = angle.Sin();
	const DVector2 moved = worldOffsets
		? t1->Level->GetPortalOffsetPosition(t1->pos.X, t1->pos.Y, offsetforward, offsetside)
		: t1->Level->GetPortalOffsetPosition(t1->pos.X, t1->pos.Y, offsetforward * c + offsetside * s,
			  offsetforward * s - offsetside * c);
	return TVector2<double>(moved.X, moved.Y);
}

bool P_LineTrace(AActor* t1, DAngle angle, double distance, DAngle pitch, int flags, double sz, double offsetforward,
	double offsetside, FLineTraceData* outdata)
{
	LineTraceState state;
	state.caller = t1;
	state.thruspecies = (flags & TRF_THRUSPECIES) != 0;
	state.thruactors = (flags & TRF_THRUACTORS) != 0;
	const TVector3<double> direction = P_AttackDirection(angle, pitch);

	TVector3<double> start;
	if (flags & TRF_ABSPOSITION)
	{
		start = TVector3<double>(offsetforward, offsetside, sz);
	}
	else
	{
		const TVector2<double> xy = P_AttackStartXY(t1, angle, offsetforward, offsetside, (flags & TRF_ABSOFFSET) != 0);
		start = TVector3<double>(xy.X, xy.Y, t1->pos.Z - t1->Floorclip + sz);
	}

	uint32_t actorMask = (flags & TRF_ALLACTORS) ? 0xFFFFFFFFu : uint32_t(MF_SHOOTABLE);
	if (flags & TRF_SOLIDACTORS) actorMask |= MF_SOLID;
	uint32_t wallMask = ML_BLOCKEVERYTHING_RAY | ML_BLOCKHITSCAN_RAY;
	if (flags & TRF_BLOCKUSE) wallMask |= ML_BLOCKUSE_RAY;
	if (flags & TRF_BLOCKSELF) wallMask |= CallerBlockingLines(t1);
	if (flags & TRF_THRUBLOCK) wallMask &= ~uint32_t(ML_BLOCKEVERYTHING_RAY);
	// Removing the hitscan bit takes every higher bit with it.
	if (flags & TRF_THRUHITSCAN) wallMask &= ML_BLOCKHITSCAN_RAY - 1;
	uint32_t traceFlags = TRACE_ReportPortals;
	if (flags & TRF_NOSKY) traceFlags |= TRACE_NoSky;

	FTraceResults trace;
	subsector_t* subsector = t1->Level->PointInSubsector(start.X, start.Y);
	sector_t* sector = subsector != nullptr ? subsector->sector : t1->Sector;
	const bool hit = Trace(start, sector, direction, distance, actorMask, wallMask, t1, trace, traceFlags,
		LineTraceCallback, &state);

	if (outdata != nullptr)
	{
		*outdata = FLineTraceData();
		outdata->HitActor = trace.HitActor;
		outdata->HitLine = trace.HitLine;
		outdata->HitSector = trace.HitSector;
		outdata->Hit3DFloor = trace.ffloor;
		outdata->SectorPlane = trace.HitType == TRACE_HitCeiling ? 1 : 0;
		if (trace.HitType == TRACE_HitWall && trace.HitLine != nullptr)
		{
			outdata->LineSide = trace.Side;
			switch (trace.Tier)
			{
			case TIER_Middle:
				outdata->LinePart = side_t::mid;
				outdata->HitTexture = SideTexture(trace.HitLine, trace.Side, side_t::mid);
				break;
			case TIER_Upper:
				outdata->LinePart = side_t::top;
				outdata->HitTexture = SideTexture(trace.HitLine, trace.Side, side_t::top);
				break;
			case TIER_Lower:
				outdata->LinePart = side_t::bottom;
				outdata->HitTexture = SideTexture(trace.HitLine, trace.Side, side_t::bottom);
				break;
			case TIER_FFloor:
			{
				outdata->LinePart = side_t::mid;
				const F3DFloor* slab = trace.ffloor;
				if (slab != nullptr && slab->master != nullptr)
				{
					const int part = (slab->flags & FF_LOWERTEXTURE) ? side_t::bottom
						: (slab->flags & FF_UPPERTEXTURE)            ? side_t::top
																		 : side_t::mid;
					outdata->HitTexture = SideTexture(slab->master, 0, part);
				}
				break;
			}
			default:
				break;
			}
		}
		else
		{
			outdata->HitTexture = trace.HitTexture;
		}
		outdata->HitLocation = trace.HitPos;
		outdata->HitDir = trace.HitVector;
		outdata->Distance = trace.Distance;
		// The trace reports its start and its end as crossings too.
		outdata->NumPortals = state.numportals - 2;
		outdata->HitType = trace.HitType;
	}
	return hit;
}

AActor* P_LinePickActor(AActor* t1, DAngle angle, double distance, DAngle pitch, uint32_t actorMask, uint32_t wallMask)
{
	const TVector3<double> start(t1->pos.X, t1->pos.Y, P_AttackHeight(t1));
	HitscanTraceData data;
	data.caller = t1;
	data.thrughosts = true;
	FTraceResults trace;
	if (Trace(start, t1->Sector, P_AttackDirection(angle, pitch), distance, actorMask, wallMask, t1, trace,
			TRACE_NoSky | TRACE_PortalRestrict, HitscanTraceCallback, &data) &&
		trace.HitType == TRACE_HitActor)
	{
		return trace.HitActor;
	}
	return nullptr;
}
