#include "simulation/movement/bounce.h"

#include <cmath>

#include "level/level_locals.h"
#include "world/actor.h"
#include "world/state_labels.h"
#include "world/label_lists.h"
#include "simulation/movement/blockmap_iterators.h"
#include "simulation/movement/line_sides.h"
#include "simulation/movement/movement_math.h"
#include "simulation/movement/path_traverse.h"
#include "simulation/movement/position_check.h"
#include "simulation/movement/slide_move.h"
#include "simulation/movement/world_links.h"
#include "simulation/movement/sector_heights.h"
#include "textures/palette.h"
#include "utility/printf.h"
#include "utility/random.h"
#include "simulation/movement/contact_calls.h"

static FRandom pr_bounce("Bounce");

namespace
{

// Horizon lines draw the floor and ceiling out to the horizon; a bouncer
// that reaches one has flown out of the world.
constexpr int SpecialLineHorizon = 9;
// The bits of a bouncer's bounce type that a bounce running out of speed
// clears.
constexpr uint32_t BounceTypeBits = 0x106F;
// A ceiling or floor bounce slower than this stops bouncing when the
// bouncer turns itself off.
constexpr double BounceAutoOffSpeed = 3;

double DirectionOf(double x, double y)
{
	return PortalLineAngle(x, y);
}

// The bouncer's position in the coordinates of the line's portal group.
DVector2 BouncerPosIn(const AActor* actor, const line_t* line)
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

// other's position seen from actor's portal group.
TVector3<double> PositionSeenFrom(const AActor* actor, const AActor* other)
{
	TVector3<double> p = other->pos;
	if (actor->Sector != nullptr && other->Sector != nullptr && actor->Sector->PortalGroup != other->Sector->PortalGroup)
	{
		const DVector2 shift = actor->Level->Displacement(other->Sector->PortalGroup, actor->Sector->PortalGroup);
		p.X += shift.X;
		p.Y += shift.Y;
	}
	return p;
}

// The direction from 'from' to 'to', across portals.
DAngle DirectionBetween(const AActor* from, const AActor* to)
{
	const TVector3<double> p = PositionSeenFrom(from, to);
	return DAngle::fromDeg(DirectionOf(p.X - from->pos.X, p.Y - from->pos.Y));
}

// The share of its horizontal speed a bouncer keeps off a wall or an actor.
double WallBounceFactor(const AActor* mo)
{
	if (mo->bounceflags & BOUNCE_MBF)
	{
		return (mo->flags & MF_NOGRAVITY) ? 1.0 : 0.5;
	}
	return mo->wallbouncefactor;
}

// The share of its vertical speed an MBF bouncer keeps off an actor's top.
double MbfVerticalFactor(const AActor* mo)
{
	if (!(mo->bounceflags & BOUNCE_MBF)) return mo->bouncefactor;
	if (mo->flags & MF_NOGRAVITY) return 1.0;
	if ((mo->flags & MF_FLOAT) && (mo->flags & MF_DROPOFF)) return 0.85;
	if (mo->flags & MF_FLOAT) return 0.7;
	return 0.45;
}

// A bouncer out of bounces: a missile explodes, anything else dies.
void EndBouncer(AActor* mo, line_t* line, AActor* hit)
{
	if (mo->flags & MF_MISSILE)
	{
		ContactCalls.ExplodeMissile(mo, line, hit, false, NAME_None);
	}
	else
	{
		mo->CallDie(nullptr, nullptr);
	}
}

void EnterBounceState(AActor* mo, const char* label)
{
	if (FState* state = FindStateByString(mo->GetClass(), label, true))
	{
		mo->SetState(state);
	}
}

// Whether line leads into a sky the bouncer flies into instead of
// bouncing.
bool FliesIntoSky(const AActor* mo, const line_t* line)
{
	if (!(mo->bounceflags & BOUNCE_DONTBOUNCEONSKY) || line->backsector == nullptr) return false;
	const sector_t* back = line->backsector;
	if (back->GetTexture(sector_t::ceiling) != skyflatnum) return false;
	const DVector2 pos = BouncerPosIn(mo, line);
	return back->ceilingplane.ZatPoint(pos.X, pos.Y) <= mo->pos.Z;
}

} // namespace

bool FSlide::BounceTraverse(const DVector2& start, const DVector2& end)
{
	FLineOpening open;
	FPathTraverse it(slider->Level, start.X, start.Y, end.X, end.Y, PT_ADDLINES);
	while (intercept_t* in = it.Next())
	{
		if (!in->isline)
		{
			Printf("PTR_BounceTraverse: not a line?\n");
			continue;
		}
		line_t* li = in->line;
		bool blocks = false;
		if (li->flags & MLF_BLOCKEVERYTHING)
		{
			blocks = true;
		}
		else if (!(li->flags & ML_TWOSIDED) || li->backsector == nullptr)
		{
			if (P_PointOnLineSide(BouncerPosIn(slider, li), li) != 0) continue;
			blocks = true;
		}
		else
		{
			const divline_t& trace = it.Trace();
			P_LineOpening(open, slider, li, { trace.x + trace.dx * in->fraction, trace.y + trace.dy * in->fraction });
			blocks = open.range < slider->Height || open.top < slider->pos.Z + slider->Height ||
				open.bottom > slider->pos.Z;
		}
		if (blocks)
		{
			RecordBlockingLine(in->fraction, li);
			return false;
		}
	}
	return true;
}

bool FSlide::BounceWall(AActor* mo)
{
	if (!(mo->bounceflags & (BOUNCE_BOUNCEONWALLS | BOUNCE_BOUNCEONFLOORS | BOUNCE_BOUNCEONCEILINGS)))
	{
		return false;
	}
	slider = mo;
	const double leadx = mo->Vel.X > 0 ? mo->pos.X + mo->radius : mo->pos.X - mo->radius;
	const double leady = mo->Vel.Y > 0 ? mo->pos.Y + mo->radius : mo->pos.Y - mo->radius;
	bestfrac = 1.01;
	bestline = mo->BlockingLine;
	if (BounceTraverse({ leadx, leady }, { leadx + mo->Vel.X, leady + mo->Vel.Y }) && mo->BlockingLine == nullptr)
	{
		// Nothing in the way sideways: the move hit a floor or ceiling.
		F3DFloor* rover = nullptr;
		if (mo->pos.Z - mo->floorz <= mo->ceilingz - mo->pos.Z)
		{
			NextLowestFloorAt(mo->Sector, mo->pos.X, mo->pos.Y, mo->pos.Z, 0, mo->MaxStepHeight, nullptr, &rover);
			secplane_t* plane = rover != nullptr ? rover->top.plane : &mo->floorsector->floorplane;
			return !mo->FloorBounceMissile(*plane, rover != nullptr);
		}
		NextHighestCeilingAt(mo->Sector, mo->pos.X, mo->pos.Y, mo->pos.Z, mo->pos.Z + mo->Height, 0, nullptr, &rover);
		secplane_t* plane = rover != nullptr ? rover->bottom.plane : &mo->ceilingsector->ceilingplane;
		return !mo->FloorBounceMissile(*plane, rover != nullptr);
	}
	if (!(mo->bounceflags & BOUNCE_BOUNCEONWALLS))
	{
		return false;
	}
	line_t* line = bestline;
	if (line == nullptr)
	{
		return false;
	}

	if (mo->flags & MF_MISSILE)
	{
		const int answer = mo->SpecialBounceHit(nullptr, line, nullptr, false);
		if (answer == 0 || answer == 1)
		{
			return answer == 1;
		}
	}
	if (line->special == SpecialLineHorizon || FliesIntoSky(mo, line))
	{
		// Silently: a bounce or death sound would come out of the sky.
		mo->BounceSound = FSoundID();
		mo->SeeSound = FSoundID();
		mo->Destroy();
		return true;
	}

	if (ContactCalls.ProjectileHitLinedef(mo, line) && mo->bouncecount >= 1)
	{
		mo->Vel = TVector3<double>(0, 0, 0);
		mo->Speed = 0;
		mo->bouncecount = 0;
		EndBouncer(mo, line, nullptr);
		return true;
	}
	if (mo->bouncecount >= 1 && --mo->bouncecount == 0)
	{
		EndBouncer(mo, line, nullptr);
		return true;
	}

	const DVector2 pos = BouncerPosIn(mo, line);
	double lineangle = DirectionOf(line->delta.X, line->delta.Y);
	if (P_PointOnLineSide(pos, line) == 1)
	{
		lineangle += 180;
	}
	const DAngle newangle = DAngle::fromDeg(2 * lineangle - DirectionOf(mo->Vel.X, mo->Vel.Y));
	if (!(mo->bounceflags & BOUNCE_KEEPBOUNCEANGLE))
	{
		mo->Angles.Yaw = newangle;
	}
	double speed = dm_sqrt(mo->Vel.X * mo->Vel.X + mo->Vel.Y * mo->Vel.Y) * WallBounceFactor(mo);
	if (speed < 1)
	{
		speed = 2;
	}
	if (BoxOnLineSide(FBoundingBox(pos.X, pos.Y, mo->radius), line) == -1)
	{
		const TVector2<double> out = newangle.ToVector(mo->radius);
		const DVector2 moved = mo->Level->GetPortalOffsetPosition(mo->pos.X, mo->pos.Y, out.X, out.Y);
		mo->SetOrigin(moved.X, moved.Y, mo->pos.Z, true);
	}
	const TVector2<double> vel = newangle.ToVector(speed);
	mo->Vel.X = vel.X;
	mo->Vel.Y = vel.Y;
	if (mo->bounceflags & BOUNCE_USEBOUNCESTATE)
	{
		EnterBounceState(mo, "Bounce.Wall");
	}
	return true;
}

bool P_BounceWall(AActor* mo)
{
	FSlide slide;
	return slide.BounceWall(mo);
}

bool P_BounceActor(AActor* mo, AActor* blocking, bool ontop)
{
	if (mo != nullptr && blocking != nullptr && (mo->flags & MF_MISSILE))
	{
		int answer = mo->SpecialMissileHit(blocking);
		if (answer == 0 || answer == 1) return answer == 1;
		answer = mo->SpecialBounceHit(blocking, nullptr, nullptr, false);
		if (answer == 0 || answer == 1) return answer == 1;
	}
	if (blocking != nullptr && (blocking->flags2 & MF2_REFLECTIVE) && (blocking->flags7 & MF7_THRUREFLECT))
	{
		return true;
	}
	if (mo == nullptr || blocking == nullptr)
	{
		return false;
	}

	const bool ripping = (mo->flags & MF_MISSILE) && CanRip(mo, blocking);
	if (!(mo->bounceflags & BOUNCE_BOUNCEONACTORS) &&
		(blocking->player != nullptr || (blocking->flags3 & MF3_ISMONSTER)) &&
		!((mo->flags & MF_MISSILE) && !ripping && (blocking->flags2 & MF2_REFLECTIVE)))
	{
		return false;
	}
	if ((mo->flags2 & MF2_RIPPER) && (mo->flags & MF_MISSILE) && (blocking->flags & MF_SHOOTABLE) && ripping &&
		!((mo->bounceflags & BOUNCE_BOUNCEONUNRIPPABLES) && (blocking->flags5 & MF5_DONTRIP)))
	{
		return true;
	}

	if ((mo->bounceflags & BOUNCE_DONTBOUNCEONSHOOTABLES) && (blocking->flags & MF_SHOOTABLE))
	{
		mo->bouncecount = 1;
	}
	if (mo->bouncecount > 0 && --mo->bouncecount == 0)
	{
		EndBouncer(mo, nullptr, blocking);
		return true;
	}
	if (mo->flags7 & MF7_HITTARGET) mo->target = blocking;
	if (mo->flags7 & MF7_HITMASTER) mo->master = blocking;
	if (mo->flags7 & MF7_HITTRACER) mo->tracer = blocking;

	if (!ontop)
	{
		const DAngle angle = DAngle::fromDeg(DirectionBetween(blocking, mo).Degrees() + ((pr_bounce() & 15) - 8));
		double speed = dm_sqrt(mo->Vel.X * mo->Vel.X + mo->Vel.Y * mo->Vel.Y) * WallBounceFactor(mo);
		if (speed < 1. / 65536)
		{
			speed = 0;
		}
		if (!(mo->bounceflags & BOUNCE_KEEPBOUNCEANGLE))
		{
			mo->Angles.Yaw = angle;
		}
		const TVector2<double> vel = angle.ToVector(speed);
		mo->Vel.X = vel.X;
		mo->Vel.Y = vel.Y;
		mo->PlayBounceSound(true, 1.0);
	}
	else
	{
		mo->Vel.Z = -mo->Vel.Z;
		const bool mbf = (mo->bounceflags & BOUNCE_MBFBOUNCER) != 0;
		if (!(mo->bounceflags & (BOUNCE_MBFBOUNCER | BOUNCE_BOUNCELIKEHERETIC)))
		{
			mo->Vel *= mo->bouncefactor;
		}
		else if (!mbf)
		{
			// A Heretic-style bouncer stops on the first top it lands on.
			mo->flags |= MF_INFLOAT;
			mo->SetState(FindState(mo->GetClass(), NAME_Death));
			mo->flags &= ~MF_INFLOAT;
			return false;
		}
		else
		{
			mo->Vel.Z *= MbfVerticalFactor(mo);
		}
		if (mo->bounceflags & BOUNCE_BOUNCEMODIFIESPITCH)
		{
			const double horizontal = dm_sqrt(mo->Vel.X * mo->Vel.X + mo->Vel.Y * mo->Vel.Y);
			mo->Angles.Pitch = DAngle::fromDeg(-DirectionOf(horizontal, mo->Vel.Z));
		}
		mo->PlayBounceSound(true, 1.0);
		if (!mbf)
		{
			const bool autoOff = (mo->bounceflags & BOUNCE_BOUNCEAUTOOFF) ||
				((mo->bounceflags & BOUNCE_BOUNCEAUTOOFFFLOORONLY) && mo->Vel.Z >= 0);
			if (autoOff && mo->Vel.Z < BounceAutoOffSpeed && !(mo->flags & MF_NOGRAVITY))
			{
				mo->bounceflags &= ~BounceTypeBits;
			}
		}
		else
		{
			double grav = 0;
			if (!(mo->flags & MF_NOGRAVITY))
			{
				grav = mo->Level->gravity * mo->Sector->gravity * mo->Gravity * 0.00125;
			}
			if (std::fabs(mo->Vel.Z) < grav * mo->Mass / 64)
			{
				mo->Vel.Z = 0;
			}
		}
	}

	if (mo->bounceflags & BOUNCE_USEBOUNCESTATE)
	{
		const bool creature = (blocking->flags & MF_SHOOTABLE) && !(blocking->flags & MF_NOBLOOD);
		EnterBounceState(mo, creature ? "Bounce.Actor.Creature" : "Bounce.Actor");
	}
	return true;
}

bool P_ReflectOffActor(AActor* mo, AActor* blocking)
{
	if (!(blocking->flags2 & MF2_REFLECTIVE))
	{
		return false;
	}
	if (!(blocking->flags7 & MF7_THRUREFLECT))
	{
		DAngle angle = DirectionBetween(blocking, mo);
		if (mo->AdjustReflectionAngle(blocking, angle))
		{
			return false;
		}
		AActor* tg = mo->target.Get();
		if (tg == nullptr) tg = blocking->target.Get();
		if (tg != nullptr && (blocking->flags7 & MF7_AIMREFLECT))
		{
			const TVector3<double> at = PositionSeenFrom(mo, tg);
			TVector3<double> velocity(at.X - mo->pos.X, at.Y - mo->pos.Y, tg->pos.Z - mo->pos.Z + tg->Height / 2);
			const double length = velocity.Length();
			if (length != 0)
			{
				velocity *= mo->Speed / length;
			}
			mo->Vel = velocity;
		}
		else if (blocking->flags7 & MF7_MIRRORREFLECT)
		{
			mo->Angles.Yaw += DAngle::fromDeg(180);
			mo->Vel *= -0.5;
		}
		else
		{
			mo->Angles.Yaw = angle;
			const TVector2<double> vel = angle.ToVector(mo->Speed / 2);
			mo->Vel.X = vel.X;
			mo->Vel.Y = vel.Y;
			mo->Vel.Z *= -0.5;
		}
	}
	if (mo->flags2 & MF2_SEEKERMISSILE)
	{
		mo->tracer = mo->target.Get();
	}
	mo->target = blocking;
	return true;
}
