#include "simulation/movement/try_move.h"

#include "world/world_state.h"
#include "level/level_locals.h"
#include "level/interpolation_path.h"
#include "world/actor.h"
#include "world/player.h"
#include "simulation/movement/bots/bots.h"
#include "simulation/movement/collision.h"
#include "simulation/movement/line_portals.h"
#include "simulation/movement/path_traverse.h"
#include "simulation/movement/position_check.h"
#include "simulation/movement/world_links.h"
#include "simulation/movement/sector_heights.h"
#include "simulation/movement/contact_calls.h"

namespace
{

// Set in player_t::cheats while the local player's moves are predicted
// ahead of the game: nothing lasting may happen then.
constexpr uint32_t CheatPredicting = 0x2000;

// Line specials that monsters and missiles cross as monsters.
constexpr int SpecialTeleport = 70;
constexpr int SpecialTeleportNoFog = 71;
constexpr int SpecialTeleportLine = 215;

// A monster may jump down at most this far toward its target.
constexpr double JumpDownHeight = 128;
// An MBF bouncer that is no monster climbs no step higher than this.
constexpr double BouncerStepHeight = 16;

bool MoverIsPredicted(const AActor* thing)
{
	return thing->player != nullptr && (thing->player->cheats & CheatPredicting);
}

bool MoverFlies(const AActor* thing)
{
	return (thing->flags2 & MF2_FLY) && (thing->flags & MF_NOGRAVITY);
}

// The moving actor's z goes back to where it was and the try ends.
bool RefuseMove(AActor* thing, double oldz)
{
	thing->pos.Z = oldz;
	thing->flags6 &= ~MF6_INTRYMOVE;
	return false;
}

// The lines the actor ran into get their push or impact specials. The
// specials may empty or refill the list, so its size is read anew for
// every entry.
bool PushBlockingLines(AActor* thing, double oldz)
{
	thing->flags6 &= ~MF6_INTRYMOVE;
	thing->pos.Z = oldz;
	if (MoverIsPredicted(thing) || (thing->flags & MF_NOCLIP) || (thing->flags & MF_TELEPORT))
	{
		return false;
	}
	if (thing->flags2 & MF2_BLASTED)
	{
		ContactCalls.DamageMobj(thing, nullptr, nullptr, thing->Mass >> 5, FName("Melee"), 0, 0);
	}
	for (unsigned i = specialhits.Size(); i-- > 0;)
	{
		if (i >= specialhits.Size())
		{
			continue;
		}
		const FSpecialHit hit = specialhits[i];
		ActivatePushedLine(hit.line, P_PointOnLineSide(hit.checkpos, hit.line), thing, &hit.checkpos);
	}
	return false;
}

// Whether the actor, blocked by an actor it could stand on, may go on.
// False means the blocked end; refused reports a refusal without pushes.
bool MayStepOntoBlocker(AActor* thing, AActor* blocker, const DVector2& pos, FCheckPosition& tm, bool& refused)
{
	refused = false;
	const double blockerTop = blocker->pos.Z + blocker->Height;
	if (blocker->player != nullptr || thing->player == nullptr || blockerTop - thing->pos.Z > thing->MaxStepHeight)
	{
		return false;
	}
	if (blocker->Sector != nullptr && blocker->Sector->ceilingplane.ZatPoint(pos.X, pos.Y) - blockerTop < thing->Height &&
		PortalBlocksMovement(blocker->Sector, sector_t::ceiling))
	{
		return false;
	}
	if (tm.ceilingz - blockerTop < thing->Height)
	{
		return false;
	}
	if (!(thing->flags2 & MF2_CANPASS) || (thing->Level->i_compatflags & COMPATF_NO_PASSMOBJ))
	{
		refused = true;
		return false;
	}
	return true;
}

// A falling step missile that just climbed bounces off or lands on the
// floor it reached.
void StepMissileLands(AActor* thing, FCheckPosition& tm)
{
	thing->pos.Z = tm.floorz;
	if (thing->Vel.Z >= 0)
	{
		return;
	}
	if (thing->bounceflags & BOUNCE_BOUNCEONFLOORS)
	{
		F3DFloor* rover = nullptr;
		NextLowestFloorAt(tm.cursector, tm.pos.X, tm.pos.Y, tm.pos.Z, 0, thing->MaxStepHeight, nullptr, &rover);
		if (rover != nullptr && rover->top.plane != nullptr)
		{
			thing->FloorBounceMissile(*rover->top.plane, true);
		}
		else
		{
			thing->FloorBounceMissile(tm.floorsector->floorplane, false);
		}
	}
	else
	{
		thing->Vel.Z = 0;
	}
}

// The drop-off argument in force: under the old crossing rules only a
// scroller's carry may take an actor over a drop-off.
int EffectiveDropoff(const AActor* thing, int dropoff)
{
	if ((thing->Level->i_compatflags & COMPATF_CROSSDROPOFF) && !(thing->flags4 & MF4_SCROLLMOVE))
	{
		return DROPOFF_REFUSE;
	}
	return dropoff;
}

// False when the drop-off in front of the actor refuses the move.
bool DropoffAllows(AActor* thing, int dropoff, FCheckPosition& tm, bool missileCheck)
{
	bool allowed = dropoff == DROPOFF_ALLOW;
	if (dropoff == DROPOFF_JUMPDOWN && tm.floorz - tm.dropoffz <= JumpDownHeight)
	{
		AActor* target = thing->target.Get();
		allowed = target != nullptr && target->pos.Z <= tm.dropoffz;
	}
	const bool exempt = allowed || (thing->flags & (MF_DROPOFF | MF_FLOAT | MF_MISSILE));
	if (exempt && !(thing->flags5 & MF5_NODROPOFF))
	{
		return true;
	}
	if (!(thing->flags5 & MF5_AVOIDINGDROPOFF))
	{
		double floorz = tm.floorz;
		if ((thing->flags2 & MF2_ONMOBJ) && thing->pos.Z >= tm.floorz)
		{
			floorz = thing->pos.Z;
		}
		return !(floorz - tm.dropoffz > thing->MaxDropOffHeight && !(thing->flags2 & MF2_BLASTED) && !missileCheck);
	}
	return !(thing->floorz - tm.floorz > thing->MaxDropOffHeight ||
		thing->dropoffz - tm.dropoffz > thing->MaxDropOffHeight);
}

struct FPortalCrossing
{
	bool crossed = false;
	bool refused = false;
};

// Adds the crossing point on both sides of the portal to the view's
// interpolation path when the console player watches the actor.
void AddCrossingToViewPath(AActor* thing, line_t* line, const FLinePortal* portal, const TVector3<double>& hit,
	DAngle angle)
{
	player_t& viewer = players[consoleplayer];
	if (viewer.camera != thing)
	{
		return;
	}
	R_AddInterpolationPoint(hit, angle);
	TVector3<double> other = hit;
	if (portal->mType == LinePortalType::Linked)
	{
		other.X += portal->mDisplacement.X;
		other.Y += portal->mDisplacement.Y;
	}
	else
	{
		P_TranslatePortalXY(line, other.X, other.Y);
		P_TranslatePortalZ(line, other.Z);
		P_TranslatePortalAngle(line, angle);
		viewer.viewz += other.Z - hit.Z;
		if ((portal->mType == LinePortalType::Teleport || portal->mType == LinePortalType::Interactive) &&
			thing->player != nullptr)
		{
			thing->player->portalCrossMark = true;
		}
	}
	R_AddInterpolationPoint(other, angle);
}

// The nearest portal line of the actor's group that the move enters from
// the front, taken out of the list; null when none is left.
line_t* NextCrossedPortal(const AActor* thing, double& fraction, DVector2& moverpos, DVector2& checkpos)
{
	const int group = thing->Sector != nullptr ? thing->Sector->PortalGroup : 0;
	int best = -1;
	double bestfrac = 1.1;
	for (unsigned i = 0; i < portalhits.Size(); i++)
	{
		const FSpecialHit& hit = portalhits[i];
		line_t* line = hit.line;
		if (line->frontsector->PortalGroup != group) continue;
		if (P_PointOnLineSide(hit.moverpos, line) != 0 || P_PointOnLineSide(hit.checkpos, line) != 1) continue;
		const divline_t move = { hit.moverpos.X, hit.moverpos.Y, hit.checkpos.X - hit.moverpos.X,
			hit.checkpos.Y - hit.moverpos.Y };
		const divline_t wall = { line->v1->fX(), line->v1->fY(), line->delta.X, line->delta.Y };
		const double frac = P_InterceptVector(&move, &wall);
		if (frac < bestfrac)
		{
			bestfrac = frac;
			best = int(i);
		}
	}
	if (best < 0)
	{
		return nullptr;
	}
	const FSpecialHit hit = portalhits[unsigned(best)];
	portalhits.Delete(unsigned(best));
	fraction = bestfrac;
	moverpos = hit.moverpos;
	checkpos = hit.checkpos;
	return hit.line;
}

// Carries the actor through a teleporting portal line when nothing stands
// in its way on the far side.
bool CrossTeleportingPortal(AActor* thing, line_t* line, FCheckPosition& tm)
{
	double targetX = tm.pos.X, targetY = tm.pos.Y, targetZ = thing->pos.Z;
	const TVector3<double> oldpos = thing->pos;
	double thingX = oldpos.X, thingY = oldpos.Y;
	P_TranslatePortalXY(line, targetX, targetY);
	P_TranslatePortalXY(line, thingX, thingY);
	P_TranslatePortalZ(line, targetZ);
	thing->pos = TVector3<double>(thingX, thingY, targetZ);
	if (!P_CheckPosition(thing, { targetX, targetY }, true))
	{
		AActor* blocker = thing->BlockingMobj.Get();
		if (blocker != nullptr && (thing->player == nullptr || thing->player->cheats == 0))
		{
			P_CollidedWith(thing, blocker);
		}
		thing->pos = oldpos;
		thing->flags6 &= ~MF6_INTRYMOVE;
		return false;
	}
	FLinkContext ctx;
	thing->UnlinkFromWorld(&ctx);
	thing->pos = TVector3<double>(targetX, targetY, targetZ);
	P_TranslatePortalVXVY(line, thing->Vel.X, thing->Vel.Y);
	P_TranslatePortalAngle(line, thing->Angles.Yaw);
	thing->LinkToWorld(&ctx);
	P_FindFloorCeiling(thing, 0);
	thing->Prev = thing->pos;
	thing->PrevRotation = thing->Angles;
	thing->PrevSectorGroup = thing->Sector != nullptr ? thing->Sector->PortalGroup : 0;
	tm.portalstep = false;
	return true;
}

// Step 7 of a try-move: the line portals the move crosses.
FPortalCrossing CrossLinePortals(AActor* thing, FCheckPosition& tm)
{
	FPortalCrossing result;
	double fraction = 0;
	DVector2 moverpos, checkpos;
	while (line_t* line = NextCrossedPortal(thing, fraction, moverpos, checkpos))
	{
		const FLinePortal* portal = GetLinePortal(line);
		if (portal == nullptr) continue;
		const TVector3<double> hit(moverpos.X + fraction * (checkpos.X - moverpos.X),
			moverpos.Y + fraction * (checkpos.Y - moverpos.Y), thing->pos.Z);
		const DAngle angle = thing->Angles.Yaw;
		if (portal->mType == LinePortalType::Linked)
		{
			FLinkContext ctx;
			thing->UnlinkFromWorld(&ctx);
			thing->pos.X = tm.pos.X + portal->mDisplacement.X;
			thing->pos.Y = tm.pos.Y + portal->mDisplacement.Y;
			thing->Prev.X += portal->mDisplacement.X;
			thing->Prev.Y += portal->mDisplacement.Y;
			thing->LinkToWorld(&ctx);
			P_FindFloorCeiling(thing, 0);
			tm.portalstep = false;
			tm.pos.X += portal->mDisplacement.X;
			tm.pos.Y += portal->mDisplacement.Y;
			result.crossed = true;
			AddCrossingToViewPath(thing, line, portal, hit, angle);
			continue;
		}
		if (!result.crossed)
		{
			if (!CrossTeleportingPortal(thing, line, tm))
			{
				result.refused = true;
				return result;
			}
			result.crossed = true;
		}
		AddCrossingToViewPath(thing, line, portal, hit, angle);
		break;
	}
	return result;
}

int CrossActivation(const AActor* thing, const line_t* line)
{
	if (thing->flags2 & MF2_ACTIVATEMCROSS) return 0x4;
	if (thing->flags2 & MF2_ACTIVATEPCROSS) return 0x20;
	if (line->special == SpecialTeleport || line->special == SpecialTeleportNoFog || line->special == SpecialTeleportLine)
	{
		return 0x4;
	}
	return 0x80;
}

// The special lines the move crossed, last found first. A special may
// empty the list (a teleport checks the new position) or refill it, so the
// walk takes the last entry while there is one instead of counting down.
void CrossSpecialLines(AActor* thing)
{
	while (specialhits.Size() > 0)
	{
		const FSpecialHit hit = specialhits.Last();
		specialhits.Pop();
		line_t* line = hit.line;
		const int oldside = P_PointOnLineSide(hit.moverpos, line);
		if (P_PointOnLineSide(hit.checkpos, line) == oldside || line->special == 0) continue;
		if (thing->flags6 & MF6_NOTRIGGER) continue;
		if (thing->player != nullptr)
		{
			if (MoverIsPredicted(thing)) ContactCalls.PredictLine(line, thing, oldside, 0x1);
			else ContactCalls.ActivateLine(line, thing, oldside, 0x1, nullptr);
		}
		else
		{
			ContactCalls.ActivateLine(line, thing, oldside, CrossActivation(thing, line), nullptr);
		}
	}
}

// Sector actions of a height-transfer sector whose fake floor or ceiling
// the actor's eyes crossed.
void TriggerEyeCrossings(AActor* thing, sector_t* oldsector, double viewheight, bool oldAboveFloor,
	bool oldAboveCeiling)
{
	sector_t* newsec = thing->Sector;
	if (oldsector->heightsec == nullptr || newsec == nullptr || newsec->heightsec == nullptr ||
		newsec->SecActTarget == nullptr)
	{
		return;
	}
	if (newsec->SecActTarget->Flags & FlagDestroyed)
	{
		newsec->SecActTarget = nullptr;
		return;
	}
	const sector_t* hs = newsec->heightsec;
	const double eyez = thing->pos.Z + viewheight;
	const double fakez = hs->floorplane.ZatPoint(thing->pos.X, thing->pos.Y);
	if (!oldAboveFloor && eyez > fakez) newsec->TriggerSectorActions(thing, 0x80);
	else if (oldAboveFloor && eyez <= fakez) newsec->TriggerSectorActions(thing, 0x40);
	if (!(hs->MoreFlags & 0x2))
	{
		const double fakez2 = hs->ceilingplane.ZatPoint(thing->pos.X, thing->pos.Y);
		if (!oldAboveCeiling && eyez > fakez2) newsec->TriggerSectorActions(thing, 0x200);
		else if (oldAboveCeiling && eyez <= fakez2) newsec->TriggerSectorActions(thing, 0x100);
	}
}

// The move ended on a step into another portal group's area: the actor is
// carried into that group's coordinates.
void TakePortalStep(AActor* thing, FCheckPosition& tm)
{
	FLevelLocals* level = thing->Level;
	const int group = thing->Sector != nullptr ? thing->Sector->PortalGroup : 0;
	const DVector2 shift = level->Displacement(group, tm.portalgroup);
	FLinkContext ctx;
	thing->UnlinkFromWorld(&ctx);
	thing->pos.X += shift.X;
	thing->pos.Y += shift.Y;
	thing->Prev.X += shift.X;
	thing->Prev.Y += shift.Y;
	subsector_t* ss = level->PointInSubsector(thing->pos.X, thing->pos.Y);
	if (ss != nullptr && ss->sector != nullptr)
	{
		thing->Sector = ss->sector;
	}
	thing->PrevSectorGroup = thing->Sector != nullptr ? thing->Sector->PortalGroup : 0;
	thing->LinkToWorld(&ctx, false, thing->Sector);
	P_FindFloorCeiling(thing, 0);
}

} // namespace

bool P_TryMove(AActor* thing, const DVector2& pos, int dropoff, const secplane_t* onfloor, FCheckPosition& tm,
	bool missileCheck)
{
	sector_t* oldsector = thing->Sector;
	tm.floatok = false;
	tm.portalstep = false;
	const double oldz = thing->pos.Z;
	if (onfloor != nullptr)
	{
		thing->pos.Z = onfloor->ZatPoint(pos.X, pos.Y);
	}
	thing->flags6 |= MF6_INTRYMOVE;

	if (!P_CheckPosition(thing, pos, tm))
	{
		AActor* blocker = thing->BlockingMobj.Get();
		if (blocker == nullptr)
		{
			return PushBlockingLines(thing, oldz);
		}
		if (!MoverIsPredicted(thing))
		{
			P_CollidedWith(thing, blocker);
		}
		bool refused = false;
		if (!MayStepOntoBlocker(thing, blocker, pos, tm, refused))
		{
			return refused ? RefuseMove(thing, oldz) : PushBlockingLines(thing, oldz);
		}
	}

	if (thing->flags3 & MF3_FLOORHUGGER)
	{
		thing->pos.Z = tm.floorz;
	}
	else if (thing->flags3 & MF3_CEILINGHUGGER)
	{
		thing->pos.Z = tm.ceilingz - thing->Height;
	}
	if (onfloor != nullptr && tm.floorsector == thing->floorsector)
	{
		thing->pos.Z = tm.floorz;
	}

	if (!(thing->flags & MF_NOCLIP))
	{
		if (tm.ceilingz - tm.floorz < thing->Height)
		{
			return PushBlockingLines(thing, oldz);
		}
		tm.floatok = true;
		if (tm.ceilingz < thing->pos.Z + thing->Height &&
			(MoverFlies(thing) || !((thing->flags & MF_TELEPORT) || (thing->flags3 & MF3_CEILINGHUGGER))))
		{
			return PushBlockingLines(thing, oldz);
		}
		const bool hugsFloor = (thing->flags3 & MF3_FLOORHUGGER) && !(thing->flags5 & MF5_NODROPOFF);
		if (!(thing->flags & MF_TELEPORT) && !hugsFloor)
		{
			if ((thing->flags & MF_MISSILE) && !(thing->flags6 & MF6_STEPMISSILE) &&
				!(thing->flags3 & MF3_FLOORHUGGER) && thing->pos.Z < tm.floorz)
			{
				return PushBlockingLines(thing, oldz);
			}
			if (tm.floorz - thing->pos.Z > thing->MaxStepHeight)
			{
				return PushBlockingLines(thing, oldz);
			}
			if (thing->pos.Z < tm.floorz)
			{
				const double savedz = thing->pos.Z;
				thing->pos.Z = tm.floorz;
				const bool fits = P_TestMobjZ(thing);
				thing->pos.Z = savedz;
				if (!fits)
				{
					return PushBlockingLines(thing, oldz);
				}
				if (thing->flags6 & MF6_STEPMISSILE)
				{
					StepMissileLands(thing, tm);
				}
			}
		}

		if (!DropoffAllows(thing, EffectiveDropoff(thing, dropoff), tm, missileCheck))
		{
			return RefuseMove(thing, oldz);
		}
		if ((thing->flags2 & MF2_CANTLEAVEFLOORPIC) && (tm.floorpic != thing->floorpic || tm.floorz != thing->pos.Z))
		{
			return RefuseMove(thing, oldz);
		}
		if (thing->player != nullptr && thing->player->Bot != nullptr && (thing->flags & MF_SHOOTABLE) &&
			tm.cursector != thing->Sector && bglobal.IsDangerous(tm.cursector))
		{
			thing->Vel.X = thing->Vel.Y = 0;
			return RefuseMove(thing, oldz);
		}
	}

	const double viewheight = thing->player != nullptr ? thing->player->viewheight : thing->Height / 2;
	bool oldAboveFakeFloor = false, oldAboveFakeCeiling = false;
	if (oldsector != nullptr && oldsector->heightsec != nullptr)
	{
		const double eyez = oldz + viewheight;
		const sector_t* hs = oldsector->heightsec;
		oldAboveFakeFloor = !(eyez <= hs->floorplane.ZatPoint(thing->pos.X, thing->pos.Y));
		oldAboveFakeCeiling = !(eyez <= hs->ceilingplane.ZatPoint(thing->pos.X, thing->pos.Y));
	}

	if ((thing->bounceflags & BOUNCE_MBFBOUNCER) && !(thing->flags & (MF_NOGRAVITY | MF_MISSILE)) &&
		!thing->IsSentient() && tm.floorz - thing->pos.Z > BouncerStepHeight)
	{
		return RefuseMove(thing, oldz);
	}

	const FPortalCrossing crossing = CrossLinePortals(thing, tm);
	if (crossing.refused)
	{
		thing->pos.Z = oldz;
		return false;
	}
	if (!crossing.crossed)
	{
		FLinkContext ctx;
		thing->UnlinkFromWorld(&ctx);
		thing->floorz = tm.floorz;
		thing->ceilingz = tm.ceilingz;
		thing->dropoffz = tm.dropoffz;
		thing->floorpic = tm.floorpic;
		thing->floorterrain = tm.floorterrain;
		thing->floorsector = tm.floorsector;
		thing->ceilingpic = tm.ceilingpic;
		thing->ceilingsector = tm.ceilingsector;
		thing->pos.X = pos.X;
		thing->pos.Y = pos.Y;
		thing->LinkToWorld(&ctx);
	}

	if (thing->flags2 & MF2_FLOORCLIP)
	{
		thing->AdjustFloorClip();
	}

	if (!(thing->flags & (MF_NOCLIP | MF_TELEPORT)))
	{
		CrossSpecialLines(thing);
	}

	if (MoverIsPredicted(thing))
	{
		thing->flags6 &= ~MF6_INTRYMOVE;
		return true;
	}

	if (oldsector != nullptr)
	{
		TriggerEyeCrossings(thing, oldsector, viewheight, oldAboveFakeFloor, oldAboveFakeCeiling);
	}
	if (tm.portalstep)
	{
		TakePortalStep(thing, tm);
	}
	thing->CheckSectorTransition(oldsector);
	thing->flags6 &= ~MF6_INTRYMOVE;
	return true;
}

bool P_TryMove(AActor* thing, const DVector2& pos, int dropoff, const secplane_t* onfloor, bool missileCheck)
{
	FCheckPosition tm(false);
	return P_TryMove(thing, pos, dropoff, onfloor, tm, missileCheck);
}

bool P_CheckMove(AActor* thing, const DVector2& pos, FCheckPosition& tm, int flags)
{
	double newz = thing->pos.Z;
	const uint32_t savedflags = thing->flags;
	thing->flags &= ~MF_PICKUP;
	const bool fits = P_CheckPosition(thing, pos, tm);
	thing->flags = (thing->flags & ~MF_PICKUP) | (savedflags & MF_PICKUP);
	if (!fits)
	{
		const bool acceptable = (flags & (PCM_NOACTORS | PCM_NOLINES)) &&
			((flags & PCM_NOACTORS) || thing->BlockingMobj.Get() == nullptr) &&
			((flags & PCM_NOLINES) || thing->BlockingLine == nullptr);
		if (!acceptable)
		{
			return false;
		}
	}

	if (thing->flags3 & MF3_FLOORHUGGER)
	{
		newz = tm.floorz;
	}
	else if (thing->flags3 & MF3_CEILINGHUGGER)
	{
		newz = tm.ceilingz - thing->Height;
	}
	if (thing->flags & MF_NOCLIP)
	{
		return true;
	}

	if (tm.ceilingz - tm.floorz < thing->Height)
	{
		return false;
	}
	if (!(thing->flags3 & MF3_CEILINGHUGGER) && !(thing->flags & MF_TELEPORT) && tm.ceilingz - newz < thing->Height &&
		!MoverFlies(thing))
	{
		return false;
	}
	if (MoverFlies(thing) && thing->pos.Z + thing->Height > tm.ceilingz)
	{
		return false;
	}

	const bool hugsFloor = (thing->flags3 & MF3_FLOORHUGGER) && !(thing->flags5 & MF5_NODROPOFF);
	if (!(thing->flags & MF_TELEPORT) && !hugsFloor)
	{
		if (tm.floorz - newz > thing->MaxStepHeight)
		{
			return false;
		}
		if ((thing->flags & MF_MISSILE) && !(thing->flags3 & MF3_FLOORHUGGER) && !(thing->flags6 & MF6_STEPMISSILE) &&
			newz < tm.floorz)
		{
			return false;
		}
		if (newz < tm.floorz)
		{
			const double savedz = thing->pos.Z;
			thing->pos.Z = tm.floorz;
			const bool clear = P_TestMobjZ(thing);
			thing->pos.Z = savedz;
			if (!clear)
			{
				return false;
			}
			newz = tm.floorz;
		}
		else if ((flags & PCM_DROPOFF) && !(thing->flags & (MF_DROPOFF | MF_FLOAT)) &&
			newz - tm.dropoffz > thing->MaxDropOffHeight)
		{
			return false;
		}
	}

	if (thing->flags2 & MF2_CANTLEAVEFLOORPIC)
	{
		return tm.floorpic == thing->floorpic && tm.floorz == newz;
	}
	return true;
}

bool P_CheckMove(AActor* thing, const DVector2& pos, int flags)
{
	FCheckPosition tm;
	return P_CheckMove(thing, pos, tm, flags);
}
