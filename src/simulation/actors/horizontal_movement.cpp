// Horizontal movement of an actor for one tic: wind, floor scrolling and
// the speed limits, the move in steps no longer than the actor's radius, what
// blocks a step, and friction afterwards.

#include <algorithm>
#include <cmath>

#include "level/level_locals.h"
#include "world/actor.h"
#include "simulation/actors/actor_movement.h"
#include "simulation/actors/missile_impact.h"
#include "world/player.h"
#include "simulation/movement/collision.h"
#include "simulation/movement/extra_floors.h"
#include "simulation/movement/position_check.h"
#include "simulation/movement/bounce.h"
#include "simulation/movement/slide_move.h"
#include "simulation/movement/try_move.h"
#include "simulation/actors/missile_geometry.h"
#include "textures/palette.h"

int MovementPassCount = 0;

namespace
{

// Caps on the speed along one axis, on land and in water, and on the
// whole velocity.
constexpr double MaxMove = 30;
constexpr double MaxWaterMove = 7.5;
constexpr double MaxVelocity = 5000;
// A floor scroll faster than this per tic becomes velocity; a slower one
// moves the actor directly, since friction would eat it as velocity.
constexpr double CarryStopSpeed = 0.666656494140625;
constexpr double CarryFactor = 0.09375;
constexpr double StopSpeed = 0.0625;
// The smallest speed the old fixed-point movement could hold.
constexpr double MinVelocity = 1. / 65536;
// The horizon line: what flies into it leaves the map.
constexpr int HorizonSpecial = 9;

bool Gone(const AActor* mo)
{
	return (mo->Flags & FlagDestroyed) != 0;
}

bool WindBlows(const AActor* mo)
{
	const int special = mo->Sector->special;
	return special >= 40 && special <= 51 && (mo->flags2 & MF2_WINDTHRUST) && mo->waterlevel < 2 && !(mo->flags & MF_NOCLIP);
}

void ApplyWind(AActor* mo)
{
	if (!WindBlows(mo))
	{
		return;
	}
	const int special = mo->Sector->special;
	static const double strengths[3] = { 5. / 32, 10. / 32, 25. / 32 };
	static const double directions[4] = { 0, 90, 270, 180 };
	const int index = special - 40;
	const DAngle angle = DAngle::fromDeg(directions[index / 3]);
	const double strength = strengths[index % 3];
	mo->Vel.X += strength * angle.Cos();
	mo->Vel.Y += strength * angle.Sin();
}

// The slower of the two axis factors, so that the direction is kept.
void CapAxes(AActor* mo, double maxmove)
{
	auto factor = [maxmove](double v) { return v == 0 ? 1. : std::clamp(v, -maxmove, maxmove) / v; };
	const double scale = std::min(factor(mo->Vel.X), factor(mo->Vel.Y));
	mo->Vel.X *= scale;
	mo->Vel.Y *= scale;
}

TVector2<double> Rotate(const TVector2<double>& v, DAngle angle)
{
	const double c = angle.Cos(), s = angle.Sin();
	return TVector2<double>(v.X * c - v.Y * s, v.X * s + v.Y * c);
}

DVector2 ToPoint(const TVector2<double>& v)
{
	return DVector2 { v.X, v.Y };
}

TVector2<double> SlopeAdjusted(AActor* mo, TVector2<double> move, const secplane_t** plane = nullptr)
{
	DVector2 adjusted = ToPoint(move);
	const secplane_t* walkplane = P_CheckSlopeWalk(mo, adjusted);
	if (plane != nullptr) *plane = walkplane;
	return TVector2<double>(adjusted.X, adjusted.Y);
}

bool IsSky(FTextureID texture)
{
	return texture.Exists() && texture == skyflatnum;
}

// A missile's blocked step; true when the stepping ends.
bool MissileBlocked(AActor* mo, FCheckPosition& tm)
{
	AActor* blocker = mo->BlockingMobj;
	if (blocker != nullptr && (mo->bounceflags & BOUNCE_ALLOWBOUNCEONACTORS))
	{
		if (!P_BounceActor(mo, blocker, false))
		{
			P_ExplodeMissile(mo, nullptr, blocker);
		}
		return true;
	}
	if (blocker == nullptr && P_BounceWall(mo))
	{
		mo->PlayBounceSound(false, 1.0);
		return true;
	}
	if (Gone(mo)) return true;
	if (blocker != nullptr && P_ReflectOffActor(mo, blocker))
	{
		return true;
	}
	if (Gone(mo)) return true;
	bool onsky = false;
	line_t* ceilingline = tm.ceilingline;
	if (ceilingline != nullptr && ceilingline->backsector != nullptr &&
		IsSky(ceilingline->backsector->GetTexture(sector_t::ceiling)))
	{
		const int lineGroup = ceilingline->frontsector != nullptr ? ceilingline->frontsector->PortalGroup : 0;
		const DVector2 offset = mo->Level->Displacement(mo->Sector->PortalGroup, lineGroup);
		if (mo->pos.Z >= ceilingline->backsector->ceilingplane.ZatPoint(mo->pos.X + offset.X, mo->pos.Y + offset.Y))
		{
			if (!(mo->flags3 & MF3_SKYEXPLODE))
			{
				mo->Destroy();
				return true;
			}
			onsky = true;
		}
	}
	if (mo->BlockingLine != nullptr && mo->BlockingLine->special == HorizonSpecial)
	{
		if (!(mo->flags3 & MF3_SKYEXPLODE))
		{
			mo->Destroy();
			return true;
		}
		onsky = true;
	}
	if (mo->BlockingCeiling != nullptr)
	{
		P_ProjectileHitPlane(mo, 1);
	}
	if (mo->BlockingFloor != nullptr)
	{
		P_ProjectileHitPlane(mo, 0);
	}
	if (Gone(mo)) return true;
	P_ExplodeMissile(mo, mo->BlockingLine, mo->BlockingMobj, onsky);
	return true;
}

// Friction and stopping after the move.
void SlowDown(AActor* mo)
{
	player_t* player = mo->player;
	const bool ownPawn = player != nullptr && player->mo == mo;
	if (ownPawn && (player->cheats & CF_NOVELOCITY))
	{
		mo->Vel.X = mo->Vel.Y = 0;
		player->Vel = {};
		return;
	}
	if ((mo->flags & (MF_MISSILE | MF_SKULLFLY)) || (mo->flags8 & MF8_NOFRICTION))
	{
		return;
	}
	const bool noclip2 = ownPawn && (player->cheats & CF_NOCLIP2);
	if (mo->pos.Z > mo->floorz && !(mo->flags2 & MF2_ONMOBJ) && !noclip2 &&
		!((mo->flags & MF_NOGRAVITY) && (mo->flags2 & MF2_FLY)) && mo->waterlevel == 0)
	{
		const double airfriction = mo->Level->airfriction;
		if (player != nullptr && airfriction != 1.)
		{
			mo->Vel.X *= airfriction;
			mo->Vel.Y *= airfriction;
			if (ownPawn)
			{
				player->Vel *= airfriction;
			}
		}
		return;
	}
	// Bodies, bouncers and fallers hanging off a ledge keep sliding off it,
	// unless what holds them is a solid 3D floor of their own sector.
	if (((mo->flags & MF_CORPSE) || ((mo->bounceflags & BOUNCE_MBFBOUNCER) && mo->pos.Z > mo->dropoffz) ||
			(mo->flags6 & MF6_FALLING)) &&
		(std::fabs(mo->Vel.X) > 0.25 || std::fabs(mo->Vel.Y) > 0.25) &&
		mo->floorz > mo->Sector->floorplane.ZatPoint(mo->pos.X, mo->pos.Y) && mo->dropoffz != mo->floorz)
	{
		bool onSlab = false;
		if (mo->Sector->e != nullptr)
		{
			for (F3DFloor* rover : mo->Sector->e->extraFloors)
			{
				if (!(rover->flags & FF_EXISTS)) continue;
				if ((rover->flags & FF_SOLID) && PlaneRefZ(rover->top, mo->pos.X, mo->pos.Y) == mo->floorz)
				{
					onSlab = true;
					break;
				}
			}
		}
		if (!onSlab)
		{
			return;
		}
	}
	const bool hasInput =
		ownPawn && (player->cmd.ucmd.forwardmove != 0 || player->cmd.ucmd.sidemove != 0);
	if (std::fabs(mo->Vel.X) < StopSpeed && std::fabs(mo->Vel.Y) < StopSpeed && !hasInput)
	{
		if (ownPawn && !(player->cheats & CF_PREDICTING))
		{
			PlayIdle(mo);
			if (Gone(mo)) return;
		}
		mo->Vel.X = mo->Vel.Y = 0;
		mo->flags4 &= ~MF4_SCROLLMOVE;
		if (ownPawn)
		{
			player->Vel = {};
		}
		return;
	}
	const double friction = P_GetFriction(mo, nullptr);
	mo->Vel.X *= friction;
	mo->Vel.Y *= friction;
	if (ownPawn)
	{
		player->Vel *= ORIG_FRICTION;
		if (std::fabs(player->Vel.X) < MinVelocity) player->Vel.X = 0;
		if (std::fabs(player->Vel.Y) < MinVelocity) player->Vel.Y = 0;
	}
	if (std::fabs(mo->Vel.X) < MinVelocity) mo->Vel.X = 0;
	if (std::fabs(mo->Vel.Y) < MinVelocity) mo->Vel.Y = 0;
}

// A move that goes nowhere ends a charge: back to walking.
void StopCharge(AActor* mo)
{
	if ((mo->flags & MF_SKULLFLY) && !(mo->flags9 & MF9_NOAUTOOFFSKULLFLY))
	{
		mo->flags &= ~MF_SKULLFLY;
		mo->Vel = {};
		if (!(mo->flags2 & MF2_DORMANT))
		{
			if (mo->SeeState != nullptr)
				mo->SetState(mo->SeeState);
			else
				mo->SetIdle();
		}
		else
		{
			mo->SetIdle();
			if (!Gone(mo)) mo->tics = -1;
		}
	}
}

// The whole move, out of line: the still actors' shortcut above pays for
// none of its set-up.
[[gnu::noinline]] double MoveXY(AActor* mo, double scrollx, double scrolly);

} // namespace

double P_MoveXY(AActor* mo, double scrollx, double scrolly)
{
	// Most actors of a level stand still every tic: nothing pushes them and
	// none of the caps below has a speed to change, so all that is left of
	// the move is what a stopped move does.
	if (mo->Vel.X == 0 && mo->Vel.Y == 0 && scrollx == 0 && scrolly == 0 && !WindBlows(mo) &&
		mo->Vel.LengthSquared() < MaxVelocity * MaxVelocity)
	{
		const double oldfloorz = mo->floorz;
		mo->flags4 &= ~MF4_SCROLLMOVE;
		StopCharge(mo);
		return oldfloorz;
	}
	return MoveXY(mo, scrollx, scrolly);
}

namespace
{

double MoveXY(AActor* mo, double scrollx, double scrolly)
{
	FLevelLocals* level = mo->Level;
	player_t* player = mo->player;
	const bool ownPawn = player != nullptr && player->mo == mo;
	const double oldfloorz = mo->floorz;
	const bool wallrun = (level->i_compatflags & COMPATF_WALLRUN) != 0;

	double maxmove = MaxMove;
	if (mo->waterlevel >= 1 && !(mo->flags & MF_MISSILE) && !(player != nullptr && player->crouchoffset < -10))
	{
		maxmove = MaxWaterMove;
	}
	ApplyWind(mo);
	if ((player != nullptr && wallrun) ||
		((mo->waterlevel > 0 || (player != nullptr && player->crouchfactor < 0.75)) && !(mo->flags8 & MF8_NOFRICTION)))
	{
		CapAxes(mo, maxmove);
	}
	if (mo->Vel.LengthSquared() >= MaxVelocity * MaxVelocity)
	{
		mo->Vel *= MaxVelocity / mo->Vel.Length();
	}

	TVector2<double> move(mo->Vel.X, mo->Vel.Y);
	mo->flags4 &= ~MF4_SCROLLMOVE;
	if (std::fabs(scrollx) > CarryStopSpeed)
	{
		scrollx *= CarryFactor;
		mo->Vel.X += scrollx;
		mo->flags4 |= MF4_SCROLLMOVE;
	}
	if (std::fabs(scrolly) > CarryStopSpeed)
	{
		scrolly *= CarryFactor;
		mo->Vel.Y += scrolly;
		mo->flags4 |= MF4_SCROLLMOVE;
	}
	move.X += scrollx;
	move.Y += scrolly;

	if (move.X == 0 && move.Y == 0)
	{
		StopCharge(mo);
		return oldfloorz;
	}

	MovementPassCount++;
	const bool forceSlide = scrollx != 0 || scrolly != 0;
	const secplane_t* walkplane = nullptr;
	move = SlopeAdjusted(mo, move, &walkplane);

	double stepLimit = mo->radius - 1;
	if (stepLimit <= 0)
	{
		stepLimit = MaxMove;
	}
	const double longest = std::max(std::fabs(move.X), std::fabs(move.Y));
	int steps = longest > stepLimit ? int(longest / stepLimit + 1) : 1;
	int totalsteps = steps;
	TVector2<double> stepmove = move / steps;
	TVector2<double> start(mo->pos.X, mo->pos.Y);
	FCheckPosition tm((mo->flags2 & MF2_RIPPER) != 0);
	DAngle oldangle = mo->Angles.Yaw;

	for (int step = 1; step <= steps; step++)
	{
		if (wallrun)
		{
			MovementPassCount++;
		}
		tm.PushTime = MovementPassCount;
		const TVector2<double> ptry = start + move * step / steps;
		const TVector2<double> startvel(mo->Vel.X, mo->Vel.Y);
		if (P_TryMove(mo, ToPoint(ptry), 1, walkplane, tm))
		{
			if (Gone(mo)) return oldfloorz;
			if (mo->pos.X != ptry.X || mo->pos.Y != ptry.Y)
			{
				// A portal or a special moved the actor: carry on from where
				// it is, turned as it was turned.
				if (mo->Vel.X == 0 && mo->Vel.Y == 0)
				{
					break;
				}
				const DAngle turned = (mo->Angles.Yaw - oldangle).Normalized180();
				if (double(turned) != 0)
				{
					move = Rotate(move, turned);
					oldangle = mo->Angles.Yaw;
				}
				start = TVector2<double>(mo->pos.X, mo->pos.Y) - move * step / steps;
			}
			continue;
		}
		if (Gone(mo)) return oldfloorz;

		AActor* blocker = mo->BlockingMobj;
		line_t* blockingLine = mo->MovementBlockingLine = mo->BlockingLine;
		if (blocker == nullptr && blockingLine == nullptr)
		{
			// Stopped by a floor or ceiling on the way.
			if (tm.ceilingsector != nullptr &&
				mo->pos.Z + mo->Height > tm.ceilingsector->ceilingplane.ZatPoint(tm.pos.X, tm.pos.Y))
			{
				mo->BlockingCeiling = tm.ceilingsector;
			}
			if (tm.floorsector != nullptr && mo->pos.Z < tm.floorsector->floorplane.ZatPoint(tm.pos.X, tm.pos.Y))
			{
				mo->BlockingFloor = tm.floorsector;
			}
			P_CheckFor3DFloorHit(mo, mo->floorz, false);
			P_CheckFor3DCeilingHit(mo, mo->ceilingz, false);
			if (Gone(mo)) return oldfloorz;
		}

		if (!(mo->flags & MF_MISSILE) && (mo->bounceflags & BOUNCE_MBFBOUNCER) &&
			(blocker != nullptr ? P_BounceActor(mo, blocker, false) : P_BounceWall(mo)))
		{
			if (Gone(mo)) return oldfloorz;
			continue;
		}
		if (Gone(mo)) return oldfloorz;

		if (!(mo->flags & MF_MISSILE) && ((mo->flags2 & (MF2_SLIDESONWALLS | MF2_BLASTED)) || forceSlide))
		{
			if (blocker != nullptr)
			{
				const TVector2<double> here(mo->pos.X, mo->pos.Y);
				const secplane_t* plane = nullptr;
				TVector2<double> part = SlopeAdjusted(mo, TVector2<double>(0, stepmove.Y), &plane);
				if (P_TryMove(mo, ToPoint(here + part), 1, plane, tm))
				{
					mo->Vel.X = 0;
				}
				else
				{
					part = SlopeAdjusted(mo, TVector2<double>(stepmove.X, 0), &plane);
					if (P_TryMove(mo, ToPoint(here + part), 1, plane, tm))
					{
						mo->Vel.Y = 0;
					}
					else
					{
						mo->Vel.X = mo->Vel.Y = 0;
					}
				}
				if (ownPawn)
				{
					if (mo->Vel.X == 0) player->Vel.X = 0;
					if (mo->Vel.Y == 0) player->Vel.Y = 0;
				}
				break;
			}
			if (player != nullptr && (mo->waterlevel == 1 || mo->waterlevel == 2) &&
				(player->cmd.ucmd.forwardmove != 0 || player->cmd.ucmd.sidemove != 0) && blockingLine != nullptr &&
				blockingLine->backsector != nullptr)
			{
				const double climb = ActorScriptDouble(mo, NAME_WaterClimbSpeed, 0);
				if (std::fabs(climb) >= MinVelocity)
				{
					mo->Vel.Z = climb;
				}
			}
			if (TVector2<double>(mo->Vel.X, mo->Vel.Y) != startvel)
			{
				// A push special changed the speed: that move counts.
				break;
			}
			const bool wallRunner = player != nullptr && wallrun;
			if (wallRunner)
			{
				P_SlideMove(mo, DVector2 { mo->Vel.X, mo->Vel.Y }, 1);
			}
			else
			{
				P_SlideMove(mo, ToPoint(stepmove), totalsteps);
			}
			if (Gone(mo)) return oldfloorz;
			if (mo->Vel.X == 0 && mo->Vel.Y == 0)
			{
				break;
			}
			if (!wallRunner)
			{
				move = TVector2<double>(mo->Vel.X, mo->Vel.Y);
				stepmove = move / steps;
				move = SlopeAdjusted(mo, move);
			}
			start = TVector2<double>(mo->pos.X, mo->pos.Y) - move * step / steps;
			continue;
		}
		if (mo->flags & MF_MISSILE)
		{
			MissileBlocked(mo, tm);
			if (Gone(mo)) return oldfloorz;
			break;
		}
		mo->Vel.X = mo->Vel.Y = 0;
		break;
	}
	if (Gone(mo)) return oldfloorz;
	SlowDown(mo);
	return oldfloorz;
}

} // namespace
