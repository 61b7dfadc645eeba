#include "simulation/movement/slide_move.h"

#include <cmath>

#include "common/audio/sound/sound_engine.h"
#include "console/cvar_definitions.h"
#include "level/level_locals.h"
#include "world/actor.h"
#include "world/player.h"
#include "simulation/movement/collision.h"
#include "simulation/movement/extra_floors.h"
#include "simulation/movement/movement_math.h"
#include "simulation/movement/path_traverse.h"
#include "simulation/movement/position_check.h"
#include "simulation/movement/try_move.h"
#include "simulation/movement/world_links.h"
#include "simulation/movement/sector_heights.h"
#include "utility/printf.h"

namespace
{

// The slide backs off this much of the move from the wall it found, so
// that the partial move does not end touching it.
constexpr double SlideFudge = 1. / 32;
// An actor whose move is at most this long (squared) does not bounce off
// an icy wall.
constexpr double IcyBounceMinSpeedSquared = 16;
constexpr uint32_t SlidePredictingCheat = 0x2000;

// The actor's position in the coordinates of the line's portal group.
DVector2 SliderPosIn(const AActor* actor, const line_t* line)
{
	DVector2 p{ actor->pos.X, actor->pos.Y };
	if (actor->Sector != nullptr && line->frontsector != nullptr &&
		actor->Sector->PortalGroup != line->frontsector->PortalGroup)
	{
		const DVector2 shift = actor->Level->Displacement(actor->Sector->PortalGroup, line->frontsector->PortalGroup);
		p.X += shift.X;
		p.Y += shift.Y;
	}
	return p;
}

bool ExemptFromMonsterBlock(const AActor* actor)
{
	return (actor->flags3 & MF3_NOBLOCKMONST) ||
		((actor->flags & MF_FRIENDLY) && (actor->Level->i_compatflags & COMPATF_NOBLOCKFRIENDS));
}

// The MBF21 blocking flags mean nothing on a Doom-format map under the
// compatibility option.
bool IgnoresMbf21Blocking(const AActor* actor)
{
	return (actor->Level->i_compatflags2 & COMPATF2_NOMBF21) && actor->Level->maptype == MAPTYPE_DOOM;
}

// Whether a two-sided line's flags alone stop the sliding actor.
bool SlideLineFlagsBlock(const AActor* actor, const line_t* line)
{
	if (line->flags & (MLF_BLOCKING | MLF_BLOCKEVERYTHING)) return true;
	if ((line->flags & MLF_BLOCKMONSTERS) && !ExemptFromMonsterBlock(actor)) return true;
	if ((line->flags2 & MLF2_BLOCKLANDMONSTERS) && !ExemptFromMonsterBlock(actor) && !(actor->flags & MF_FLOAT) &&
		!IgnoresMbf21Blocking(actor))
		return true;
	if ((line->flags & MLF_BLOCKPLAYERS) && (actor->player != nullptr || (actor->flags8 & MF8_BLOCKASPLAYER)) &&
		!IgnoresMbf21Blocking(actor))
		return true;
	return (line->flags & MLF_BLOCKFLOATERS) && (actor->flags & MF_FLOAT);
}

// The grunt of a player running into a wall hard enough to bounce.
void SlideGrunt(AActor* actor)
{
	if (actor->player == nullptr || actor->health <= 0 || (actor->player->cheats & SlidePredictingCheat)) return;
	// The sound engine resolves the player sound for the actor's class and
	// gender.
	S_Sound(actor, 2, 0, GlobalSoundEngine->FindSound("*grunt"), 1.f, 1.001f);
}

// The point of the move that the path traverse reached.
DVector2 InterceptPoint(const FPathTraverse& it, const intercept_t* in)
{
	const divline_t& trace = it.Trace();
	return { trace.x + trace.dx * in->fraction, trace.y + trace.dy * in->fraction };
}

double PlaneDistance(const secplane_t& plane, double x, double y, double z)
{
	return plane.normal.X * x + plane.normal.Y * y + plane.normal.Z * z + plane.D;
}

// Replaces plane with the top of a solid 3D floor of sector that lies
// above it at (x, y) and within a step of the actor.
void TakeSteppable3DFloor(const AActor* actor, sector_t* sector, double x, double y, const secplane_t*& plane,
	double& planez, secplane_t& copy)
{
	if (sector->e == nullptr) return;
	for (F3DFloor* rover : sector->e->extraFloors)
	{
		if ((rover->flags & (FF_EXISTS | FF_SOLID)) != (FF_EXISTS | FF_SOLID) || rover->top.plane == nullptr) continue;
		const double top = rover->top.plane->ZatPoint(x, y);
		if (top > planez && top <= actor->pos.Z + actor->MaxStepHeight)
		{
			copy = *rover->top.plane;
			if (copy.normal.Z < 0)
			{
				copy.normal = { -copy.normal.X, -copy.normal.Y, -copy.normal.Z };
				copy.D = -copy.D;
				copy.negiC = -copy.negiC;
			}
			plane = &copy;
			planez = top;
		}
	}
}

// Whether a sector the actor touches has a walkable floor at dest that it
// could still step onto, which keeps it from being pushed off a steep slope.
bool TouchesWalkableFloor(const AActor* actor, const DVector2& dest)
{
	for (msecnode_t* node = actor->SectorNodes; node != nullptr; node = node->thingnext)
	{
		const sector_t* sector = node->sector;
		if (sector->floorplane.normal.Z < actor->MaxSlopeSteepness) continue;
		if (sector->floorplane.ZatPoint(dest.X, dest.Y) >= actor->pos.Z - actor->MaxStepHeight) return true;
	}
	return false;
}

} // namespace

void FSlide::RecordBlockingLine(double fraction, line_t* line)
{
	if (fraction < bestfrac)
	{
		secondfrac = bestfrac;
		secondline = bestline;
		bestfrac = fraction;
		bestline = line;
	}
}

void FSlide::HitSlideLine(line_t* ld)
{
	const bool icy = !(slider->flags8 & MF8_NOFRICTIONBOUNCE) &&
		clipmove.X * clipmove.X + clipmove.Y * clipmove.Y > IcyBounceMinSpeedSquared && *var_friction &&
		slider->pos.Z <= slider->floorz && P_GetFriction(slider, nullptr) > ORIG_FRICTION;

	if (ld->delta.X == 0)
	{
		if (icy && std::fabs(clipmove.X) > std::fabs(clipmove.Y))
		{
			clipmove.X *= -0.5;
			clipmove.Y *= 0.5;
			SlideGrunt(slider);
		}
		else
		{
			clipmove.X = 0;
		}
		return;
	}
	if (ld->delta.Y == 0)
	{
		if (icy && std::fabs(clipmove.Y) > std::fabs(clipmove.X))
		{
			clipmove.X *= 0.5;
			clipmove.Y *= -0.5;
			SlideGrunt(slider);
		}
		else
		{
			clipmove.Y = 0;
		}
		return;
	}

	const DVector2 pos = SliderPosIn(slider, ld);
	double lineangle = PortalLineAngle(ld->delta.X, ld->delta.Y);
	if (P_PointOnLineSide(pos, ld) == 1)
	{
		lineangle += 180;
	}
	const double moveangle = PortalLineAngle(clipmove.X, clipmove.Y);
	const DAngle deltaangle = DAngle::fromDeg(moveangle - lineangle).Normalized360();
	const double movelen = dm_sqrt(clipmove.X * clipmove.X + clipmove.Y * clipmove.Y);
	if (icy && deltaangle.Degrees() > 45 && deltaangle.Degrees() < 135)
	{
		const TVector2<double> bounce = DAngle::fromDeg(lineangle - deltaangle.Degrees()).ToVector(movelen / 2);
		clipmove = { bounce.X, bounce.Y };
		SlideGrunt(slider);
		return;
	}
	const divline_t wall = { ld->v1->fX(), ld->v1->fY(), ld->delta.X, ld->delta.Y };
	divline_t across = { pos.X, pos.Y, ld->delta.Y, -ld->delta.X };
	const double inter1 = P_InterceptVector(&wall, &across);
	across.dx = clipmove.X;
	across.dy = clipmove.Y;
	const double inter2 = P_InterceptVector(&wall, &across);
	const double inter3 = P_InterceptVector(&across, &wall);
	if (inter3 != 0)
	{
		clipmove.X = (inter2 - inter1) * ld->delta.X / inter3;
		clipmove.Y = (inter2 - inter1) * ld->delta.Y / inter3;
	}
	else
	{
		clipmove = { 0, 0 };
	}
}

void FSlide::SlideTraverse(const DVector2& start, const DVector2& end)
{
	FLineOpening open;
	FPathTraverse it(slider->Level, start.X, start.Y, end.X, end.Y, PT_ADDLINES);
	while (intercept_t* in = it.Next())
	{
		if (!in->isline)
		{
			Printf("PTR_SlideTraverse: not a line?\n");
			continue;
		}
		line_t* li = in->line;
		bool blocks = false;
		if (!(li->flags & ML_TWOSIDED) || li->backsector == nullptr)
		{
			if (P_PointOnLineSide(SliderPosIn(slider, li), li) == 1) continue;
			blocks = true;
		}
		else if (SlideLineFlagsBlock(slider, li))
		{
			blocks = true;
		}
		else
		{
			P_LineOpening(open, slider, li, InterceptPoint(it, in));
			const double z = slider->pos.Z;
			blocks = open.range < slider->Height || open.top < z + slider->Height ||
				open.bottom - z > slider->MaxStepHeight;
			if (!blocks && open.bottom > z)
			{
				slider->pos.Z = open.bottom;
				blocks = !P_TestMobjZ(slider);
				slider->pos.Z = z;
			}
		}
		if (blocks)
		{
			RecordBlockingLine(in->fraction, li);
			return;
		}
	}
}

void FSlide::SlideMove(AActor* mo, DVector2 trymove, int steps)
{
	slider = mo;
	if (mo->player != nullptr && mo->player->mo == mo && mo->reactiontime > 0)
	{
		return;
	}

	for (int pass = 1; pass < 3; pass++)
	{
		double leadx, leady, trailx, traily;
		if (trymove.X > 0)
		{
			leadx = mo->pos.X + mo->radius;
			trailx = mo->pos.X - mo->radius;
		}
		else
		{
			leadx = mo->pos.X - mo->radius;
			trailx = mo->pos.X + mo->radius;
		}
		if (trymove.Y > 0)
		{
			leady = mo->pos.Y + mo->radius;
			traily = mo->pos.Y - mo->radius;
		}
		else
		{
			leady = mo->pos.Y - mo->radius;
			traily = mo->pos.Y + mo->radius;
		}

		bestfrac = 1.01;
		SlideTraverse({ leadx, leady }, { leadx + trymove.X, leady + trymove.Y });
		SlideTraverse({ trailx, leady }, { trailx + trymove.X, leady + trymove.Y });
		SlideTraverse({ leadx, traily }, { leadx + trymove.X, traily + trymove.Y });
		if (bestfrac > 1.0)
		{
			break;
		}

		bestfrac -= SlideFudge;
		if (bestfrac > 0)
		{
			const TVector3<double> velcheck = mo->Vel;
			const DVector2 partial{ mo->pos.X + trymove.X * bestfrac, mo->pos.Y + trymove.Y * bestfrac };
			if (!P_TryMove(mo, partial, DROPOFF_ALLOW))
			{
				break;
			}
			if (mo->Vel.X != velcheck.X || mo->Vel.Y != velcheck.Y)
			{
				return;
			}
		}

		bestfrac = 1 - (bestfrac + SlideFudge);
		if (bestfrac > 1)
		{
			bestfrac = 1;
		}
		if (bestfrac <= 0)
		{
			return;
		}
		trymove.X *= bestfrac;
		trymove.Y *= bestfrac;
		clipmove = trymove;
		HitSlideLine(bestline);
		mo->Vel.X = clipmove.X * steps;
		mo->Vel.Y = clipmove.Y * steps;
		if (mo->player != nullptr && mo->player->mo == mo)
		{
			if (std::fabs(mo->player->Vel.X) > std::fabs(mo->Vel.X)) mo->player->Vel.X = mo->Vel.X;
			if (std::fabs(mo->player->Vel.Y) > std::fabs(mo->Vel.Y)) mo->player->Vel.Y = mo->Vel.Y;
		}
		const secplane_t* walkplane = P_CheckSlopeWalk(mo, clipmove);
		if (P_TryMove(mo, { mo->pos.X + clipmove.X, mo->pos.Y + clipmove.Y }, DROPOFF_ALLOW, walkplane))
		{
			return;
		}
		// The next pass traces the move along the wall, which met a second
		// wall: tracing the first move again found the first wall again, and
		// an actor sliding into a corner stood still short of it.
		trymove = clipmove;
	}

	// Stair step: the y part of the move alone, then the x part.
	DVector2 move{ 0, trymove.Y };
	const secplane_t* walkplane = P_CheckSlopeWalk(mo, move);
	if (!P_TryMove(mo, { mo->pos.X + move.X, mo->pos.Y + move.Y }, DROPOFF_ALLOW, walkplane))
	{
		move = { trymove.X, 0 };
		walkplane = P_CheckSlopeWalk(mo, move);
		P_TryMove(mo, { mo->pos.X + move.X, mo->pos.Y + move.Y }, DROPOFF_ALLOW, walkplane);
	}
}

void P_SlideMove(AActor* mo, const DVector2& trymove, int steps)
{
	FSlide slide;
	slide.SlideMove(mo, trymove, steps);
}

const secplane_t* P_CheckSlopeWalk(AActor* actor, DVector2& move)
{
	// The returned plane may be this copy of a 3D floor's top, turned to
	// face up; it lives until the next call.
	static secplane_t copyplane;
	if (actor->flags & MF_NOGRAVITY)
	{
		return nullptr;
	}
	sector_t* fs = actor->floorsector;
	if (fs == nullptr)
	{
		return nullptr;
	}
	DVector2 pos{ actor->pos.X, actor->pos.Y };
	if (actor->Sector != nullptr && fs->PortalGroup != actor->Sector->PortalGroup)
	{
		const DVector2 shift = actor->Level->Displacement(actor->Sector->PortalGroup, fs->PortalGroup);
		pos.X += shift.X;
		pos.Y += shift.Y;
	}
	const secplane_t* plane = &fs->floorplane;
	double planez = plane->ZatPoint(pos.X, pos.Y);
	TakeSteppable3DFloor(actor, fs, pos.X, pos.Y, plane, planez, copyplane);

	const bool ownSector = fs == actor->Sector;
	if (!ownSector)
	{
		if (actor->Sector != nullptr)
		{
			TakeSteppable3DFloor(actor, actor->Sector, actor->pos.X, actor->pos.Y, plane, planez, copyplane);
		}
		if (planez > actor->floorz + 4)
		{
			return nullptr;
		}
	}
	if (actor->pos.Z - planez > 1)
	{
		return nullptr;
	}
	if (plane->normal.X == 0 && plane->normal.Y == 0)
	{
		return nullptr;
	}
	const secplane_t* result = ownSector ? plane : nullptr;

	DVector2 dest{ actor->pos.X + move.X, actor->pos.Y + move.Y };
	const double t = PlaneDistance(*plane, dest.X, dest.Y, actor->pos.Z);
	if (t < 0)
	{
		if (plane->normal.Z < actor->MaxSlopeSteepness)
		{
			if (actor->flags & MF_NOCLIP)
			{
				return result;
			}
			if (!(plane->normal.Z > actor->MaxSlopeSteepness * (2. / 3) && TouchesWalkableFloor(actor, dest)))
			{
				move = { plane->normal.X * 2, plane->normal.Y * 2 };
				actor->Vel.X = move.X;
				actor->Vel.Y = move.Y;
				return result;
			}
		}
		dest.X -= plane->normal.X * t;
		dest.Y -= plane->normal.Y * t;
	}
	else
	{
		if (!(std::fabs(actor->pos.Z - planez) < 1. / 65536 && t > 0))
		{
			return nullptr;
		}
		dest.X += plane->normal.X * t;
		dest.Y += plane->normal.Y * t;
	}
	move = { dest.X - actor->pos.X, dest.Y - actor->pos.Y };
	return result;
}
