// Line-of-fire, proximity, blocking and height checks, with their script
// entries.

#include "simulation/actors/natives/area_checks.h"

#include <cmath>

#include "level/level_locals.h"
#include "scripting/vm/natives.h"
#include "scripting/vm/symbols.h"
#include "utility/dmath.h"
#include "world/actor.h"
#include "world/actor_flag_bits.h"
#include "simulation/actors/ai/monster_support.h"
#include "simulation/actors/interactions.h"
#include "simulation/actors/thing_functions.h"
#include "world/player.h"
#include "simulation/actors/states/pointer_selectors.h"
#include "simulation/movement/line_trace.h"
#include "simulation/movement/position_check.h"
#include "simulation/movement/try_move.h"
#include "simulation/movement/world_links.h"
#include "simulation/movement/sector_heights.h"

namespace
{

// What CheckLOF's trace callback needs to know.
struct FLOFData
{
	AActor* Caller = nullptr;
	AActor* Target = nullptr;
	int Flags = 0;
	bool BadActor = false;
};

// The selector CheckLOF uses when given 0: the target, or for a player
// the actor under the crosshair.
constexpr int LOF_DEFAULT_SELECTOR = 19;
// Lines with this bit stop every trace.
constexpr uint32_t LOF_BLOCK_EVERYTHING = 0x8000;
constexpr int LOF_TRACE_FLAGS = 8;
constexpr double LOF_PLAYER_RANGE = 8192;
constexpr double LOF_MONSTER_RANGE = 2048;

// forward along the angle, side to its right.
TVector2<double> LOFOffset(DAngle angle, double forward, double side)
{
	return TVector2<double>(forward * angle.Cos() + side * angle.Sin(), forward * angle.Sin() - side * angle.Cos());
}

sector_t* SectorAt(FLevelLocals* level, double x, double y)
{
	if (level == nullptr)
	{
		return nullptr;
	}
	subsector_t* subsector = level->PointInSubsector(x, y);
	return subsector != nullptr ? subsector->sector : nullptr;
}

}

ETraceStatus CheckLOFTraceFunc(FTraceResults& trace, void* userdata)
{
	auto* data = static_cast<FLOFData*>(userdata);
	AActor* actor = trace.HitActor;
	if (trace.HitType != TRACE_HitActor || actor == nullptr)
	{
		return TRACE_Stop;
	}
	const int flags = data->Flags;
	if (actor == data->Target)
	{
		if (flags & CLOFF_SKIPTARGET)
		{
			return (flags & CLOFF_BEYONDTARGET) ? TRACE_Skip : TRACE_Abort;
		}
		return TRACE_Stop;
	}
	if ((flags & CLOFF_MUSTBESHOOTABLE) && (!(actor->flags & MF_SHOOTABLE) || (actor->flags2 & MF2_NONSHOOTABLE)))
	{
		return TRACE_Skip;
	}
	if ((flags & CLOFF_MUSTBESOLID) && !(actor->flags & MF_SOLID))
	{
		return TRACE_Skip;
	}
	if (flags & CLOFF_MUSTBEGHOST)
	{
		if (!(actor->flags3 & MF3_GHOST))
		{
			return TRACE_Skip;
		}
	}
	else if ((flags & CLOFF_IGNOREGHOST) && (actor->flags3 & MF3_GHOST))
	{
		return TRACE_Skip;
	}

	const bool hostile = IsHostile(data->Caller, actor);
	const bool friendly = IsFriend(data->Caller, actor);
	const bool monster = (actor->flags3 & MF3_ISMONSTER) != 0;
	if (((flags & CLOFF_JUMPENEMY) && hostile) || ((flags & CLOFF_JUMPFRIEND) && friendly) ||
		((flags & CLOFF_JUMPOBJECT) && !monster) || ((flags & CLOFF_JUMPNONHOSTILE) && monster && !hostile))
	{
		return TRACE_Stop;
	}
	if (((flags & CLOFF_SKIPENEMY) && hostile) || ((flags & CLOFF_SKIPFRIEND) && friendly) ||
		((flags & CLOFF_SKIPOBJECT) && !monster) || ((flags & CLOFF_SKIPNONHOSTILE) && monster && !hostile))
	{
		return TRACE_Skip;
	}
	data->BadActor = true;
	return TRACE_Abort;
}

bool CheckLOF(AActor* self, const FLineOfFire& fire)
{
	const int flags = fire.flags;
	AActor* target = COPY_AAPTR(self, fire.selector != 0 ? fire.selector : LOF_DEFAULT_SELECTOR);
	double offsetHeight = fire.offsetheight;
	double offsetWidth = fire.offsetwidth;
	double offsetForward = fire.offsetforward;
	if (flags & CLOFF_MUL_HEIGHT)
	{
		offsetHeight *= self->player != nullptr && self->player->mo != nullptr
			? self->player->mo->Height * self->player->crouchfactor
			: self->Height;
	}
	if (flags & CLOFF_MUL_WIDTH)
	{
		offsetForward *= self->radius;
		offsetWidth *= self->radius;
	}

	TVector3<double> start(self->pos.X, self->pos.Y, self->pos.Z + offsetHeight - self->Floorclip);
	if (!(flags & CLOFF_FROMBASE))
	{
		start.Z += self->Height / 2 + P_AttackZOffset(self);
	}

	DAngle angle;
	DAngle pitch;
	if (target == nullptr)
	{
		if (!(flags & CLOFF_ALLOWNULL))
		{
			return false;
		}
		angle = self->Angles.Yaw + DAngle::fromDeg(fire.angle);
		pitch = self->Angles.Pitch + DAngle::fromDeg(fire.pitch);
		const TVector2<double> moved = start.XY() + LOFOffset(angle, offsetForward, offsetWidth);
		start.X = moved.X;
		start.Y = moved.Y;
	}
	else
	{
		if (!(flags & CLOFF_CHECKPARTIAL) && fire.range > 0 && (target->pos - self->pos).Length() > fire.range)
		{
			return false;
		}
		angle = (flags & CLOFF_NOAIM_HORZ) ? self->Angles.Yaw : AngleTo(self, target);
		const TVector2<double> moved = start.XY() + LOFOffset(angle, offsetForward, offsetWidth);
		start.X = moved.X;
		start.Y = moved.Y;
		angle += DAngle::fromDeg(fire.angle);
		if (flags & CLOFF_NOAIM_VERT)
		{
			pitch = self->Angles.Pitch;
		}
		else
		{
			double rise = target->pos.Z + target->Height / 2 - start.Z;
			if (flags & CLOFF_AIM_VERT_NOOFFSET)
			{
				rise += offsetHeight;
			}
			pitch = -DAngle::fromRad(dm_atan2(rise, Distance2D(self, target)));
		}
		pitch += DAngle::fromDeg(fire.pitch);
	}

	const TVector3<double> direction(pitch.Cos() * angle.Cos(), pitch.Cos() * angle.Sin(), -pitch.Sin());
	double range = fire.range;
	if (range == 0)
	{
		range = self->player != nullptr ? LOF_PLAYER_RANGE : LOF_MONSTER_RANGE;
	}

	FLOFData data;
	data.Caller = self;
	data.Target = target;
	data.Flags = flags;
	FTraceResults trace;
	Trace(start, SectorAt(self->Level, start.X, start.Y), direction, range, 0xFFFFFFFFu, LOF_BLOCK_EVERYTHING, self,
		trace, LOF_TRACE_FLAGS, CheckLOFTraceFunc, &data);

	bool success = trace.HitType == TRACE_HitActor ||
		((flags & CLOFF_JUMP_ON_MISS) && !data.BadActor && trace.HitType != TRACE_HitNone);
	if (success && fire.minrange > 0 && trace.Distance < fire.minrange)
	{
		success = false;
	}
	if (success && trace.HitType == TRACE_HitActor && trace.HitActor != nullptr && !data.BadActor)
	{
		if (flags & CLOFF_SETTARGET)
		{
			self->target = trace.HitActor;
		}
		if (flags & CLOFF_SETMASTER)
		{
			self->master = trace.HitActor;
		}
		if (flags & CLOFF_SETTRACER)
		{
			self->tracer = trace.HitActor;
		}
	}
	return success;
}

bool CheckProximity(AActor* self, PClass* classname, double distance, int count, int flags, int selector)
{
	return P_Thing_CheckProximity(self->Level, self, classname, distance, count, flags, selector, false) != 0;
}

int CountProximity(AActor* self, PClass* classname, double distance, int flags, int selector)
{
	if (COPY_AAPTR(self, selector) == nullptr)
	{
		return 0;
	}
	return P_Thing_CheckProximity(self->Level, self, classname, distance, 0, flags, selector, true);
}

bool CheckBlock(AActor* self, int flags, int selector, double xofs, double yofs, double zofs, double angle)
{
	AActor* mobj = COPY_AAPTR(self, selector);
	if (mobj == nullptr)
	{
		return false;
	}
	DAngle facing = DAngle::fromDeg(angle);
	if (!(flags & CBF_ABSOLUTEANGLE))
	{
		facing += self->Angles.Yaw;
	}
	TVector3<double> spot(xofs, yofs, zofs);
	if (!(flags & CBF_ABSOLUTEPOS))
	{
		spot = TVector3<double>(mobj->pos.XY() + LOFOffset(facing, xofs, yofs), mobj->pos.Z + zofs);
	}

	bool fits = false;
	if (flags & CBF_DROPOFF)
	{
		int moveFlags = (flags & CBF_NOACTORS) ? 3 : 1;
		if (flags & CBF_NOLINES)
		{
			moveFlags |= 4;
		}
		const double savedZ = mobj->pos.Z;
		mobj->pos.Z = spot.Z;
		fits = P_CheckMove(mobj, DVector2(spot.X, spot.Y), moveFlags);
		mobj->pos.Z = savedZ;
	}
	else
	{
		const TVector3<double> saved = mobj->pos;
		mobj->SetOrigin(spot.X, spot.Y, spot.Z, true);
		fits = P_TestMobjLocation(mobj);
		mobj->SetOrigin(saved.X, saved.Y, saved.Z, true);
	}
	if (fits)
	{
		return false;
	}

	AActor* blocker = mobj->BlockingMobj.Get();
	if (blocker != nullptr)
	{
		AActor* setter = (flags & CBF_SETONPTR) ? mobj : self;
		if (flags & CBF_SETTARGET)
		{
			setter->target = blocker;
		}
		if (flags & CBF_SETMASTER)
		{
			setter->master = blocker;
		}
		if (flags & CBF_SETTRACER)
		{
			setter->tracer = blocker;
		}
	}
	return (!(flags & CBF_NOACTORS) && blocker != nullptr) || (!(flags & CBF_NOLINES) && mobj->BlockingLine != nullptr);
}

double GetZAt(AActor* self, double px, double py, double angle, int flags, int selector)
{
	AActor* mobj = COPY_AAPTR(self, selector);
	if (mobj == nullptr)
	{
		return 0;
	}
	TVector2<double> point(px, py);
	if (!(flags & GZF_ABSOLUTEPOS))
	{
		DAngle facing = DAngle::fromDeg(angle);
		if (!(flags & GZF_ABSOLUTEANG))
		{
			facing += mobj->Angles.Yaw;
		}
		point = mobj->pos.XY() + LOFOffset(facing, px, py);
	}
	sector_t* sector = SectorAt(mobj->Level, point.X, point.Y);
	if (sector == nullptr)
	{
		return 0;
	}
	const int passOn = flags & (GZF_3DRESTRICT | GZF_NOPORTALS);
	const bool planeOnly = (flags & (GZF_NOPORTALS | GZF_NO3DFLOOR)) == (GZF_NOPORTALS | GZF_NO3DFLOOR);
	if (flags & GZF_CEILING)
	{
		if (planeOnly)
		{
			return PlaneZAt(sector->ceilingplane, point.X, point.Y);
		}
		if (flags & GZF_NO3DFLOOR)
		{
			return HighestCeilingAt(sector, point.X, point.Y, nullptr);
		}
		return NextHighestCeilingAt(sector, point.X, point.Y, mobj->pos.Z, mobj->pos.Z + mobj->Height, passOn,
			nullptr, nullptr);
	}
	if (planeOnly)
	{
		return PlaneZAt(sector->floorplane, point.X, point.Y);
	}
	if (flags & GZF_NO3DFLOOR)
	{
		return LowestFloorAt(sector, point.X, point.Y, nullptr);
	}
	return NextLowestFloorAt(sector, point.X, point.Y, mobj->pos.Z, passOn, mobj->MaxStepHeight, nullptr, nullptr);
}

namespace
{

int AreaInt(VMValue* param, int paramCount, int index, int fallback)
{
	return index < paramCount ? param[index].i : fallback;
}

double AreaFloat(VMValue* param, int paramCount, int index, double fallback)
{
	return index < paramCount ? param[index].f : fallback;
}

PClass* AreaClass(VMValue* param, int paramCount, int index)
{
	return index < paramCount ? static_cast<PClass*>(param[index].a) : nullptr;
}

}

VELMOR_NATIVE(AActor, CheckLOF)
{
	VELMOR_NATIVE_SELF(AActor);
	FLineOfFire fire;
	fire.flags = AreaInt(param, paramCount, 1, 0);
	fire.range = AreaFloat(param, paramCount, 2, 0);
	fire.minrange = AreaFloat(param, paramCount, 3, 0);
	fire.angle = AreaFloat(param, paramCount, 4, 0);
	fire.pitch = AreaFloat(param, paramCount, 5, 0);
	fire.offsetheight = AreaFloat(param, paramCount, 6, 0);
	fire.offsetwidth = AreaFloat(param, paramCount, 7, 0);
	fire.selector = AreaInt(param, paramCount, 8, 0);
	fire.offsetforward = AreaFloat(param, paramCount, 9, 0);
	return NativeReturnInt(ret, returnCount, CheckLOF(self, fire));
}

VELMOR_NATIVE(AActor, CheckProximity)
{
	VELMOR_NATIVE_SELF(AActor);
	return NativeReturnInt(ret, returnCount,
		CheckProximity(self, AreaClass(param, paramCount, 1), AreaFloat(param, paramCount, 2, 0),
			AreaInt(param, paramCount, 3, 1), AreaInt(param, paramCount, 4, 0),
			AreaInt(param, paramCount, 5, AAPTR_DEFAULT)));
}

VELMOR_NATIVE(AActor, CountProximity)
{
	VELMOR_NATIVE_SELF(AActor);
	return NativeReturnInt(ret, returnCount,
		CountProximity(self, AreaClass(param, paramCount, 1), AreaFloat(param, paramCount, 2, 0),
			AreaInt(param, paramCount, 3, 0), AreaInt(param, paramCount, 4, AAPTR_DEFAULT)));
}

VELMOR_NATIVE(AActor, CheckBlock)
{
	VELMOR_NATIVE_SELF(AActor);
	return NativeReturnInt(ret, returnCount,
		CheckBlock(self, AreaInt(param, paramCount, 1, 0), AreaInt(param, paramCount, 2, AAPTR_DEFAULT),
			AreaFloat(param, paramCount, 3, 0), AreaFloat(param, paramCount, 4, 0), AreaFloat(param, paramCount, 5, 0),
			AreaFloat(param, paramCount, 6, 0)));
}

VELMOR_NATIVE(AActor, GetZAt)
{
	VELMOR_NATIVE_SELF(AActor);
	return NativeReturnFloat(ret, returnCount,
		GetZAt(self, AreaFloat(param, paramCount, 1, 0), AreaFloat(param, paramCount, 2, 0),
			AreaFloat(param, paramCount, 3, 0), AreaInt(param, paramCount, 4, 0),
			AreaInt(param, paramCount, 5, AAPTR_DEFAULT)));
}
