// Whether players see or are near an actor, and whether targets are in
// view, with their script natives.

#include "simulation/actors/natives/sight_checks.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "scripting/vm/natives.h"
#include "world/actor.h"
#include "world/actor_flag_bits.h"
#include "simulation/actors/ai/monster_move.h"
#include "simulation/actors/ai/monster_support.h"
#include "world/player.h"
#include "simulation/actors/aiming.h"
#include "simulation/movement/line_trace.h"
#include "simulation/movement/sight.h"

namespace
{

// The sight check flag that ignores other actors in the way.
constexpr int SIGHT_IGNORE_ACTORS = 1;
// The aim distance and the aim flag of a player's look for a target.
constexpr double PLAYER_LOOK_RANGE = 2048;
constexpr int AIM_ACTORS_ONLY = 0x20;

// Each in-game player's pawn, then its camera when that is no pawn; stops
// at the first looker for which visit returns true.
template<class Visit>
bool AnyPlayerLooker(Visit&& visit)
{
	for (int i = 0; i < MAXPLAYERS; i++)
	{
		if (!playeringame[i])
		{
			continue;
		}
		player_t& player = players[i];
		if (player.mo != nullptr && visit(player.mo))
		{
			return true;
		}
		AActor* camera = player.camera;
		if (camera != nullptr && camera->player == nullptr && visit(camera))
		{
			return true;
		}
	}
	return false;
}

bool WithinRange(const AActor* looker, const AActor* self, double range, bool twoDimensional)
{
	const double dx = self->pos.X - looker->pos.X;
	const double dy = self->pos.Y - looker->pos.Y;
	double dz = 0;
	if (!twoDimensional)
	{
		const double eye = looker->pos.Z + looker->Height / 2;
		if (eye < self->pos.Z)
		{
			dz = self->pos.Z - eye;
		}
		else if (eye > self->pos.Z + self->Height)
		{
			dz = eye - (self->pos.Z + self->Height);
		}
	}
	return range * range >= dx * dx + dy * dy + dz * dz;
}

double Distance3D(const AActor* a, const AActor* b)
{
	return (b->pos - a->pos).Length();
}

// The unsigned difference between the facing actor's angle and its
// direction toward other, in degrees from 0 to 180.
double AngleOff(const AActor* facing, const AActor* other)
{
	return std::fabs((AngleTo(facing, other) - facing->Angles.Yaw).Normalized180().Degrees());
}

}

bool CheckIfSeen(AActor* self)
{
	return !AnyPlayerLooker([&](AActor* looker) { return P_CheckSight(looker, self, SIGHT_IGNORE_ACTORS); });
}

bool CheckSightOrRange(AActor* self, double range, bool twoDimensional)
{
	return !AnyPlayerLooker([&](AActor* looker) {
		return WithinRange(looker, self, range, twoDimensional) ||
			P_CheckSight(looker, self, SIGHT_IGNORE_ACTORS);
	});
}

bool CheckRange(AActor* self, double range, bool twoDimensional)
{
	return !AnyPlayerLooker([&](AActor* looker) { return WithinRange(looker, self, range, twoDimensional); });
}

bool CheckIfTargetInLOS(AActor* self, double fov, int flags, double maxDistance, double closeDistance)
{
	AActor* actor = nullptr;
	bool doSight = !(flags & JLOSF_NOSIGHT);
	if (self->player != nullptr)
	{
		const double verticalRange = (flags & JLOSF_NOAUTOAIM) ? 0.5 : 0;
		FTranslatedLineTarget found;
		P_AimLineAttack(self, self->Angles.Yaw, PLAYER_LOOK_RANGE, &found, DAngle::fromDeg(verticalRange),
			AIM_ACTORS_ONLY);
		actor = found.linetarget;
		if (actor == nullptr)
		{
			return false;
		}
		// Players choose the checks with the two role bits together.
		switch (flags & (JLOSF_TARGETLOS | JLOSF_FLIPFOV))
		{
		case 0:
			doSight = false;
			fov = 0;
			break;
		case JLOSF_TARGETLOS:
			doSight = true;
			break;
		case JLOSF_FLIPFOV:
			doSight = false;
			break;
		default:
			fov = 0;
			break;
		}
	}
	else
	{
		if (flags & JLOSF_CHECKMASTER)
		{
			actor = self->master.Get();
		}
		else if (((flags & JLOSF_PROJECTILE) && (self->flags & MF_MISSILE)) || (flags & JLOSF_CHECKTRACER))
		{
			if ((flags & JLOSF_CHECKTRACER) || (self->flags2 & MF2_SEEKERMISSILE))
			{
				actor = self->tracer.Get();
			}
			else
			{
				return false;
			}
		}
		else
		{
			actor = self->target.Get();
		}
		if (actor == nullptr || ((flags & JLOSF_DEADNOJUMP) && actor->health <= 0))
		{
			return false;
		}
	}

	if ((flags & JLOSF_COMBATANTONLY) && actor->player == nullptr && !(actor->flags3 & MF3_ISMONSTER))
	{
		return false;
	}
	if ((flags & JLOSF_ALLYNOJUMP) && IsFriend(self, actor))
	{
		return false;
	}

	const double distance = Distance3D(self, actor);
	if (maxDistance != 0 && distance > maxDistance)
	{
		return false;
	}
	if (closeDistance != 0 && distance < closeDistance)
	{
		if (flags & JLOSF_CLOSENOJUMP)
		{
			return false;
		}
		if (flags & JLOSF_CLOSENOFOV)
		{
			fov = 0;
		}
		if (flags & JLOSF_CLOSENOSIGHT)
		{
			doSight = false;
		}
	}

	AActor* viewer = self;
	AActor* viewed = actor;
	if (flags & JLOSF_TARGETLOS)
	{
		std::swap(viewer, viewed);
	}
	if (doSight && !P_CheckSight(viewer, viewed, SIGHT_IGNORE_ACTORS))
	{
		return false;
	}

	if (fov > 0)
	{
		fov = std::min(fov, 360.0);
		AActor* facing = self;
		AActor* other = actor;
		if (flags & JLOSF_FLIPFOV)
		{
			std::swap(facing, other);
		}
		if (AngleOff(facing, other) > fov / 2)
		{
			return false;
		}
	}
	return true;
}

bool CheckIfInTargetLOS(AActor* self, double fov, int flags, double maxDistance, double closeDistance)
{
	AActor* target = nullptr;
	if (flags & JLOSF_CHECKMASTER)
	{
		target = self->master.Get();
	}
	else if ((self->flags & MF_MISSILE) && (flags & JLOSF_PROJECTILE))
	{
		if (self->flags2 & MF2_SEEKERMISSILE)
		{
			target = self->tracer.Get();
		}
	}
	else
	{
		target = self->target.Get();
	}
	if (target == nullptr || ((flags & JLOSF_DEADNOJUMP) && target->health <= 0))
	{
		return false;
	}

	bool doSight = !(flags & JLOSF_NOSIGHT);
	const double distance = Distance3D(self, target);
	if (maxDistance != 0 && distance > maxDistance)
	{
		return false;
	}
	if (closeDistance != 0 && distance < closeDistance)
	{
		if (flags & JLOSF_CLOSENOJUMP)
		{
			return false;
		}
		if (flags & JLOSF_CLOSENOFOV)
		{
			fov = 0;
		}
		if (flags & (JLOSF_NOSIGHT | JLOSF_CLOSENOSIGHT))
		{
			doSight = false;
		}
	}
	if (fov > 0 && fov < 360 && AngleOff(target, self) > fov / 2)
	{
		return false;
	}
	return !doSight || P_CheckSight(target, self, SIGHT_IGNORE_ACTORS);
}

namespace
{

double SightFloat(VMValue* param, int paramCount, int index, double fallback)
{
	return index < paramCount ? param[index].f : fallback;
}

int SightInt(VMValue* param, int paramCount, int index, int fallback)
{
	return index < paramCount ? param[index].i : fallback;
}

}

VELMOR_NATIVE(AActor, CheckIfSeen)
{
	VELMOR_NATIVE_SELF(AActor);
	return NativeReturnInt(ret, returnCount, CheckIfSeen(self));
}

VELMOR_NATIVE(AActor, CheckSightOrRange)
{
	VELMOR_NATIVE_SELF(AActor);
	return NativeReturnInt(ret, returnCount,
		CheckSightOrRange(self, SightFloat(param, paramCount, 1, 0), SightInt(param, paramCount, 2, 0) != 0));
}

VELMOR_NATIVE(AActor, CheckRange)
{
	VELMOR_NATIVE_SELF(AActor);
	return NativeReturnInt(ret, returnCount,
		CheckRange(self, SightFloat(param, paramCount, 1, 0), SightInt(param, paramCount, 2, 0) != 0));
}

VELMOR_NATIVE(AActor, CheckIfTargetInLOS)
{
	VELMOR_NATIVE_SELF(AActor);
	return NativeReturnInt(ret, returnCount,
		CheckIfTargetInLOS(self, SightFloat(param, paramCount, 1, 0), SightInt(param, paramCount, 2, 0),
			SightFloat(param, paramCount, 3, 0), SightFloat(param, paramCount, 4, 0)));
}

VELMOR_NATIVE(AActor, CheckIfInTargetLOS)
{
	VELMOR_NATIVE_SELF(AActor);
	return NativeReturnInt(ret, returnCount,
		CheckIfInTargetLOS(self, SightFloat(param, paramCount, 1, 0), SightInt(param, paramCount, 2, 0),
			SightFloat(param, paramCount, 3, 0), SightFloat(param, paramCount, 4, 0)));
}
