// Seeker missiles: which targets they may follow, and the turn toward them.

#include <algorithm>
#include <cmath>

#include "level/level_locals.h"
#include "utility/dmath.h"
#include "utility/render_style.h"
#include "world/actor.h"
#include "world/actor_flag_bits.h"
#include "world/player.h"
#include "simulation/actors/actor_movement.h"
#include "simulation/actors/missile_impact.h"

namespace
{

// The other actor's position seen from the actor's portal group.
TVector3<double> PositionSeenFrom(const AActor* self, const AActor* other)
{
	const int selfGroup = self->Sector != nullptr ? self->Sector->PortalGroup : 0;
	const int otherGroup = other->Sector != nullptr ? other->Sector->PortalGroup : 0;
	const DVector2 shift = self->Level != nullptr ? self->Level->Displacement(otherGroup, selfGroup) : DVector2(0, 0);
	return TVector3<double>(other->pos.X + shift.X, other->pos.Y + shift.Y, other->pos.Z);
}

double Distance2DAcross(const AActor* self, const AActor* other)
{
	const TVector3<double> spot = PositionSeenFrom(self, other);
	const double dx = spot.X - self->pos.X;
	const double dy = spot.Y - self->pos.Y;
	return dm_sqrt(dx * dx + dy * dy);
}

bool IsHugger(const AActor* actor)
{
	return (actor->flags3 & (MF3_FLOORHUGGER | MF3_CEILINGHUGGER)) != 0;
}

} // namespace

bool AActor::CanSeek(AActor* target) const
{
	if (target->flags5 & MF5_CANTSEEK)
	{
		return false;
	}
	if (!(flags2 & MF2_DONTSEEKINVISIBLE))
	{
		return true;
	}
	if ((target->flags & MF_SHADOW) || (target->renderflags & RF_INVISIBLE) || (target->flags8 & MF8_MINVISIBLE))
	{
		return false;
	}
	return target->RenderStyle.IsVisible(target->Alpha);
}

void AActor::VelFromAngle(double speed)
{
	Vel.X = speed * Angles.Yaw.Cos();
	Vel.Y = speed * Angles.Yaw.Sin();
}

double AActor::DistanceBySpeed(AActor* other, double speed) const
{
	return std::max(1., Distance2DAcross(this, other) / speed);
}

bool P_SeekerMissile(AActor* missile, double thresh, double turnMax, bool precise, bool usecurspeed)
{
	const double speed = usecurspeed ? dm_sqrt(missile->Vel.X * missile->Vel.X + missile->Vel.Y * missile->Vel.Y +
										   missile->Vel.Z * missile->Vel.Z)
									 : missile->Speed;
	AActor* target = missile->tracer.Get();
	if (target != nullptr && (target->Flags & FlagDestroyed))
	{
		missile->tracer = nullptr;
		target = nullptr;
	}
	if (target == nullptr || !missile->CanSeek(target))
	{
		return false;
	}
	if (!(target->flags & MF_SHOOTABLE))
	{
		missile->tracer = nullptr;
		return false;
	}
	if (speed == 0)
	{
		return true;
	}

	const TVector3<double> spot = PositionSeenFrom(missile, target);
	const DAngle toward = DAngle::fromRad(dm_atan2(spot.Y - missile->pos.Y, spot.X - missile->pos.X));
	const double delta = (toward - missile->Angles.Yaw).Normalized180().Degrees();
	double turn = std::fabs(delta);
	if (turn > thresh)
	{
		turn = std::min(turn / 2, turnMax);
	}
	missile->Angles.Yaw += DAngle::fromDeg(delta > 0 ? turn : -turn);

	if (precise)
	{
		DAngle pitch = DAngle::fromDeg(0.);
		if (!IsHugger(missile))
		{
			double aimz = spot.Z + target->Height / 2;
			if (target->player != nullptr && target->player->mo != nullptr)
			{
				aimz = spot.Z + ActorScriptDouble(target->player->mo, NAME_ViewHeight, target->Height / 2);
			}
			const double dist = std::max(1., Distance2DAcross(missile, target));
			pitch = DAngle::fromRad(-dm_atan2(aimz - (missile->pos.Z + missile->Height / 2), dist));
		}
		const double horizontal = speed * pitch.Cos();
		missile->Vel = TVector3<double>(horizontal * missile->Angles.Yaw.Cos(), horizontal * missile->Angles.Yaw.Sin(),
			-speed * pitch.Sin());
		return true;
	}
	missile->VelFromAngle(speed);
	if (!IsHugger(missile))
	{
		const bool above = missile->pos.Z > spot.Z + target->Height;
		const bool below = missile->pos.Z + missile->Height < spot.Z;
		if (above || below)
		{
			const double centre = spot.Z + target->Height / 2 - (missile->pos.Z + missile->Height / 2);
			missile->Vel.Z = centre / missile->DistanceBySpeed(target, speed);
		}
	}
	return true;
}
