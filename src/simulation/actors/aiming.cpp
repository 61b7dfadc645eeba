// Autoaim: a search of the vertical fan of pitches along the line of fire,
// narrowed at every opening, 3D floor and actor it passes, that follows
// linked portals with sub-searches.

#include "simulation/actors/aiming.h"

#include <algorithm>
#include <cmath>

#include "console/cvars.h"
#include "level/level_locals.h"
#include "objects/class_registry.h"
#include "scripting/vm/symbols.h"
#include "simulation/actors/shadow_blockers.h"
#include "simulation/actors/natives/random_generators.h"
#include "simulation/movement/collision.h"
#include "simulation/movement/extra_floors.h"
#include "simulation/movement/line_portals.h"
#include "simulation/movement/line_trace.h"
#include "simulation/movement/path_traverse.h"
#include "simulation/movement/sight.h"
#include "simulation/movement/world_links.h"
#include "utility/dmath.h"
#include "utility/printf.h"
#include "utility/random.h"
#include "world/actor.h"
#include "world/player.h"
#include "world/world_state.h"

CVAR(Int, sv_smartaim, 0, Archived | ServerInfo)
CVAR(Bool, cl_doautoaim, false, Archived)
CVAR(Bool, aimdebug, false, 0)

namespace
{

constexpr double AimEpsilon = 1. / 65536;
constexpr double EmptyFraction = 3.4028234663852886e38;
constexpr double DefaultAimRange = 35;
constexpr double NarrowestAimRange = 0.5;
// The sight flags of the hidden-actor test: see past visibility and water.
constexpr int AimSightFlags = SF_IGNOREVISIBILITY | SF_IGNOREWATERBOUNDARY;

// Pitches are degrees, negative up.
double PitchTo(double rise, double distance)
{
	return -dm_atan2(rise, distance) * (180. / 3.14159265358979323846);
}

struct AimResult : FTranslatedLineTarget
{
	double pitch = 0;
	double frac = EmptyFraction;
};

bool IsLinkedPortal(const sector_t* sector, int plane)
{
	if (PortalBlocksMovement(sector, plane)) return false;
	const FSectorPortal* portal = SectorPortal(sector, plane);
	return portal != nullptr && portal->mType == SectorPortalType::Linked;
}

int WeaponFlags(AActor* weapon)
{
	if (weapon == nullptr) return 0;
	PSymbol* symbol = weapon->GetClass()->FindSymbol(FName("WeaponFlags"), true);
	if (symbol == nullptr || !symbol->IsKindOf(RUNTIME_CLASS(PField))) return 0;
	return *static_cast<int*>(weapon->ScriptVar(FName("WeaponFlags"), nullptr));
}

struct AimTrace
{
	double startpitch = 0;
	double range = 0;
	double firez = 0;
	double planelimit = 0;
	AActor* shooter = nullptr;
	AActor* friendref = nullptr;
	AActor* onlytarget = nullptr;
	double toppitch = 0, bottompitch = 0;
	AimResult besthit, friendhit, otherhit;
	int flags = 0;
	sector_t* insector = nullptr;
	secplane_t* floorlimitplane = nullptr;
	secplane_t* ceilinglimitplane = nullptr;
	int portaldirs = 0;
	TVector3<double> origin;
	TVector2<double> tracevec;
	double firstfrac = 0;
	bool metffloors = false;
	bool unlinked = false;

	AimTrace SubSearch(double top, double bottom) const
	{
		AimTrace sub;
		sub.startpitch = startpitch;
		sub.range = range;
		sub.firez = firez;
		sub.shooter = shooter;
		sub.friendref = friendref;
		sub.onlytarget = onlytarget;
		sub.flags = flags;
		sub.unlinked = unlinked;
		sub.toppitch = top;
		sub.bottompitch = bottom;
		sub.tracevec = tracevec;
		return sub;
	}

	void Merge(const AimTrace& sub)
	{
		if (sub.besthit.frac < besthit.frac) besthit = sub.besthit;
		if (sub.friendhit.frac < friendhit.frac) friendhit = sub.friendhit;
		if (sub.otherhit.frac < otherhit.frac) otherhit = sub.otherhit;
	}

	void EnterSectorPortal(bool up, double frac, sector_t* sector, double top, double bottom)
	{
		const int plane = up ? sector_t::ceiling : sector_t::floor;
		const FSectorPortal* portal = SectorPortal(sector, plane);
		if (portal == nullptr) return;
		const double z = portal->mPlaneZ;
		if (up ? z < planelimit : z > planelimit) return;
		AimTrace sub = SubSearch(top, bottom);
		sub.planelimit = z;
		sub.portaldirs = up ? 1 : 2;
		sub.origin = TVector3<double>(origin.X + portal->mDisplacement.X, origin.Y + portal->mDisplacement.Y, origin.Z);
		sub.firstfrac = frac + 1. / range;
		const TVector2<double> ahead = sub.origin.XY() + tracevec * sub.firstfrac;
		subsector_t* subsector = shooter->Level->PointInSubsector(ahead.X, ahead.Y);
		sub.insector = subsector != nullptr ? subsector->sector : sector;
		if (*aimdebug)
		{
			Printf("-----Entering %s portal from sector %d to sector %d\n", up ? "ceiling" : "floor", sector->sectornum,
				sub.insector->sectornum);
		}
		sub.AimTraverse();
		Merge(sub);
		if (*aimdebug) Printf("-----Exiting %s portal\n", up ? "ceiling" : "floor");
	}

	void EnterLinePortal(line_t* line, double frac)
	{
		const FLinePortal* portal = GetLinePortal(line);
		if (portal == nullptr) return;
		if (portal->mType != LinePortalType::Linked && (flags & ALF_PORTALRESTRICT)) return;
		AimTrace sub = SubSearch(toppitch, bottompitch);
		sub.portaldirs = portaldirs;
		sub.unlinked = portal->mType != LinePortalType::Linked;
		sub.origin = origin;
		P_TranslatePortalXY(line, sub.origin.X, sub.origin.Y);
		P_TranslatePortalZ(line, sub.origin.Z);
		P_TranslatePortalVXVY(line, sub.tracevec.X, sub.tracevec.Y);
		sub.planelimit = planelimit;
		P_TranslatePortalZ(line, sub.planelimit);
		sub.firstfrac = frac + 1. / range;
		const TVector2<double> ahead = sub.origin.XY() + sub.tracevec * sub.firstfrac;
		FLevelLocals* level = portal->mDestination != nullptr && portal->mDestination->frontsector != nullptr
			? portal->mDestination->frontsector->Level
			: shooter->Level;
		subsector_t* subsector = level->PointInSubsector(ahead.X, ahead.Y);
		sub.insector = subsector != nullptr ? subsector->sector : insector;
		if (*aimdebug)
		{
			Printf("-----Entering line portal from sector %d to sector %d\n", insector != nullptr ? insector->sectornum : -1,
				sub.insector != nullptr ? sub.insector->sectornum : -1);
		}
		sub.AimTraverse();
		Merge(sub);
	}

	// Where the trace first meets the actor's box, by the side facing it;
	// -1 without the 3D check or when no side straddles the trace.
	double NearEdgeFraction(const divline_t& trace, const AActor* thing) const
	{
		if (!(flags & ALF_CHECK3D)) return -1;
		const double r = thing->radius;
		const double x = thing->pos.X, y = thing->pos.Y;
		struct Side
		{
			bool applies;
			divline_t line;
		};
		const Side sides[] = {
			{ y + r >= trace.y, { x + r, y + r, -2 * r, 0 } },
			{ x + r >= trace.x, { x + r, y - r, 0, 2 * r } },
			{ y - r <= trace.y, { x - r, y - r, 2 * r, 0 } },
			{ x - r <= trace.x, { x - r, y + r, 0, -2 * r } },
		};
		for (const Side& side : sides)
		{
			if (!side.applies) continue;
			const auto onFront = [&](double px, double py) {
				return (py - trace.y) * trace.dx + (trace.x - px) * trace.dy > AimEpsilon;
			};
			if (onFront(side.line.x, side.line.y) == onFront(side.line.x + side.line.dx, side.line.y + side.line.dy))
			{
				continue;
			}
			return std::min(1., P_InterceptVector(&trace, &side.line));
		}
		return -1;
	}

	void Store(AimResult& result, AActor* thing, double pitch, double frac) const
	{
		if (!(frac < result.frac)) return;
		result.linetarget = thing;
		result.pitch = pitch;
		const DAngle toThing = DAngle::fromDeg(dm_atan2(thing->pos.Y - origin.Y, thing->pos.X - origin.X) * (180. / 3.14159265358979323846));
		result.sourceangle = result.attackangle = toThing;
		result.unlinked = unlinked;
		result.frac = frac;
	}

	// Narrows the fan by the 3D floors of the line's sectors; false when
	// they close it. dirs receives the portal directions still open.
	bool AimThroughSlabs(line_t* line, double frac, const DVector2& at, int& dirs)
	{
		dirs = portaldirs;
		sector_t* sectors[2] = { line->frontsector, line->backsector };
		const bool hasSlabs = (sectors[0]->e != nullptr && sectors[0]->e->extraFloors.Size() > 0) ||
			(sectors[1]->e != nullptr && sectors[1]->e->extraFloors.Size() > 0);
		if (!hasSlabs) return true;
		const double dist = frac * range;
		sector_t* nextsector = insector == sectors[0] ? sectors[1] : sectors[0];
		secplane_t* nextTopPlane = nullptr;
		secplane_t* nextBottomPlane = nullptr;
		for (sector_t* sector : sectors)
		{
			if (sector->e == nullptr) continue;
			for (F3DFloor* slab : sector->e->extraFloors)
			{
				metffloors = true;
				if (!(slab->flags & FF_EXISTS) || (slab->flags & FF_SHOOTTHROUGH)) continue;
				if (slab->top.plane == nullptr || slab->bottom.plane == nullptr) continue;
				const double ffTop = PitchTo(PlaneRefZ(slab->top, at.X, at.Y) - firez, dist);
				const double ffBottom = PitchTo(PlaneRefZ(slab->bottom, at.X, at.Y) - firez, dist);
				// Pitches grow downward: a top pitch at or below the fan's top
				// pitch is a slab reaching over the fan.
				if (ffTop <= toppitch)
				{
					if (ffBottom < bottompitch)
					{
						toppitch = std::max(toppitch, ffBottom);
						if (sector == nextsector)
						{
							nextBottomPlane = slab->bottom.plane;
							dirs &= ~1;
						}
					}
					else
					{
						return false;
					}
				}
				else if (ffTop < bottompitch && ffBottom >= bottompitch)
				{
					bottompitch = ffTop;
					if (sector == nextsector)
					{
						nextTopPlane = slab->top.plane;
						dirs &= ~2;
					}
				}
				if (sector == insector)
				{
					if (slab->bottom.plane == ceilinglimitplane) toppitch = std::max(toppitch, ffBottom);
					if (slab->top.plane == floorlimitplane) bottompitch = std::min(bottompitch, ffTop);
				}
				if (toppitch >= bottompitch) return false;
			}
		}
		insector = nullptr;
		floorlimitplane = nextTopPlane;
		ceilinglimitplane = nextBottomPlane;
		return true;
	}

	void AimTraverse();
};

void AimTrace::AimTraverse()
{
	besthit = friendhit = otherhit = AimResult();
	floorlimitplane = ceilinglimitplane = nullptr;
	metffloors = insector != nullptr && insector->e != nullptr && insector->e->extraFloors.Size() > 0;

	if (insector != nullptr)
	{
		bool up = (portaldirs & 1) && toppitch < 0 && IsLinkedPortal(insector, sector_t::ceiling);
		bool down = (portaldirs & 2) && bottompitch > 0 && IsLinkedPortal(insector, sector_t::floor);
		if (metffloors)
		{
			for (F3DFloor* slab : insector->e->extraFloors)
			{
				if (!(slab->flags & FF_EXISTS) || (slab->flags & FF_SHOOTTHROUGH)) continue;
				if (slab->top.plane == nullptr || slab->bottom.plane == nullptr) continue;
				if (PlaneRefZ(slab->bottom, origin.X, origin.Y) >= origin.Z + shooter->Height)
				{
					up = false;
					ceilinglimitplane = slab->bottom.plane;
				}
				if (PlaneRefZ(slab->top, origin.X, origin.Y) <= origin.Z)
				{
					down = false;
					floorlimitplane = slab->top.plane;
				}
			}
		}
		if (up) EnterSectorPortal(true, 0, insector, toppitch, std::min(bottompitch, 0.));
		if (down) EnterSectorPortal(false, 0, insector, std::max(toppitch, 0.), bottompitch);
	}

	FPathTraverse it(shooter->Level, origin.X, origin.Y, tracevec.X, tracevec.Y,
		PT_ADDLINES | PT_ADDTHINGS | PT_COMPATIBLE | PT_DELTA, firstfrac);
	if (*aimdebug)
	{
		Printf("Start AimTraverse, start = %f,%f,%f, vect = %f,%f\n", origin.X, origin.Y, origin.Z, tracevec.X,
			tracevec.Y);
	}
	const divline_t& trace = it.Trace();
	while (intercept_t* in = it.Next())
	{
		if (besthit.linetarget != nullptr && in->fraction > besthit.frac) return;
		if (in->isline)
		{
			line_t* line = in->line;
			const double cross = (trace.y - line->v1->fY()) * line->delta.X + line->delta.Y * (line->v1->fX() - trace.x);
			const bool back = cross > AimEpsilon;
			if (*aimdebug) Printf("Found line %d: toppitch = %f, bottompitch = %f\n", line->Index(), toppitch, bottompitch);
			const FLinePortal* portal = GetLinePortal(line);
			if (portal != nullptr && (portal->mFlags & PORTF_PASSABLE) && !back)
			{
				EnterLinePortal(line, in->fraction);
				return;
			}
			if (!(line->flags & ML_TWOSIDED) || line->backsector == nullptr || (line->flags & ML_BLOCKEVERYTHING_RAY))
			{
				return;
			}
			const DVector2 at(trace.x + trace.dx * in->fraction, trace.y + trace.dy * in->fraction);
			FLineOpening open;
			P_LineOpening(open, nullptr, line, at, nullptr, FFCF_NODROPOFF);
			const double dist = range * in->fraction;
			if (open.bottom != -LINEOPEN_MAX)
			{
				bottompitch = std::min(bottompitch, PitchTo(open.bottom - firez, dist));
			}
			if (open.top != LINEOPEN_MAX)
			{
				toppitch = std::max(toppitch, PitchTo(open.top - firez, dist));
			}
			int dirs = portaldirs;
			if (toppitch < bottompitch && AimThroughSlabs(line, in->fraction, at, dirs))
			{
				if (*aimdebug)
				{
					Printf("After line %d: toppitch = %f, bottompitch = %f, planestocheck = %d\n", line->Index(),
						toppitch, bottompitch, dirs);
				}
				sector_t* far = back ? line->frontsector : line->backsector;
				insector = far;
				if ((dirs & 1) && toppitch < 0 && open.top != LINEOPEN_MAX && IsLinkedPortal(far, sector_t::ceiling))
				{
					EnterSectorPortal(true, in->fraction, far, toppitch, std::min(bottompitch, 0.));
				}
				if ((dirs & 2) && bottompitch > 0 && open.bottom != -LINEOPEN_MAX && IsLinkedPortal(far, sector_t::floor))
				{
					EnterSectorPortal(false, in->fraction, far, std::max(toppitch, 0.), bottompitch);
				}
				continue;
			}
			return;
		}

		AActor* thing = in->thing;
		if (thing == shooter) continue;
		if (onlytarget != nullptr && thing != onlytarget) continue;
		if (shooter->player != nullptr && ShouldPassThroughPlayer(shooter, thing)) continue;
		if (!(flags & ALF_CHECKNONSHOOTABLE) && !((flags & ALF_CHECKCONVERSATION) && thing->Conversation != nullptr))
		{
			if (!(thing->flags & MF_SHOOTABLE)) continue;
			const AActor* weapon = shooter->player != nullptr ? shooter->player->ReadyWeapon : nullptr;
			if ((thing->flags3 & MF3_GHOST) && weapon != nullptr && (weapon->flags2 & MF2_THRUGHOST)) continue;
		}
		if (!(flags & ALF_IGNORENOAUTOAIM) && !*cl_doautoaim && (thing->flags6 & MF6_NOTAUTOAIMED)) continue;

		const double dist = range * in->fraction;
		if (thing->Sector == insector && metffloors)
		{
			if (ceilinglimitplane != nullptr)
			{
				toppitch = std::max(toppitch, PitchTo(ceilinglimitplane->ZatPoint(thing->pos.X, thing->pos.Y) - firez, dist));
			}
			if (floorlimitplane != nullptr)
			{
				bottompitch = std::min(bottompitch, PitchTo(floorlimitplane->ZatPoint(thing->pos.X, thing->pos.Y) - firez, dist));
			}
		}

		double thingtoppitch = PitchTo(thing->pos.Z + thing->Height - firez, dist);
		if (thingtoppitch > bottompitch)
		{
			if (!(thing->pos.Z + thing->Height < firez)) continue;
			const double f = NearEdgeFraction(trace, thing);
			if (f <= 0) continue;
			thingtoppitch = PitchTo(thing->pos.Z + thing->Height - firez, f * range);
			if (thingtoppitch > bottompitch) continue;
		}
		double thingbottompitch = PitchTo(thing->pos.Z - firez, dist);
		if (thingbottompitch < toppitch)
		{
			if (!(thing->pos.Z > firez)) continue;
			const double f = NearEdgeFraction(trace, thing);
			if (f <= 0) continue;
			thingbottompitch = PitchTo(thing->pos.Z - firez, f * range);
			if (thingbottompitch < toppitch) continue;
		}

		if (metffloors && !unlinked && !P_CheckSight(shooter, thing, AimSightFlags))
		{
			if (thingtoppitch <= toppitch)
			{
				if (thingbottompitch > bottompitch && thingtoppitch < bottompitch) bottompitch = thingtoppitch;
			}
			else if (thingbottompitch < toppitch)
			{
				toppitch = thingbottompitch;
			}
			if (bottompitch <= toppitch) return;
			continue;
		}

		const double thingpitch = (std::max(toppitch, thingtoppitch) + std::min(bottompitch, thingbottompitch)) / 2;
		if (flags & ALF_CHECK3D)
		{
			const double cosine = DAngle::fromDeg(thingpitch).Cos();
			if (cosine != 0)
			{
				const TVector2<double> at(trace.dx * in->fraction, trace.dy * in->fraction);
				if (at.Length() / cosine > range) return;
			}
		}

		const bool isFriend = friendref != nullptr && friendref->IsFriend(thing);
		if ((flags & ALF_NOFRIENDS) && isFriend && onlytarget == nullptr) continue;

		const int smartaim = *sv_smartaim;
		if (smartaim != 0 && !(flags & ALF_NOFRIENDS_RULES) && onlytarget == nullptr)
		{
			if (!isFriend && ((thing->flags3 & MF3_ISMONSTER) || thing->player != nullptr))
			{
				if (*aimdebug)
				{
					Printf("Hit target %s at %f,%f,%f\n", thing->GetClass()->TypeName(), thing->pos.X,
						thing->pos.Y, thing->pos.Z);
				}
				Store(besthit, thing, thingpitch, in->fraction);
				return;
			}
			if (!isFriend)
			{
				if (smartaim < 3)
				{
					if (*aimdebug)
					{
						Printf("Hit other %s at %f,%f,%f\n", thing->GetClass()->TypeName(), thing->pos.X,
							thing->pos.Y, thing->pos.Z);
					}
					Store(otherhit, thing, thingpitch, in->fraction);
				}
			}
			else if (smartaim < 2)
			{
				if (*aimdebug)
				{
					Printf("Hit friend %s at %f,%f,%f\n", thing->GetClass()->TypeName(), thing->pos.X,
						thing->pos.Y, thing->pos.Z);
				}
				Store(friendhit, thing, thingpitch, in->fraction);
			}
			continue;
		}
		if (*aimdebug)
		{
			Printf("Hit target %s at %f,%f,%f\n", thing->GetClass()->TypeName(), thing->pos.X, thing->pos.Y,
				thing->pos.Z);
		}
		Store(besthit, thing, thingpitch, in->fraction);
		return;
	}
}

double AimRange(AActor* t1, int flags)
{
	const bool noFreelook = !t1->Level->IsFreelookAllowed();
	if (t1->player == nullptr || noFreelook) return DefaultAimRange;
	if ((WeaponFlags(t1->player->ReadyWeapon) & WIF_NOAUTOAIM) && !(flags & ALF_NOWEAPONCHECK))
	{
		return NarrowestAimRange;
	}
	double autoaim = t1->player->userinfo.GetAutoaim();
	if (autoaim < 0 || autoaim > DefaultAimRange) autoaim = DefaultAimRange;
	if (dmflags2 & DF2_NOAUTOAIM) autoaim = 0;
	return std::max(autoaim, NarrowestAimRange);
}

} // namespace

DAngle P_AimLineAttack(AActor* t1, DAngle angle, double distance, FTranslatedLineTarget* pLineTarget, DAngle vrange,
	int flags, AActor* target, AActor* friender)
{
	const double firez = P_AttackHeight(t1);
	double range = vrange.Degrees();
	if (range == 0) range = AimRange(t1, flags);

	AimTrace aim;
	aim.startpitch = t1->Angles.Pitch.Degrees();
	aim.range = distance;
	aim.firez = aim.planelimit = firez;
	aim.shooter = t1;
	aim.friendref = friender != nullptr ? friender : t1;
	aim.onlytarget = target;
	aim.toppitch = aim.startpitch - range;
	aim.bottompitch = aim.startpitch + range;
	aim.flags = flags;
	aim.insector = t1->Sector;
	aim.portaldirs = 3;
	aim.origin = t1->pos;
	aim.tracevec = TVector2<double>(distance * angle.Cos(), distance * angle.Sin());
	aim.firstfrac = 0;
	aim.AimTraverse();

	AimResult* result = aim.besthit.linetarget != nullptr ? &aim.besthit
		: aim.otherhit.linetarget != nullptr              ? &aim.otherhit
		: aim.friendhit.linetarget != nullptr             ? &aim.friendhit
														  : &aim.besthit;
	if (pLineTarget != nullptr) *pLineTarget = *result;

	if (t1->player == nullptr && (t1->flags9 & MF9_SHADOWAIMVERT) &&
		!(!(t1->flags9 & MF9_SHADOWAIM) && (t1->flags6 & MF6_SEEINVISIBLE)))
	{
		AActor* mo = target != nullptr ? target : result->linetarget;
		if ((mo != nullptr && (mo->flags & MF_SHADOW)) || (t1->flags9 & MF9_DOSHADOWBLOCK))
		{
			double penalty = mo != nullptr ? mo->ShadowPenaltyFactor : 1;
			const bool blocked =
				TraceForShadowBlocker(t1, mo, penalty, TVector3<double>(t1->pos.X, t1->pos.Y, firez)) != nullptr;
			if (blocked || (mo != nullptr && (mo->flags & MF_SHADOW)))
			{
				const int r1 = pr_shadowaimz() & 255;
				const int r2 = pr_shadowaimz() & 255;
				const double spread = (r1 - r2) * 0.110890625 * t1->ShadowAimFactor * penalty;
				if (result->linetarget != nullptr)
				{
					if (spread != 0) result->pitch = spread;
				}
				else
				{
					t1->Angles.Pitch = DAngle::fromDeg(spread);
				}
			}
		}
	}
	return DAngle::fromDeg(result->linetarget != nullptr ? result->pitch : t1->Angles.Pitch.Degrees());
}
