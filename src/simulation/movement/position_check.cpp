#include "simulation/movement/position_check.h"

#include <cmath>

#include "level/level_locals.h"
#include "utility/dmath.h"
#include "world/actor.h"
#include "world/player.h"
#include "simulation/movement/collision.h"
#include "simulation/movement/wall_blood.h"
#include "simulation/movement/extra_floors.h"
#include "simulation/movement/line_portals.h"
#include "simulation/movement/line_sides.h"
#include "simulation/movement/midtex_3d.h"
#include "simulation/movement/world_links.h"
#include "simulation/movement/sector_heights.h"
#include "simulation/movement/contact_calls.h"
#include "world/damage_flags.h"

TArray<FSpecialHit> specialhits;
TArray<FSpecialHit> portalhits;

namespace
{

constexpr uint32_t PredictingBit = 0x2000;

// Line flags by their map keys.
enum : uint32_t
{
	LINE_BLOCKING = 0x1,
	LINE_BLOCKMONSTERS = 0x2,
	LINE_BLOCKPLAYERS = 0x4000,
	LINE_BLOCKEVERYTHING = 0x8000,
	LINE_JUMPOVER = 0x20000,
	LINE_BLOCKFLOATERS = 0x40000,
	LINE_BLOCKPROJECTILES = 0x1000000,
	LINE2_BLOCKLANDMONSTERS = 0x1,
};

// Portal flags of a blockmap result: reached through a ceiling or a floor.
constexpr int PORTAL_UP = 0x20;
constexpr int PORTAL_DOWN = 0x40;

bool IsPredictedPlayer(const AActor* actor)
{
	return actor->player != nullptr && (actor->player->cheats & PredictingBit);
}

bool IsMbfBouncer(const AActor* actor)
{
	return (actor->bounceflags & BOUNCE_MBFBOUNCER) != 0;
}

const FLinePortal* PassablePortal(const line_t* line)
{
	if (line->portalindex < 0 || unsigned(line->portalindex) >= line->frontsector->Level->linePortals.Size())
	{
		return nullptr;
	}
	const FLinePortal* portal = &line->frontsector->Level->linePortals[unsigned(line->portalindex)];
	return (portal->mFlags & PORTF_PASSABLE) && portal->mDestination != nullptr ? portal : nullptr;
}

DVector2 MoverPosIn(const AActor* thing, const line_t* line)
{
	DVector2 p(thing->pos.X, thing->pos.Y);
	if (thing->Sector != nullptr && line->frontsector->PortalGroup != thing->Sector->PortalGroup)
	{
		{
				const DVector2 shift = thing->Level->Displacement(thing->Sector->PortalGroup, line->frontsector->PortalGroup);
				p.X += shift.X;
				p.Y += shift.Y;
			}
	}
	return p;
}

void BlastedDamage(AActor* thing)
{
	if (thing->flags2 & MF2_BLASTED)
	{
		ContactCalls.DamageMobj(thing, nullptr, nullptr, thing->Mass >> 5, FName("Melee"), 0, 0);
	}
}

bool LineSideCheck(line_t* ld, const FBoundingBox& box, FCheckPosition& tm)
{
	return box.right > ld->bbox[BOXLEFT] && box.left < ld->bbox[BOXRIGHT] && box.top > ld->bbox[BOXBOTTOM] &&
		box.bottom < ld->bbox[BOXTOP] && BoxOnLineSide(box, ld) == -1;
	(void)tm;
}

// Whether the one-sided line is a wall of the space behind a teleporting
// line portal whose line the box crosses: the far side stands in for that
// space, so what the box meets there is what the portal's opening check
// finds, not this wall. Mappers give such a portal a thin sector behind it,
// often as deep as a player is wide; its far wall stopped an actor at the
// portal line, its centre never crossing.
bool LiesBehindCrossedPortal(const line_t* ld, const FBoundingBox& box, FCheckPosition& tm)
{
	const sector_t* behind = ld->frontsector;
	for (int i = 0; i < behind->LinesCount; i++)
	{
		line_t* portalLine = behind->Lines[i];
		if (portalLine == ld || portalLine->backsector != behind) continue;
		const FLinePortal* portal = PassablePortal(portalLine);
		if (portal == nullptr || portal->mType == LinePortalType::Linked || !LineSideCheck(portalLine, box, tm)) continue;
		// Only an actor in front of the portal goes through it.
		if (P_PointOnLineSide(MoverPosIn(tm.thing, portalLine), portalLine) != 0) continue;
		// Both ends behind the portal's line: the walls that meet its ends
		// still block, as the far side's walls at its destination do.
		const auto behindPortal = [portalLine](const vertex_t* v) {
			return (v->fY() - portalLine->v1->fY()) * portalLine->delta.X +
				(portalLine->v1->fX() - v->fX()) * portalLine->delta.Y > 1. / 65536;
		};
		if (behindPortal(ld->v1) && behindPortal(ld->v2)) return true;
	}
	return false;
}

bool PIT_CheckLine(FMultiBlockLinesIterator& mit, FMultiBlockLinesIterator::CheckResult& cres,
	const FBoundingBox& box, FCheckPosition& tm, bool wasfit)
{
	line_t* ld = cres.line;
	AActor* thing = tm.thing;
	FLevelLocals* level = thing->Level;
	if (!LineSideCheck(ld, box, tm)) return true;
	const DVector2 checkpos(cres.position.X, cres.position.Y);

	if (ld->backsector == nullptr)
	{
		sector_t* front = ld->frontsector;
		if (const FLinePortal* portal = PassablePortal(ld))
		{
			if (ld->sidedef[0] != nullptr && (ld->sidedef[0]->Flags & 0x40))
			{
				portalhits.Push({ ld, MoverPosIn(thing, ld), checkpos });
				return true;
			}
			(void)portal;
		}
		if (cres.portalflags & PORTAL_UP)
		{
			if (PortalBlocksMovement(front, sector_t::floor) ||
				PortalPlaneZ(front, sector_t::floor) >= thing->pos.Z + thing->Height)
				return true;
		}
		if (cres.portalflags & PORTAL_DOWN)
		{
			if (PortalBlocksMovement(front, sector_t::ceiling) || PortalPlaneZ(front, sector_t::ceiling) <= thing->pos.Z)
				return true;
		}
		if ((!(thing->flags & MF_MISSILE) || (thing->flags6 & MF6_STEPMISSILE) || (thing->flags3 & MF3_FLOORHUGGER)) &&
			!PortalBlocksMovement(front, sector_t::ceiling))
		{
			const double portalz = PortalPlaneZ(front, sector_t::ceiling);
			if (portalz > thing->pos.Z && portalz <= thing->pos.Z + thing->MaxStepHeight && portalz > tm.floorz)
			{
				if (wasfit)
				{
					tm.floorz = portalz;
					tm.floorsector = front;
					tm.floorpic = ld->sidedef[0] != nullptr ? ld->sidedef[0]->GetTexture(1) : FTextureID();
					tm.floorterrain = 0;
					tm.portalstep = true;
					const FSectorPortal* sp = SectorPortal(front, sector_t::ceiling);
					tm.portalgroup = sp != nullptr && sp->mDestination != nullptr ? sp->mDestination->PortalGroup : 0;
				}
				return true;
			}
		}
		if (level->portalCells.hasPortalLines && LiesBehindCrossedPortal(ld, box, tm)) return true;
		BlastedDamage(thing);
		if (wasfit) thing->BlockingLine = ld;
		ActivatePushedLine(ld, 0, thing, nullptr);
		return false;
	}

	const bool projectile = (thing->flags & MF_MISSILE) || IsMbfBouncer(thing);
	uint32_t projectileBlock = LINE_BLOCKEVERYTHING | LINE_BLOCKPROJECTILES;
	if (thing->flags8 & MF8_BLOCKASPLAYER) projectileBlock |= LINE_BLOCKPLAYERS | LINE_BLOCKING;
	bool railing = false;
	if (!projectile || (ld->flags & projectileBlock))
	{
		const bool exempt = (thing->flags3 & MF3_NOBLOCKMONST) ||
			((thing->flags & MF_FRIENDLY) && (level->i_compatflags & COMPATF_NOBLOCKFRIENDS));
		const bool nombf21 = (level->i_compatflags2 & COMPATF2_NOMBF21) && level->maptype == MAPTYPE_DOOM;
		if (ld->flags & LINE_JUMPOVER)
		{
			railing = true;
		}
		else if ((ld->flags & (LINE_BLOCKING | LINE_BLOCKEVERYTHING)) ||
			((ld->flags & LINE_BLOCKMONSTERS) && !exempt) ||
			((ld->flags2 & LINE2_BLOCKLANDMONSTERS) && !exempt && !(thing->flags & MF_FLOAT) && !nombf21) ||
			((ld->flags & LINE_BLOCKPLAYERS) && (thing->player != nullptr || (thing->flags8 & MF8_BLOCKASPLAYER)) &&
				!nombf21) ||
			((ld->flags & LINE_BLOCKFLOATERS) && (thing->flags & MF_FLOAT)) ||
			((ld->flags & LINE_BLOCKPROJECTILES) && projectile))
		{
			sector_t* front = ld->frontsector;
			bool open = false;
			if (cres.portalflags & PORTAL_UP)
			{
				if (PortalBlocksMovement(front, sector_t::floor)) return true;
				const double planez = PortalPlaneZ(front, sector_t::floor);
				if (thing->pos.Z + thing->Height <= planez)
				{
					if (wasfit && planez < tm.ceilingz)
					{
						tm.ceilingz = planez;
						tm.ceilingsector = front;
					}
					return true;
				}
				open = true;
			}
			else if (cres.portalflags & PORTAL_DOWN)
			{
				if (PortalBlocksMovement(front, sector_t::ceiling)) return true;
				const double planez = PortalPlaneZ(front, sector_t::ceiling);
				if (thing->pos.Z >= planez)
				{
					if (wasfit && planez > tm.floorz)
					{
						tm.floorz = planez;
						tm.floorsector = front;
						tm.floorterrain = 0;
					}
					return true;
				}
				open = true;
			}
			if (!open)
			{
				BlastedDamage(thing);
				if (wasfit) thing->BlockingLine = ld;
				// The checked position lets the push test see whether the actor
				// would in fact fit through the line's openings.
				ActivatePushedLine(ld, P_PointOnLineSide(checkpos, ld), thing, &checkpos);
				return false;
			}
		}
	}

	// The opening.
	const DVector2 ref = P_LineOpeningReferencePoint(ld, checkpos);
	FLineOpening open;
	P_LineOpening(open, thing, ld, checkpos, &ref, cres.portalflags);

	if ((!(thing->flags & MF_MISSILE) || (thing->flags6 & MF6_STEPMISSILE) || (thing->flags3 & MF3_FLOORHUGGER)) &&
		thing->Sector != nullptr && !PortalBlocksMovement(thing->Sector, sector_t::ceiling))
	{
		sector_t* other = ld->frontsector == thing->Sector ? ld->backsector : ld->frontsector;
		const double portalz = PortalPlaneZ(thing->Sector, sector_t::ceiling);
		if (PortalBlocksMovement(other, sector_t::ceiling) && portalz > thing->pos.Z &&
			portalz <= thing->pos.Z + thing->MaxStepHeight && portalz > tm.floorz)
		{
			if (wasfit)
			{
				tm.portalstep = true;
				const FSectorPortal* sp = SectorPortal(thing->Sector, sector_t::ceiling);
				tm.portalgroup = sp != nullptr && sp->mDestination != nullptr ? sp->mDestination->PortalGroup : 0;
			}
			return true;
		}
	}

	if (!(thing->flags & (MF_NOGRAVITY | MF_DROPOFF | MF_NOCLIP)))
	{
		const bool frontSteep = open.frontfloor.normal.Z < thing->MaxSlopeSteepness;
		const bool backSteep = open.backfloor.normal.Z < thing->MaxSlopeSteepness;
		if (frontSteep != backSteep) return false;
	}

	if ((thing->flags8 & MF8_CROSSLINECHECK) && !P_CanCrossLine(thing, ld, tm.pos))
	{
		if (wasfit) thing->BlockingLine = ld;
		return false;
	}

	if (open.frontfloor.normal.X == open.backfloor.normal.X &&
		open.frontfloor.normal.Y == open.backfloor.normal.Y && open.frontfloor.normal.Z == open.backfloor.normal.Z && open.frontfloor.D == open.backfloor.D &&
		open.bottom > -LINEOPEN_MAX)
	{
		const double z = open.frontfloor.ZatPoint(checkpos.X, checkpos.Y);
		if (z < open.bottom) open.bottom = z;
	}

	if (railing)
	{
		if (!(level->i_compatflags2 & COMPATF2_RAILING) ||
			(thing->Sector != nullptr && open.bottom == thing->Sector->floorplane.ZatPoint(ref.X, ref.Y)))
		{
			open.bottom += 32;
		}
	}

	if (wasfit)
	{
		if (!(cres.portalflags & PORTAL_DOWN) && open.top < tm.ceilingz)
		{
			tm.ceilingz = open.top;
			tm.ceilingsector = open.ceilingsector;
			tm.ceilingpic = open.ceilingpic;
			tm.ceilingline = ld;
			thing->BlockingLine = ld;
			if (open.top3dfloor != nullptr) thing->Blocking3DFloor = open.top3dfloor->model;
		}
		if (!(cres.portalflags & PORTAL_UP) ||
			(tm.portalstep && open.floorsector != nullptr && open.floorsector->PortalGroup == tm.portalgroup))
		{
			if (open.bottom > tm.floorz)
			{
				tm.floorz = open.bottom;
				tm.floorsector = open.floorsector;
				tm.floorpic = open.floorpic;
				tm.floorterrain = open.floorterrain;
				tm.touchmidtex = open.touchmidtex;
				tm.abovemidtex = open.abovemidtex;
				thing->BlockingLine = ld;
				if (open.bottom3dfloor != nullptr) thing->Blocking3DFloor = open.bottom3dfloor->model;
			}
			else if (open.bottom == tm.floorz)
			{
				tm.touchmidtex |= open.touchmidtex;
				tm.abovemidtex |= open.abovemidtex;
			}
			if (open.lowerfloor < tm.dropoffz && (!(cres.portalflags & PORTAL_DOWN) || tm.portaldropoff))
			{
				tm.dropoffz = open.lowerfloor;
				tm.portaldropoff = open.portalfloors != 0;
			}
		}
	}

	if (ld->special != 0)
	{
		specialhits.Push({ ld, MoverPosIn(thing, ld), checkpos });
	}
	if (PassablePortal(ld) != nullptr)
	{
		portalhits.Push({ ld, MoverPosIn(thing, ld), checkpos });
	}
	(void)mit;
	return true;
}

void CheckLinePortalOpening(const FBoundingBox& box, FMultiBlockLinesIterator::CheckResult& cres, FCheckPosition& tm)
{
	line_t* ld = cres.line;
	const FLinePortal* portal = PassablePortal(ld);
	if (portal == nullptr || portal->mType == LinePortalType::Linked || (cres.portalflags & (PORTAL_UP | PORTAL_DOWN)))
	{
		return;
	}
	if (!LineSideCheck(ld, box, tm)) return;
	AActor* thing = tm.thing;
	double x = cres.position.X, y = cres.position.Y;
	P_TranslatePortalXY(ld, x, y);
	double zofs = 0;
	P_TranslatePortalZ(ld, zofs);
	line_t* dest = portal->mDestination;
	sector_t* oldback = dest->backsector;
	if (oldback == nullptr) dest->backsector = dest->frontsector;
	const double oldz = thing->pos.Z;
	thing->pos.Z += zofs;
	const double oldfloor = tm.floorz, oldceiling = tm.ceilingz;

	FBoundingBox pbox(x, y, thing->radius);
	FBlockLinesIterator it(thing->Level, pbox);
	while (line_t* other = it.Next())
	{
		if (other->backsector == nullptr || !LineSideCheck(other, pbox, tm)) continue;
		FLineOpening open;
		P_LineOpening(open, thing, other, DVector2(x, y), nullptr, 0);
		if (open.top - zofs < tm.ceilingz)
		{
			tm.ceilingz = open.top - zofs;
			tm.ceilingpic = open.ceilingpic;
		}
		if (open.bottom - zofs > tm.floorz)
		{
			tm.floorz = open.bottom - zofs;
			tm.floorpic = open.floorpic;
			tm.floorterrain = open.floorterrain;
		}
		if (open.lowerfloor - zofs < tm.dropoffz) tm.dropoffz = open.lowerfloor - zofs;
	}
	thing->pos.Z = oldz;
	dest->backsector = oldback;
	if (tm.floorz != oldfloor || tm.ceilingz != oldceiling) thing->BlockingLine = ld;
}

void PushThing(AActor* thing, AActor* mover, FCheckPosition& tm)
{
	thing->Vel.X += mover->Vel.X * thing->pushfactor;
	thing->Vel.Y += mover->Vel.Y * thing->pushfactor;
	thing->lastpush = tm.PushTime;
}

} // namespace

int P_PointOnLineSide(const DVector2& pos, const line_t* line)
{
	if (line->flags & 0x800)
	{
		return P_VanillaPointOnLineSide(pos.X, pos.Y, line);
	}
	return (pos.Y - line->v1->fY()) * line->delta.X + line->delta.Y * (line->v1->fX() - pos.X) > 1.52587890625e-05;
}

bool PIT_CheckThing(FMultiBlockThingsIterator& it, FMultiBlockThingsIterator::CheckResult& cres,
	const FBoundingBox& box, FCheckPosition& tm)
{
	(void)it;
	(void)box;
	AActor* thing = cres.thing;
	AActor* mover = tm.thing;
	FLevelLocals* level = mover->Level;
	const DVector2 pos(cres.position.X, cres.position.Y);

	// 1, 2.
	if (thing == mover) return true;
	if ((thing->flags2 | mover->flags2) & MF2_THRUACTORS) return true;
	if ((thing->ThruBits & mover->ThruBits) && ((thing->flags8 | mover->flags8) & MF8_ALLOWTHRUBITS)) return true;
	if (!(thing->flags & (MF_SOLID | MF_SPECIAL | MF_SHOOTABLE)) && !(thing->flags6 & MF6_TOUCHY)) return true;
	const double blockdist = thing->radius + mover->radius;
	if (std::fabs(thing->pos.X - pos.X) >= blockdist || std::fabs(thing->pos.Y - pos.Y) >= blockdist) return true;
	if ((mover->flags6 & MF6_THRUSPECIES) && mover->GetSpecies() == thing->GetSpecies()) return true;
	if (mover->player != nullptr && ShouldPassThroughPlayer(mover, thing)) return true;

	// 3.
	mover->BlockingMobj = thing;
	const double topz = thing->pos.Z + thing->Height;
	const bool nopassover = (level->i_compatflags & COMPATF_NO_PASSMOBJ) != 0;

	// 4.
	if (!nopassover && !(mover->flags & (MF_NOGRAVITY | MF_FLOAT | MF_MISSILE | MF_SKULLFLY)) &&
		(thing->flags & MF_SOLID) && (thing->flags4 & MF4_ACTLIKEBRIDGE) && (mover->flags3 & MF3_ISMONSTER) &&
		tm.floorz <= topz && topz <= mover->pos.Z + mover->MaxStepHeight)
	{
		tm.stepthing = thing;
		tm.floorz = topz;
	}
	bool unblocking = false;
	if ((tm.FromPMove || mover->player != nullptr) && (thing->flags & MF_SOLID))
	{
		if (pos.X == mover->pos.X && pos.Y == mover->pos.Y)
		{
			unblocking = true;
		}
		else
		{
			DVector2 old(mover->pos.X, mover->pos.Y);
			if (mover->Sector != nullptr && thing->Sector != nullptr && mover->Sector->PortalGroup != thing->Sector->PortalGroup)
			{
				{
				const DVector2 shift = level->Displacement(mover->Sector->PortalGroup, thing->Sector->PortalGroup);
				old.X += shift.X;
				old.Y += shift.Y;
			}
			}
			if (std::fabs(old.X - thing->pos.X) < blockdist && std::fabs(old.Y - thing->pos.Y) < blockdist)
			{
				const double newdist = TVector2<double>(thing->pos.X - pos.X, thing->pos.Y - pos.Y).Length();
				const double olddist = TVector2<double>(thing->pos.X - old.X, thing->pos.Y - old.Y).Length();
				if (newdist > olddist)
				{
					unblocking = (mover->pos.Z + mover->Height > thing->pos.Z && mover->pos.Z < topz) ||
						((mover->flags3 & thing->flags3) & MF3_DONTOVERLAP);
				}
			}
		}
	}

	// 5.
	const bool mayRip = (mover->flags & MF_MISSILE) && (mover->flags2 & MF2_RIPPER) && !(thing->flags5 & MF5_DONTRIP) &&
		!((mover->flags6 & MF6_NOBOSSRIP) && (thing->flags2 & MF2_BOSS));
	if (((mover->flags2 & MF2_CANPASS) || (thing->flags4 & MF4_ACTLIKEBRIDGE)) && !nopassover && !mayRip)
	{
		const double movertop = mover->pos.Z + mover->Height;
		if (thing->flags & MF_SPECIAL)
		{
			if (!(mover->pos.Z <= topz && thing->pos.Z <= movertop)) return true;
		}
		else
		{
			if ((mover->flags3 & thing->flags3) & MF3_DONTOVERLAP) return unblocking;
			if (!(mover->pos.Z < topz && thing->pos.Z < movertop)) return true;
		}
	}

	// 6.
	if (((thing->flags & MF_SOLID) || (thing->flags6 & (MF6_BUMPSPECIAL | MF6_TOUCHY))) &&
		((mover->flags & (MF_SOLID | MF_MISSILE)) || (mover->flags2 & MF2_BLASTED) ||
			(mover->flags6 & MF6_BLOCKEDBYSOLIDACTORS) || IsMbfBouncer(mover)))
	{
		if (!P_CanCollideWith(mover, thing)) return true;
	}

	// 7.
	if (!IsPredictedPlayer(mover))
	{
		const double movertop = mover->pos.Z + mover->Height;
		if ((thing->flags6 & MF6_TOUCHY) && (mover->flags & MF_SOLID) && thing->health > 0 &&
			((thing->flags6 & MF6_ARMED) || (thing->flags & MF_SHOOTABLE) == 0 ? (thing->flags6 & MF6_ARMED) != 0 : true) &&
			(thing->player != nullptr || thing->GetClass() != mover->GetClass()) &&
			!((thing->flags6 & MF6_DONTHARMSPECIES) && thing->GetSpecies() == mover->GetSpecies()) &&
			mover->pos.Z <= topz && thing->pos.Z <= movertop && thing->master.Get() != mover &&
			mover->master.Get() != thing)
		{
			thing->flags6 &= ~MF6_ARMED;
			ContactCalls.DamageMobj(thing, nullptr, nullptr, thing->health, NAME_None, DMG_FORCED, 0);
			return true;
		}
		if ((((thing->flags6 & MF6_BUMPSPECIAL) && mover->player != nullptr) ||
				((thing->activationtype & THINGSPEC_MonsterTrigger) && (mover->flags3 & MF3_ISMONSTER)) ||
				((thing->activationtype & THINGSPEC_MissileTrigger) && (mover->flags & MF_MISSILE))) &&
			thing->lastbump < level->maptime)
		{
			if (P_ActivateThingSpecial(thing, mover, false)) thing->lastbump = level->maptime + 35;
		}
	}

	// 8.
	if (mover->flags & MF_SKULLFLY)
	{
		const bool res = mover->Slam(thing);
		mover->BlockingMobj = nullptr;
		return res;
	}

	// 9.
	if (IsPredictedPlayer(mover))
	{
		if ((thing->flags & MF_SOLID) && !(thing->flags & MF_NOCLIP))
		{
			if (mover->flags & MF_SOLID) return unblocking;
			return !(mover->flags6 & MF6_BLOCKEDBYSOLIDACTORS) || unblocking;
		}
		return true;
	}

	// 10.
	if ((mover->flags2 & MF2_BLASTED) && (thing->flags & MF_SHOOTABLE) && !(thing->flags2 & MF2_BOSS) &&
		(thing->flags3 & MF3_ISMONSTER) && !(thing->flags3 & MF3_DONTBLAST))
	{
		thing->Vel.X += mover->Vel.X;
		thing->Vel.Y += mover->Vel.Y;
		if (std::fabs(thing->Vel.X) + std::fabs(thing->Vel.Y) > 3.)
		{
			int damage = mover->Mass / 100 + 1;
			int newdam = ContactCalls.DamageMobj(thing, mover, mover, damage, mover->DamageType, 0, 0);
			P_TraceBleed(newdam > 0 ? newdam : damage, thing, mover);
			damage = (thing->Mass / 100 + 1) >> 2;
			newdam = ContactCalls.DamageMobj(mover, thing, thing, damage, mover->DamageType, 0, 0);
			P_TraceBleed(newdam > 0 ? newdam : thing->Mass / 100 + 1, mover, thing);
		}
		return false;
	}

	// 11.
	if (!(mover->flags & MF_MISSILE) && ((mover->flags & MF_SOLID) || !IsMbfBouncer(mover)))
	{
		if (!(mover->flags2 & MF2_CANNOTPUSH) && (thing->flags2 & MF2_PUSHABLE) && thing->lastpush != tm.PushTime)
		{
			thing->PlayPushSound();
			PushThing(thing, mover, tm);
		}
		const bool passes = !((thing->flags & MF_SOLID) && !(thing->flags & MF_NOCLIP) &&
			((mover->flags & MF_SOLID) || (mover->flags6 & MF6_BLOCKEDBYSOLIDACTORS)));
		if ((thing->flags & MF_SPECIAL) && (mover->flags & MF_PICKUP) &&
			thing->pos.Z < mover->pos.Z + mover->Height - mover->MaxStepHeight)
		{
			ContactCalls.TouchSpecialThing(thing, mover);
		}
		return passes || unblocking;
	}

	// 12.
	if (thing->flags2 & MF2_NONSHOOTABLE) return true;
	if ((thing->flags3 & MF3_GHOST) && (mover->flags2 & MF2_THRUGHOST)) return true;
	AActor* target = mover->target.Get();
	if ((mover->flags6 & MF6_MTHRUSPECIES) && target != nullptr && target->GetSpecies() == thing->GetSpecies()) return true;
	if ((thing->flags & MF_CORPSE) && !(thing->flags & MF_SHOOTABLE) && (mover->flags2 & MF2_RIPPER)) return true;
	if (target != nullptr && target != thing && target->player != nullptr && ShouldPassThroughPlayer(target, thing))
		return true;
	double passheight = thing->Height;
	if (thing->projectilepassheight > 0) passheight = thing->projectilepassheight;
	else if (thing->projectilepassheight < 0 && (level->i_compatflags & COMPATF_MISSILECLIP))
		passheight = -thing->projectilepassheight;
	if (mover->pos.Z > thing->pos.Z + passheight || mover->pos.Z + mover->Height < thing->pos.Z) return true;

	const bool deals = mover->Damage != 0 || mover->DamageFunc != nullptr;
	if (!(mover->bounceflags & BOUNCE_ALLOWBOUNCEONACTORS) || (deals && (mover->flags & MF_MISSILE)))
	{
		const int hit = mover->SpecialMissileHit(thing);
		if (hit == 0) return false;
		if (hit == 1) return true;
		if (target != nullptr)
		{
			if (thing == target && !(mover->flags8 & MF8_HITOWNER)) return true;
			if (!CanAttackHurt(thing, target)) return false;
		}
		if (!(thing->flags & MF_SHOOTABLE)) return !(thing->flags & MF_SOLID);
		if ((thing->flags4 & MF4_SPECTRAL) && !(mover->flags4 & MF4_SPECTRAL)) return true;
		if (tm.DoRipping && CanRip(mover, thing))
		{
			if (tm.LastRipped.Find(thing) == tm.LastRipped.Size())
			{
				tm.LastRipped.Push(thing);
				P_DoMissileDamage(mover, thing);
				if ((thing->flags2 & MF2_PUSHABLE) && !(mover->flags2 & MF2_CANNOTPUSH)) PushThing(thing, mover, tm);
			}
			specialhits.Clear();
			return true;
		}
		P_DoMissileDamage(mover, thing);
		if ((thing->flags7 & MF7_THRUREFLECT) && (thing->flags2 & MF2_REFLECTIVE) && (mover->flags & MF_MISSILE))
		{
			if (mover->flags2 & MF2_SEEKERMISSILE) mover->tracer = mover->target.Get();
			mover->target = thing;
			return true;
		}
		return false;
	}
	if ((thing == target && !(mover->flags8 & MF8_HITOWNER)) || !(thing->flags & MF_SOLID))
	{
		return mover->SpecialMissileHit(thing) != 0;
	}
	return false;
}

bool P_CheckPosition(AActor* thing, const DVector2& pos, FCheckPosition& tm, bool actorsonly)
{
	FLevelLocals* level = thing->Level;
	tm.thing = thing;
	tm.pos = TVector3<double>(pos.X, pos.Y, thing->pos.Z);
	subsector_t* ss = level->PointInSubsector(pos.X, pos.Y);
	sector_t* newsec = ss != nullptr && ss->sector != nullptr ? ss->sector : thing->Sector;
	tm.cursector = newsec;
	thing->BlockingLine = nullptr;
	tm.ceilingline = nullptr;

	if (thing->player != nullptr && thing->player->mo == thing && (thing->player->cheats & CF_NOCLIP2))
	{
		tm.floorz = tm.dropoffz = LowestFloorAt(newsec, pos.X, pos.Y, &tm.floorsector);
		tm.ceilingz = HighestCeilingAt(newsec, pos.X, pos.Y, &tm.ceilingsector);
		tm.floorpic = tm.floorsector->GetTexture(sector_t::floor);
		tm.floorterrain = GetTerrain(tm.floorsector, sector_t::floor);
		tm.ceilingpic = tm.ceilingsector->GetTexture(sector_t::ceiling);
	}
	else
	{
		if (!PortalBlocksMovement(newsec, sector_t::floor) || !PortalBlocksMovement(newsec, sector_t::ceiling))
		{
			P_GetFloorCeilingZ(tm, FFCF_SAMESECTOR);
		}
		else
		{
			tm.floorz = tm.dropoffz = newsec->floorplane.ZatPoint(pos.X, pos.Y);
			tm.portaldropoff = false;
			tm.ceilingz = newsec->ceilingplane.ZatPoint(pos.X, pos.Y);
			tm.floorpic = newsec->GetTexture(sector_t::floor);
			tm.ceilingpic = newsec->GetTexture(sector_t::ceiling);
			tm.floorsector = tm.ceilingsector = newsec;
			tm.floorterrain = GetTerrain(newsec, sector_t::floor);
		}
		if (newsec->e != nullptr)
		{
			const double h = thing->Height > 0 ? thing->Height : 1;
			for (F3DFloor* rover : newsec->e->extraFloors)
			{
				if ((rover->flags & (FF_EXISTS | FF_SOLID)) != (FF_EXISTS | FF_SOLID)) continue;
				if (rover->top.plane == nullptr || rover->bottom.plane == nullptr) continue;
				const double ff_bottom = rover->bottom.plane->ZatPoint(pos.X, pos.Y);
				const double ff_top = rover->top.plane->ZatPoint(pos.X, pos.Y);
				const double mid = ff_bottom + (ff_top - ff_bottom) / 2;
				const double d1 = std::fabs(thing->pos.Z - mid);
				const double d2 = std::fabs(thing->pos.Z + h - mid);
				if (ff_top > tm.floorz && d1 < d2)
				{
					tm.floorz = tm.dropoffz = ff_top;
					tm.portaldropoff = false;
					if (rover->top.texture != nullptr) tm.floorpic = *rover->top.texture;
					if (rover->top.model != nullptr) tm.floorterrain = GetTerrain(rover->top.model, rover->top.isCeiling);
				}
				if (ff_bottom < tm.ceilingz && d1 >= d2)
				{
					tm.ceilingz = ff_bottom;
					if (rover->bottom.texture != nullptr) tm.ceilingpic = *rover->bottom.texture;
				}
			}
		}
	}

	tm.touchmidtex = tm.abovemidtex = false;
	validcount++;
	specialhits.Clear();
	portalhits.Clear();

	if ((thing->flags & MF_NOCLIP) && !(thing->flags & MF_SKULLFLY))
	{
		return true;
	}

	thing->BlockingMobj = nullptr;
	tm.stepthing = nullptr;
	AActor* thingblocker = nullptr;
	const double realHeight = thing->Height;
	if (thing->player != nullptr) thing->Height = realHeight + thing->MaxStepHeight;

	FPortalGroupArray pcheck(1);
	if (!(thing->flags2 & MF2_THRUACTORS))
	{
		FMultiBlockThingsIterator it(pcheck, level, pos.X, pos.Y, thing->pos.Z, thing->Height, thing->radius, false, newsec);
		FMultiBlockThingsIterator::CheckResult tcres;
		while (it.Next(&tcres))
		{
			if (PIT_CheckThing(it, tcres, it.box, tm)) continue;
			AActor* blocker = thing->BlockingMobj.Get();
			if (blocker == nullptr || (level->i_compatflags & COMPATF_NO_PASSMOBJ))
			{
				thing->Height = realHeight;
				return false;
			}
			if (blocker->player == nullptr && !(thing->flags & (MF_FLOAT | MF_MISSILE | MF_SKULLFLY)) &&
				blocker->pos.Z + blocker->Height - thing->pos.Z <= thing->MaxStepHeight)
			{
				if (thingblocker == nullptr || blocker->pos.Z > thingblocker->pos.Z) thingblocker = blocker;
				thing->BlockingMobj = nullptr;
			}
			else if (thing->player != nullptr && thing->pos.Z + thing->Height - blocker->pos.Z <= thing->MaxStepHeight &&
				thingblocker == nullptr)
			{
				thing->BlockingMobj = nullptr;
			}
			else
			{
				thing->Height = realHeight;
				return false;
			}
		}
	}

	validcount++;
	specialhits.Clear();
	portalhits.Clear();
	thing->BlockingMobj = nullptr;
	thing->Height = realHeight;
	if (actorsonly || (thing->flags & MF_NOCLIP))
	{
		thing->BlockingMobj = thingblocker;
		return thingblocker == nullptr;
	}

	const double thingdropoffz = tm.floorz;
	tm.floorz = tm.dropoffz;
	bool good = true;
	FMultiBlockLinesIterator mit(pcheck, level, pos.X, pos.Y, thing->pos.Z, thing->Height, thing->radius, newsec);
	FMultiBlockLinesIterator::CheckResult lcres;
	while (mit.Next(&lcres))
	{
		const bool r = PIT_CheckLine(mit, lcres, mit.box, tm, good);
		good = good && r;
		if (r) CheckLinePortalOpening(mit.box, lcres, tm);
	}
	if (!good || tm.ceilingz - tm.floorz < thing->Height)
	{
		return false;
	}
	if (tm.touchmidtex) tm.dropoffz = tm.floorz;
	else if (tm.stepthing != nullptr) tm.dropoffz = thingdropoffz;
	thing->BlockingMobj = thingblocker;
	return thingblocker == nullptr;
}

bool P_CheckPosition(AActor* thing, const DVector2& pos, bool actorsonly)
{
	FCheckPosition tm;
	return P_CheckPosition(thing, pos, tm, actorsonly);
}

bool P_TestMobjLocation(AActor* mobj)
{
	const uint32_t flags = mobj->flags;
	mobj->flags &= ~MF_PICKUP;
	const bool fits = P_CheckPosition(mobj, DVector2(mobj->pos.X, mobj->pos.Y));
	mobj->flags = flags;
	return fits && mobj->floorz <= mobj->pos.Z && mobj->pos.Z + mobj->Height <= mobj->ceilingz;
}

bool P_TestMobjZ(AActor* actor, bool quick, AActor** pOnmobj)
{
	AActor* onmobj = nullptr;
	if (pOnmobj) *pOnmobj = nullptr;
	if ((actor->flags & MF_NOCLIP) || (actor->flags2 & MF2_THRUACTORS)) return true;

	FPortalGroupArray check(1);
	FMultiBlockThingsIterator it(check, actor, -1, false);
	FMultiBlockThingsIterator::CheckResult cres;
	while (it.Next(&cres))
	{
		AActor* thing = cres.thing;
		if (thing == actor) continue;
		if (!quick && onmobj != nullptr && thing->pos.Z + thing->Height < onmobj->pos.Z + onmobj->Height) continue;
		if (thing->flags2 & MF2_THRUACTORS) continue;
		if ((thing->ThruBits & actor->ThruBits) && ((thing->flags8 | actor->flags8) & MF8_ALLOWTHRUBITS)) continue;
		if ((thing->flags & (MF_SPECIAL | MF_SOLID | MF_NOCLIP)) != MF_SOLID) continue;
		if (thing->flags6 & MF6_TOUCHY) continue;
		const double blockdist = thing->radius + actor->radius;
		if (std::fabs(thing->pos.X - cres.position.X) >= blockdist || std::fabs(thing->pos.Y - cres.position.Y) >= blockdist)
			continue;
		if ((actor->flags6 & MF6_THRUSPECIES) && thing->GetSpecies() == actor->GetSpecies()) continue;
		if ((thing->flags & MF_CORPSE) && !(actor->flags & MF_ICECORPSE)) continue;
		if (!(thing->flags4 & MF4_ACTLIKEBRIDGE) && (actor->flags & MF_SPECIAL)) continue;
		if (actor->player != nullptr && ShouldPassThroughPlayer(actor, thing)) continue;
		if (thing->pos.Z + thing->Height < actor->pos.Z) continue;
		if (thing->pos.Z >= actor->pos.Z + actor->Height) continue;
		if (!P_CanCollideWith(actor, thing)) continue;
		if ((actor->flags & MF_MISSILE) || (IsMbfBouncer(actor) && !(actor->flags & MF_SOLID)))
		{
			AActor* target = actor->target.Get();
			if (thing->flags2 & MF2_NONSHOOTABLE) continue;
			if ((thing->flags3 & MF3_GHOST) && (actor->flags2 & MF2_THRUGHOST)) continue;
			if ((thing->flags4 & MF4_SPECTRAL) && !(actor->flags4 & MF4_SPECTRAL)) continue;
			if (thing == target && !(actor->flags8 & MF8_HITOWNER)) continue;
			if ((actor->flags6 & MF6_MTHRUSPECIES) && target != nullptr && target->GetSpecies() == thing->GetSpecies()) continue;
			if (target != nullptr && target->player != nullptr && ShouldPassThroughPlayer(target, thing)) continue;
			if ((thing->flags7 & MF7_THRUREFLECT) && (thing->flags2 & MF2_REFLECTIVE)) continue;
			double passheight = thing->Height;
			if (thing->projectilepassheight > 0) passheight = thing->projectilepassheight;
			else if (thing->projectilepassheight < 0 && (actor->Level->i_compatflags & COMPATF_MISSILECLIP))
				passheight = -thing->projectilepassheight;
			if (thing->pos.Z + passheight < actor->pos.Z) continue;
			if (CanRip(actor, thing)) continue;
		}
		onmobj = thing;
		if (quick) break;
	}
	if (pOnmobj) *pOnmobj = onmobj;
	return onmobj == nullptr;
}

void P_FakeZMovement(AActor* mo)
{
	mo->pos.Z += mo->Vel.Z;
	AActor* target = mo->target.Get();
	if ((mo->flags & MF_FLOAT) && target != nullptr && !(mo->flags & (MF_SKULLFLY | MF_INFLOAT)))
	{
		DVector2 tpos(target->pos.X, target->pos.Y);
		if (mo->Sector != nullptr && target->Sector != nullptr && mo->Sector->PortalGroup != target->Sector->PortalGroup)
		{
			{
				const DVector2 shift = mo->Level->Displacement(target->Sector->PortalGroup, mo->Sector->PortalGroup);
				tpos.X += shift.X;
				tpos.Y += shift.Y;
			}
		}
		const double dist = TVector2<double>(tpos.X - mo->pos.X, tpos.Y - mo->pos.Y).Length();
		const double delta = target->pos.Z + target->Height / 2 - mo->pos.Z;
		if (delta < 0 && dist < -(delta * 3)) mo->pos.Z -= mo->FloatSpeed;
		else if (delta > 0 && dist < delta * 3) mo->pos.Z += mo->FloatSpeed;
	}
	if (mo->player != nullptr && (mo->flags & MF_NOGRAVITY) && mo->pos.Z > mo->floorz)
	{
		if (!(mo->player->mo == mo && (mo->player->cheats & CF_NOCLIP2)))
		{
			mo->pos.Z += dm_sin(4.5 * mo->Level->maptime * (3.14159265358979323846 / 180.));
		}
	}
	if (mo->pos.Z < mo->floorz) mo->pos.Z = mo->floorz;
	if (mo->pos.Z + mo->Height > mo->ceilingz) mo->pos.Z = mo->ceilingz - mo->Height;
}

AActor* P_CheckOnmobj(AActor* thing)
{
	const double oldz = thing->pos.Z;
	P_FakeZMovement(thing);
	AActor* onmobj = nullptr;
	const bool good = P_TestMobjZ(thing, false, &onmobj);
	if (!good && onmobj != thing->BlockingMobj.Get() && !IsPredictedPlayer(thing))
	{
		P_CollidedWith(thing, onmobj);
	}
	thing->pos.Z = oldz;
	return good ? nullptr : onmobj;
}

void ActivatePushedLine(line_t* line, int side, AActor* mobj, const DVector2* windowpos)
{
	if (line->special == 0 || (mobj->flags6 & MF6_NOTRIGGER)) return;
	FLevelLocals* level = mobj->Level;
	if (windowpos != nullptr && !(level->i_compatflags2 & COMPATF2_PUSHWINDOW) && line->backsector != nullptr)
	{
		const double x = windowpos->X, y = windowpos->Y;
		const double top = mobj->pos.Z + mobj->Height;
		const double fz = line->frontsector->floorplane.ZatPoint(x, y), fc = line->frontsector->ceilingplane.ZatPoint(x, y);
		const double bz = line->backsector->floorplane.ZatPoint(x, y), bc = line->backsector->ceilingplane.ZatPoint(x, y);
		if (fc >= top && bc >= top && fz <= mobj->pos.Z && bz <= mobj->pos.Z)
		{
			bool blocked = false;
			if (line->flags & ML_3DMIDTEX)
			{
				double textop, texbot;
				if (P_GetMidTexturePosition(line, 0, &textop, &texbot) && texbot < top && textop > mobj->pos.Z)
					blocked = true;
			}
			if (!blocked && line->backsector->e != nullptr)
			{
				for (F3DFloor* rover : line->backsector->e->extraFloors)
				{
					if ((rover->flags & (FF_EXISTS | FF_SOLID)) != (FF_EXISTS | FF_SOLID)) continue;
					if (rover->top.plane == nullptr || rover->bottom.plane == nullptr) continue;
					if (rover->bottom.plane->ZatPoint(x, y) < top && rover->top.plane->ZatPoint(x, y) > mobj->pos.Z)
					{
						blocked = true;
						break;
					}
				}
			}
			if (!blocked) return;
		}
	}
	if (mobj->flags2 & MF2_CANPUSHWALLS)
	{
		ContactCalls.ActivateLine(line, mobj, side, 0x10, nullptr);
	}
	else if (mobj->flags2 & MF2_ACTIVATEIMPACT)
	{
		AActor* activator = mobj;
		AActor* target = mobj->target.Get();
		if ((mobj->flags & MF_MISSILE) && target != nullptr && !(level->flags2 & LEVEL2_MISSILESACTIVATEIMPACT))
		{
			activator = target;
		}
		ContactCalls.ActivateLine(line, activator, side, 0x8, nullptr);
	}
}

bool CanRip(const AActor* missile, const AActor* thing)
{
	if (!(missile->flags2 & MF2_RIPPER) || (thing->flags5 & MF5_DONTRIP)) return false;
	if ((missile->flags6 & MF6_NOBOSSRIP) && (thing->flags2 & MF2_BOSS)) return false;
	if (thing->RipLevelMin > 0 && missile->RipperLevel < thing->RipLevelMin) return false;
	if (thing->RipLevelMax > 0 && missile->RipperLevel > thing->RipLevelMax) return false;
	return true;
}
