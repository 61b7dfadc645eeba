// The general ray through the map.

#include "simulation/movement/trace.h"

#include <cmath>

#include "level/level_locals.h"
#include "level/terrain.h"
#include "simulation/movement/extra_floors.h"
#include "simulation/movement/line_portals.h"
#include "simulation/movement/line_sides.h"
#include "simulation/movement/path_traverse.h"
#include "simulation/movement/world_links.h"
#include "textures/palette.h"
#include "utility/dmath.h"
#include "world/actor.h"
#include "simulation/movement/contact_calls.h"

namespace
{

constexpr double TraceEpsilon = 1. / 65536;
// The start and end reports begin with the largest single-precision value.
constexpr double ReportDistance = 3.4028234663852886e38;
// Two-sided lines with one sector on both sides are passed untested.
constexpr uint32_t COMPATF_TRACE = 0x2000;

// A sector as the trace sees it: the level's own, or one whose floor and
// ceiling a 3D floor's surfaces replaced. Only the planes are copied, so a
// trace allocates nothing however many sectors it narrows.
struct FTraceSector
{
	sector_t* real = nullptr;
	secplane_t planes[2];
	FTextureID textures[2];
	bool portalCleared[2] = { false, false };

	void From(sector_t* sector)
	{
		real = sector;
		planes[sector_t::floor] = sector->floorplane;
		planes[sector_t::ceiling] = sector->ceilingplane;
		textures[sector_t::floor] = sector->GetTexture(sector_t::floor);
		textures[sector_t::ceiling] = sector->GetTexture(sector_t::ceiling);
		portalCleared[0] = portalCleared[1] = false;
	}
	double FloorZ(double x, double y) const { return planes[sector_t::floor].ZatPoint(x, y); }
	double CeilingZ(double x, double y) const { return planes[sector_t::ceiling].ZatPoint(x, y); }
	bool PassablePortal(int plane) const { return !portalCleared[plane] && !PortalBlocksMovement(real, plane); }
	bool HasSlabs() const { return real->e != nullptr && real->e->extraFloors.Size() > 0; }
	void TakeSurface(int plane, const F3DFloor::planeref& surface)
	{
		planes[plane] = *surface.plane;
		if (surface.texture != nullptr) textures[plane] = *surface.texture;
		portalCleared[plane] = true;
	}
};

bool IsSlabWater(const F3DFloor* slab)
{
	if (slab->flags & FF_SWIMMABLE) return true;
	if (slab->model == nullptr) return false;
	const int terrain =
		GetTerrain(slab->model, (slab->flags & FF_FLOOR_TERRAIN) ? sector_t::floor : sector_t::ceiling);
	if (terrain < 0 || unsigned(terrain) >= Terrains.Size()) return false;
	return Terrains[unsigned(terrain)].IsLiquid && Terrains[unsigned(terrain)].Splash != -1;
}

sector_t* SectorAtPoint(FLevelLocals* level, double x, double y, sector_t* fallback)
{
	subsector_t* subsector = level->PointInSubsector(x, y);
	return subsector != nullptr && subsector->sector != nullptr ? subsector->sector : fallback;
}

double AngleOf(const TVector3<double>& vector)
{
	return dm_atan2(vector.Y, vector.X) * (180. / 3.14159265358979323846);
}

// The state of one trace; it lives on the stack of one Trace call, so a
// special run from inside a trace may trace again.
struct FTraceInfo
{
	FLevelLocals* level;
	TVector3<double> startPos;
	TVector3<double> direction;
	uint32_t hitActorFlags;
	uint32_t blockLineFlags;
	AActor* ignoredActor;
	FTraceResults* results;
	FTraceSector current;
	double maxDist;
	double enterDist;
	FTraceCallback callback;
	void* callbackData;
	uint32_t traceFlags;
	int slabState;
	double startFraction;
	double planeLimitZ;
	int traverseFlags;

	bool TraceTraverse(int flags);
	void EnterSectorPortal(FPathTraverse& it, int position, double fraction, sector_t* sector);
	void EnterLinePortal(FPathTraverse& it, intercept_t* in);
	void Setup3DFloors();
	bool LineCheck(intercept_t* in, double dist, const TVector3<double>& hit, bool pass3D);
	bool ThingCheck(intercept_t* in, double dist, TVector3<double> hit);
	bool CheckPlane(const secplane_t& plane);
	// Where the ray meets the plane between the current sector's entry and
	// the end, without touching the results.
	bool PlaneCrossing(const secplane_t& plane, double& distance) const;
	void Activate(line_t* line, int side, int activation, uint32_t flag, const TVector3<double>& where)
	{
		if (!(traceFlags & flag)) return;
		const DVector3 position(where.X, where.Y, where.Z);
		ContactCalls.ActivateLine(line, ignoredActor, side, activation, &position);
	}
	void ScanSlabWater(const FTraceSector& sector);
	void ReportToCallback(const TVector3<double>& crossing, const TVector3<double>& movedCrossing)
	{
		if (callback == nullptr || !(traceFlags & TRACE_ReportPortals)) return;
		results->HitType = TRACE_CrossingPortal;
		results->HitPos = crossing;
		results->SrcFromTarget = movedCrossing;
		results->HitVector = direction;
		callback(*results, callbackData);
	}
};

bool FTraceInfo::PlaneCrossing(const secplane_t& plane, double& distance) const
{
	const double den = plane.normal.X * direction.X + plane.normal.Y * direction.Y + plane.normal.Z * direction.Z;
	if (den == 0) return false;
	const double num = plane.D + plane.normal.X * startPos.X + plane.normal.Y * startPos.Y + plane.normal.Z * startPos.Z;
	distance = -num / den;
	return distance > enterDist && distance < maxDist;
}

bool FTraceInfo::CheckPlane(const secplane_t& plane)
{
	double d;
	if (!PlaneCrossing(plane, d)) return false;
	results->HitPos = startPos + direction * d;
	results->SrcFromTarget = startPos;
	results->HitVector = direction;
	results->SrcAngleFromTarget = AngleOf(direction);
	results->Distance = d;
	results->Fraction = d / maxDist;
	return true;
}

// The first swimmable or splashing slab top the ray crosses above the floor.
void FTraceInfo::ScanSlabWater(const FTraceSector& sector)
{
	if (!sector.HasSlabs()) return;
	for (F3DFloor* slab : sector.real->e->extraFloors)
	{
		if (!(slab->flags & FF_EXISTS) || slab->top.plane == nullptr || !IsSlabWater(slab)) continue;
		if (!CheckPlane(*slab->top.plane)) continue;
		const TVector3<double>& at = results->HitPos;
		if (PlaneRefZ(slab->top, at.X, at.Y) > sector.FloorZ(at.X, at.Y))
		{
			results->Crossed3DWater = slab;
			results->Crossed3DWaterPos = at;
			results->Distance = 0;
		}
	}
}

void FTraceInfo::Setup3DFloors()
{
	if (!current.HasSlabs()) return;
	const TVector3<double> s = startPos + direction * (maxDist * startFraction);
	double fz = current.FloorZ(s.X, s.Y);
	double cz = current.CeilingZ(s.X, s.Y);
	for (F3DFloor* slab : current.real->e->extraFloors)
	{
		if (!(slab->flags & FF_EXISTS) || slab->top.plane == nullptr || slab->bottom.plane == nullptr) continue;
		if (results->Crossed3DWater == nullptr && IsSlabWater(slab) && CheckPlane(*slab->top.plane))
		{
			const TVector3<double>& at = results->HitPos;
			if (PlaneRefZ(slab->top, at.X, at.Y) > fz)
			{
				results->Crossed3DWater = slab;
				results->Crossed3DWaterPos = at;
				results->Distance = 0;
			}
		}
		if (slab->flags & FF_SHOOTTHROUGH) continue;
		const double t = PlaneRefZ(slab->top, s.X, s.Y);
		const double b = PlaneRefZ(slab->bottom, s.X, s.Y);
		if (s.Z > t)
		{
			if (fz < t)
			{
				current.TakeSurface(sector_t::floor, slab->top);
				fz = t;
			}
		}
		else if (s.Z < b)
		{
			if (cz > b)
			{
				current.TakeSurface(sector_t::ceiling, slab->bottom);
				cz = b;
			}
		}
		else
		{
			if (fz < b)
			{
				current.TakeSurface(sector_t::floor, slab->bottom);
				fz = b;
			}
			if (cz > t)
			{
				current.TakeSurface(sector_t::ceiling, slab->top);
				cz = t;
			}
			slabState = 0;
		}
	}
}

void FTraceInfo::EnterSectorPortal(FPathTraverse& it, int position, double fraction, sector_t* sector)
{
	const FSectorPortal* portal = SectorPortal(sector, position);
	const double dist = maxDist * fraction;
	const TVector3<double> crossing = startPos + direction * dist;
	const DVector2 displacement = portal->mDisplacement;
	startPos.X += displacement.X;
	startPos.Y += displacement.Y;
	current.From(SectorAtPoint(level, crossing.X + displacement.X, crossing.Y + displacement.Y, sector));
	slabState = 1;
	startFraction = fraction;
	enterDist = dist;
	it.PortalRelocate(displacement, traverseFlags, fraction);
	ReportToCallback(crossing, TVector3<double>(crossing.X + displacement.X, crossing.Y + displacement.Y, crossing.Z));
	Setup3DFloors();
}

void FTraceInfo::EnterLinePortal(FPathTraverse& it, intercept_t* in)
{
	line_t* line = in->line;
	const FLinePortal* portal = GetLinePortal(line);
	const TVector3<double> crossing = startPos + direction * (in->fraction * maxDist);
	P_TranslatePortalXY(line, startPos.X, startPos.Y);
	P_TranslatePortalZ(line, startPos.Z);
	P_TranslatePortalZ(line, planeLimitZ);
	P_TranslatePortalVXVY(line, direction.X, direction.Y);
	const double fraction = in->fraction + TraceEpsilon;
	const double ahead = maxDist * fraction;
	current.From(SectorAtPoint(level, startPos.X + direction.X * ahead, startPos.Y + direction.Y * ahead,
		current.real));
	enterDist = ahead;
	slabState = 1;
	startFraction = fraction;
	if (portal->mType != LinePortalType::Linked) results->unlinked = true;
	TVector3<double> moved = crossing;
	P_TranslatePortalXY(line, moved.X, moved.Y);
	P_TranslatePortalZ(line, moved.Z);
	it.PortalRelocate(in, traverseFlags, nullptr);
	ReportToCallback(crossing, moved);
}

bool FTraceInfo::LineCheck(intercept_t* in, double dist, const TVector3<double>& hit, bool pass3D)
{
	line_t* line = in->line;
	int side = 0;
	if (line->frontsector != current.real)
	{
		if (line->backsector != nullptr)
		{
			side = 1;
			if (line->backsector != current.real)
			{
				side = P_PointOnLineSide(startPos.X, startPos.Y, line);
				current.From(side ? line->backsector : line->frontsector);
			}
		}
		else
		{
			current.From(line->frontsector);
		}
	}

	FTraceSector enter;
	const bool hasEnter = (line->flags & ML_TWOSIDED) && line->backsector != nullptr;
	if (hasEnter)
	{
		enter.From(side ? line->frontsector : line->backsector);
		if (line->frontsector == line->backsector && (level->i_compatflags & COMPATF_TRACE) && !pass3D)
		{
			Activate(line, side, SPAC_PCross, TRACE_PCross, hit);
			Activate(line, side, SPAC_Impact, TRACE_Impact, hit);
			return true;
		}
	}
	double ff = hasEnter ? enter.FloorZ(hit.X, hit.Y) : 0;
	double fc = hasEnter ? enter.CeilingZ(hit.X, hit.Y) : 0;

	sector_t* heightsec = current.real->heightsec;
	if (!(current.real->MoreFlags & SECMF_IGNOREHEIGHTSEC) && results->CrossedWater == nullptr && heightsec != nullptr &&
		startPos.Z > heightsec->floorplane.ZatPoint(startPos.X, startPos.Y) &&
		hit.Z <= heightsec->floorplane.ZatPoint(hit.X, hit.Y) && CheckPlane(heightsec->floorplane))
	{
		results->CrossedWater = current.real;
		results->CrossedWaterPos = results->HitPos;
		results->Distance = 0;
	}

	FTraceResults& res = *results;
	if (hit.Z <= current.FloorZ(hit.X, hit.Y))
	{
		res.HitType = TRACE_HitFloor;
		res.HitTexture = current.textures[sector_t::floor];
	}
	else if (hit.Z >= current.CeilingZ(hit.X, hit.Y))
	{
		res.HitType = TRACE_HitCeiling;
		res.HitTexture = current.textures[sector_t::ceiling];
	}
	else if (!hasEnter || hit.Z < ff || hit.Z > fc || (!pass3D && (line->flags & blockLineFlags)))
	{
		res.HitType = TRACE_HitWall;
		res.Tier = !hasEnter ? TIER_Middle : hit.Z <= ff ? TIER_Lower : hit.Z >= fc ? TIER_Upper : TIER_Middle;
		if (!pass3D) Activate(line, side, SPAC_Impact, TRACE_Impact, hit);
	}
	else
	{
		bool slabHit = false;
		if (enter.HasSlabs())
		{
			bool floorRaised = false, ceilingLowered = false;
			const DVector2 center = enter.real->centerspot;
			for (F3DFloor* slab : enter.real->e->extraFloors)
			{
				if (!(slab->flags & FF_EXISTS) || slab->top.plane == nullptr || slab->bottom.plane == nullptr) continue;
				if (int((slab->flags & FF_SHOOTTHROUGH) != 0) == slabState) continue;
				const double t = PlaneRefZ(slab->top, hit.X, hit.Y);
				const double b = PlaneRefZ(slab->bottom, hit.X, hit.Y);
				if (hit.Z > t)
				{
					if (((t < ff && !floorRaised) || std::fabs(ff - t) < TraceEpsilon) &&
						PlaneRefZ(slab->top, center.X, center.Y) > enter.FloorZ(center.X, center.Y))
					{
						ff = t - TraceEpsilon;
					}
					if (t > ff)
					{
						enter.TakeSurface(sector_t::floor, slab->top);
						ff = t;
						floorRaised = true;
					}
				}
				else if (hit.Z < b)
				{
					if (((fc < b && !ceilingLowered) || std::fabs(fc - b) < TraceEpsilon) &&
						PlaneRefZ(slab->bottom, center.X, center.Y) < enter.CeilingZ(center.X, center.Y))
					{
						fc = b + TraceEpsilon;
					}
					if (b < fc)
					{
						enter.TakeSurface(sector_t::ceiling, slab->bottom);
						fc = b;
						ceilingLowered = true;
					}
				}
				else
				{
					res.HitType = TRACE_HitWall;
					res.Tier = TIER_FFloor;
					res.ffloor = slab;
					if (line->special != 0) Activate(line, side, SPAC_Impact, TRACE_Impact, hit);
					slabHit = true;
					break;
				}
			}
		}
		if (!slabHit)
		{
			res.HitType = TRACE_HitNone;
			if (!pass3D)
			{
				Activate(line, side, SPAC_PCross, TRACE_PCross, hit);
				Activate(line, side, SPAC_Impact, TRACE_Impact, hit);
			}
		}
	}

	if (res.HitType != TRACE_HitNone)
	{
		res.HitSector = current.real;
		if (res.HitType == TRACE_HitFloor || res.HitType == TRACE_HitCeiling)
		{
			const int plane = res.HitType == TRACE_HitFloor ? sector_t::floor : sector_t::ceiling;
			if (!CheckPlane(current.planes[plane]))
			{
				if (!hasEnter)
				{
					res.HitType = TRACE_HitWall;
					res.Tier = TIER_Middle;
				}
				else if (hit.Z <= ff)
				{
					res.HitType = TRACE_HitWall;
					res.Tier = TIER_Lower;
				}
				else if (hit.Z >= fc)
				{
					res.HitType = TRACE_HitWall;
					res.Tier = TIER_Upper;
				}
				else
				{
					res.HitType = TRACE_HitNone;
				}
				if (res.HitType == TRACE_HitWall) Activate(line, side, SPAC_Impact, TRACE_Impact, hit);
			}
		}
		if (res.HitType == TRACE_HitWall)
		{
			res.HitPos = hit;
			res.SrcFromTarget = startPos;
			res.HitVector = direction;
			res.SrcAngleFromTarget = AngleOf(direction);
			res.Distance = dist;
			res.Fraction = in->fraction;
			res.HitLine = line;
			res.Side = uint8_t(side);
		}
	}

	if (callback != nullptr && res.HitType != TRACE_HitNone)
	{
		switch (callback(res, callbackData))
		{
		case TRACE_Stop:
			return false;
		case TRACE_Skip:
			res.HitType = TRACE_HitNone;
			if (!pass3D && hasEnter && enter.HasSlabs() && (traceFlags & TRACE_3DCallback))
			{
				return LineCheck(in, dist, hit, true);
			}
			break;
		case TRACE_Abort:
			res.HitType = TRACE_HitNone;
			return false;
		case TRACE_ContinueOutOfBounds:
			return true;
		default:
			break;
		}
	}

	if (!hasEnter || res.HitType != TRACE_HitNone) return false;
	current = enter;
	enterDist = dist;
	return true;
}

bool FTraceInfo::ThingCheck(intercept_t* in, double dist, TVector3<double> hit)
{
	AActor* thing = in->thing;
	const double top = thing->pos.Z + thing->Height;
	if (hit.Z > top || hit.Z < thing->pos.Z)
	{
		if (hit.Z > top)
		{
			if (direction.Z >= 0) return true;
			dist = (top - startPos.Z) / direction.Z;
		}
		else
		{
			if (direction.Z <= 0) return true;
			dist = (thing->pos.Z - startPos.Z) / direction.Z;
		}
		if (dist > maxDist) return true;
		in->fraction = dist / maxDist;
		hit.X = startPos.X + dist * direction.X;
		if (std::fabs(hit.X - thing->pos.X) > thing->radius) return true;
		hit.Y = startPos.Y + dist * direction.Y;
		if (std::fabs(hit.Y - thing->pos.Y) > thing->radius) return true;
		hit.Z = startPos.Z + dist * direction.Z;
	}

	FTraceResults& res = *results;
	if (current.HasSlabs())
	{
		int plane = -1;
		if (hit.Z > current.CeilingZ(hit.X, hit.Y) && current.PassablePortal(sector_t::ceiling) == false)
		{
			plane = sector_t::ceiling;
		}
		else if (hit.Z < current.FloorZ(hit.X, hit.Y) && current.PassablePortal(sector_t::floor) == false)
		{
			plane = sector_t::floor;
		}
		if (plane >= 0)
		{
			res.HitType = plane == sector_t::ceiling ? TRACE_HitCeiling : TRACE_HitFloor;
			res.HitTexture = current.textures[plane];
			res.HitSector = current.real;
			if (!CheckPlane(current.planes[plane])) res.HitType = TRACE_HitNone;
			if (callback == nullptr) return false;
			switch (callback(res, callbackData))
			{
			case TRACE_Stop:
				return false;
			case TRACE_Continue:
			case TRACE_ContinueOutOfBounds:
				return true;
			case TRACE_Skip:
				res.HitType = TRACE_HitNone;
				return true;
			case TRACE_Abort:
				res.HitType = TRACE_HitNone;
				return false;
			default:
				break;
			}
		}
	}

	res.HitType = TRACE_HitActor;
	res.HitPos = hit;
	res.SrcFromTarget = startPos;
	res.HitVector = direction;
	res.SrcAngleFromTarget = AngleOf(direction);
	res.Distance = dist;
	res.Fraction = in->fraction;
	res.HitActor = thing;
	if (callback == nullptr) return false;
	switch (callback(res, callbackData))
	{
	case TRACE_Stop:
		return false;
	case TRACE_Skip:
		res.HitType = TRACE_HitNone;
		return true;
	case TRACE_Abort:
		res.HitType = TRACE_HitNone;
		return false;
	default:
		return true;
	}
}

bool FTraceInfo::TraceTraverse(int flags)
{
	Setup3DFloors();
	FPathTraverse it(level, startPos.X, startPos.Y, direction.X * maxDist, direction.Y * maxDist, flags | PT_DELTA,
		startFraction);
	int scannedSector = -1;
	FTraceResults& res = *results;
	while (intercept_t* in = it.Next())
	{
		if (res.Crossed3DWater == nullptr && current.real->sectornum != scannedSector)
		{
			scannedSector = current.real->sectornum;
			ScanSlabWater(current);
		}
		const double dist = maxDist * in->fraction;
		const double hitz = startPos.Z + direction.Z * dist;

		if (direction.Z < 0 && current.PassablePortal(sector_t::floor))
		{
			const double plane = PortalPlaneZ(current.real, sector_t::floor);
			if (hitz < plane && planeLimitZ > plane)
			{
				planeLimitZ = plane;
				EnterSectorPortal(it, sector_t::floor, (plane - startPos.Z) / (maxDist * direction.Z), current.real);
				continue;
			}
		}
		if (direction.Z > 0 && current.PassablePortal(sector_t::ceiling))
		{
			const double plane = PortalPlaneZ(current.real, sector_t::ceiling);
			if (hitz > plane && plane > planeLimitZ)
			{
				planeLimitZ = plane;
				EnterSectorPortal(it, sector_t::ceiling, (plane - startPos.Z) / (maxDist * direction.Z), current.real);
				continue;
			}
		}

		const TVector3<double> hit(startPos.X + direction.X * dist, startPos.Y + direction.Y * dist, hitz);
		if (!in->isline)
		{
			AActor* thing = in->thing;
			if (thing == ignoredActor || (hitActorFlags != 0xFFFFFFFFu && !(thing->flags & hitActorFlags))) continue;
			if (!ThingCheck(in, dist, hit)) break;
			continue;
		}

		line_t* line = in->line;
		const FLinePortal* portal = line->portalindex >= 0 ? GetLinePortal(line) : nullptr;
		if (portal != nullptr && (portal->mFlags & PORTF_PASSABLE))
		{
			const double cross = (startPos.Y - line->v1->fY()) * line->delta.X + line->delta.Y * (line->v1->fX() - startPos.X);
			const bool front = !(cross > TraceEpsilon);
			const sector_t* back = line->backsector;
			const bool inOpening = back == nullptr ||
				(hitz >= back->floorplane.ZatPoint(hit.X, hit.Y) && hitz <= back->ceilingplane.ZatPoint(hit.X, hit.Y));
			if (front && inOpening &&
				(portal->mType == LinePortalType::Linked || !(traceFlags & TRACE_PortalRestrict)))
			{
				EnterLinePortal(it, in);
				continue;
			}
		}
		if (!LineCheck(in, dist, hit, false)) break;
	}

	if (res.HitType == TRACE_HitNone)
	{
		if (!current.PassablePortal(sector_t::floor) && CheckPlane(current.planes[sector_t::floor]))
		{
			res.HitType = TRACE_HitFloor;
			res.HitTexture = current.textures[sector_t::floor];
		}
		else if (!current.PassablePortal(sector_t::ceiling) && CheckPlane(current.planes[sector_t::ceiling]))
		{
			res.HitType = TRACE_HitCeiling;
			res.HitTexture = current.textures[sector_t::ceiling];
		}
	}
	res.HitSector = current.real;

	sector_t* heightsec = current.real->heightsec;
	if (res.CrossedWater == nullptr && heightsec != nullptr &&
		heightsec->floorplane.ZatPoint(startPos.X, startPos.Y) < startPos.Z &&
		res.HitPos.Z <= heightsec->floorplane.ZatPoint(res.HitPos.X, res.HitPos.Y))
	{
		double d;
		if (PlaneCrossing(heightsec->floorplane, d))
		{
			res.CrossedWater = current.real;
			res.CrossedWaterPos = startPos + direction * d;
		}
	}

	if (res.HitType == TRACE_HitNone)
	{
		res.HitPos = res.Distance != 0 ? res.HitPos + direction * (maxDist - res.Distance)
									   : startPos + direction * maxDist;
		res.SrcFromTarget = startPos;
		res.HitVector = direction;
		res.SrcAngleFromTarget = AngleOf(direction);
		res.Distance = maxDist;
		res.Fraction = 1;
	}

	if ((res.HitType == TRACE_HitCeiling || res.HitType == TRACE_HitFloor) && res.HitSector->e != nullptr)
	{
		const bool ceiling = res.HitType == TRACE_HitCeiling;
		const double x = res.HitPos.X, y = res.HitPos.Y;
		const double plane = ceiling ? res.HitSector->ceilingplane.ZatPoint(x, y) : res.HitSector->floorplane.ZatPoint(x, y);
		for (F3DFloor* slab : res.HitSector->e->extraFloors)
		{
			if (!(slab->flags & FF_EXISTS)) continue;
			const F3DFloor::planeref& surface = ceiling ? slab->bottom : slab->top;
			if (surface.plane == nullptr) continue;
			const double z = PlaneRefZ(surface, x, y);
			if (std::fabs(z - plane) >= TraceEpsilon && std::fabs(z - res.HitPos.Z) < TraceEpsilon)
			{
				res.ffloor = slab;
				break;
			}
		}
	}
	return res.HitType != TRACE_HitNone;
}

bool IsSkyHit(const FTraceResults& res)
{
	if (res.HitType == TRACE_HitFloor || res.HitType == TRACE_HitCeiling) return res.HitTexture == skyflatnum;
	if (res.HitType != TRACE_HitWall || res.Tier != TIER_Upper || res.HitLine == nullptr) return false;
	const line_t* line = res.HitLine;
	return line->frontsector != nullptr && line->backsector != nullptr &&
		line->frontsector->GetTexture(sector_t::ceiling) == skyflatnum &&
		line->backsector->GetTexture(sector_t::ceiling) == skyflatnum;
}

// Moves the start through the passable plane portals it lies beyond. A
// further hop is taken only while the next plane lies strictly beyond the
// last one, so a malformed cycle of portals cannot hold the tic.
sector_t* LeavePlanesBehind(sector_t* sector, TVector3<double>& start)
{
	FLevelLocals* level = sector->Level;
	for (const int plane : { int(sector_t::ceiling), int(sector_t::floor) })
	{
		if (PortalBlocksMovement(sector, plane)) continue;
		double limit = PortalPlaneZ(sector, plane);
		const bool up = plane == sector_t::ceiling;
		if (up ? !(start.Z > limit) : !(start.Z <= limit)) continue;
		for (;;)
		{
			const DVector2 displacement = SectorPortal(sector, plane)->mDisplacement;
			start.X += displacement.X;
			start.Y += displacement.Y;
			sector = SectorAtPoint(level, start.X, start.Y, sector);
			if (PortalBlocksMovement(sector, plane)) break;
			const double next = PortalPlaneZ(sector, plane);
			if (up ? !(start.Z > next && next > limit) : !(start.Z <= next && next < limit)) break;
			limit = next;
		}
		break;
	}
	return sector;
}

} // namespace

bool Trace(const TVector3<double>& start, sector_t* sector, const TVector3<double>& direction, double maxDist, uint32_t actorMask,
	uint32_t wallMask, AActor* ignore, FTraceResults& results, uint32_t traceFlags, FTraceCallback callback,
	void* callbackData)
{
	results = FTraceResults();
	TVector3<double> startPos = start;
	sector = LeavePlanesBehind(sector, startPos);

	FTraceInfo info;
	info.level = sector->Level;
	info.startPos = startPos;
	info.direction = direction;
	info.hitActorFlags = actorMask;
	info.blockLineFlags = wallMask;
	info.ignoredActor = ignore;
	info.results = &results;
	info.current.From(sector);
	info.maxDist = maxDist;
	info.enterDist = 0;
	info.callback = callback;
	info.callbackData = callbackData;
	info.traceFlags = traceFlags;
	info.slabState = 1;
	info.startFraction = 0;
	info.planeLimitZ = startPos.Z;
	info.traverseFlags = actorMask != 0 ? PT_ADDLINES | PT_ADDTHINGS | PT_COMPATIBLE : PT_ADDLINES;

	const bool reports = callback != nullptr && (traceFlags & TRACE_ReportPortals);
	FTraceResults report;
	if (reports)
	{
		report.Distance = report.Fraction = ReportDistance;
		report.HitType = TRACE_CrossingPortal;
		report.HitPos = report.SrcFromTarget = startPos;
		report.HitVector = direction;
		callback(report, callbackData);
	}
	const bool hit = info.TraceTraverse(info.traverseFlags);
	if (reports)
	{
		report.HitType = TRACE_CrossingPortal;
		report.HitPos = report.SrcFromTarget = results.HitPos;
		report.HitVector = info.direction;
		callback(report, callbackData);
	}
	if (!hit) return false;
	if (traceFlags == 0) return true;
	if ((traceFlags & TRACE_HitSky) && IsSkyHit(results))
	{
		results.HitType = TRACE_HasHitSky;
		return true;
	}
	if ((traceFlags & TRACE_NoSky) && IsSkyHit(results))
	{
		results.HitType = TRACE_HitNone;
		return false;
	}
	return true;
}
