// The end of a missile's flight (its explosion, with the impact decal on the
// wall), bounces off floors and ceilings, and the splash of a landing.

#include "simulation/actors/missile_impact.h"

#include <algorithm>
#include <cmath>

#include "common/audio/sound/sound_engine.h"
#include "console/cvars.h"
#include "level/level_locals.h"
#include "level/setup/line_action_numbers.h"
#include "scripting/vm/value.h"
#include "textures/palette.h"
#include "utility/dmath.h"
#include "utility/random.h"
#include "utility/render_style.h"
#include "world/actor.h"
#include "world/actor_flag_bits.h"
#include "world/deh_info.h"
#include "world/label_lists.h"
#include "world/state_labels.h"
#include "simulation/actors/actor_helpers.h"
#include "world/actor_hooks.h"
#include "simulation/actors/actor_movement.h"
#include "simulation/actors/interactions.h"
#include "simulation/movement/decal_library.h"
#include "simulation/movement/decals.h"
#include "simulation/movement/extra_floors.h"
#include "simulation/movement/touching_lists.h"
#include "simulation/actors/missile_geometry.h"

CVAR(Bool, cl_missiledecals, true, Archived)
CVAR(Bool, addrocketexplosion, false, Archived)

static FRandom pr_explodemissile("ExplodeMissile");

namespace
{

constexpr int CHAN_IMPACT_VOICE = 2;
// The bounce bits that switch automatic bouncing off.
constexpr uint32_t BOUNCE_AutoOffBits = 0x106F;
// Heights and angles of one map unit in 16.16 fixed point.
constexpr double FixedUnit = 1. / 65536;

bool Ended(const AActor* actor)
{
	return actor == nullptr || (actor->Flags & FlagDestroyed) != 0;
}

FState* StateOf(AActor* actor, FName first, FName second = NAME_None)
{
	if (second == NAME_None)
	{
		return FindState(actor->GetClass(), first);
	}
	const FName names[] = { first, second };
	return FindState(actor->GetClass(), 2, names, false);
}

// The impact decal on the side of line the missile is on (the other one
// when that has no sidedef), on a solid slab there when one spans the
// missile's height.
void LeaveImpactDecal(AActor* missile, line_t* line)
{
	if (line->frontsector == nullptr)
	{
		return;
	}
	const DVector2 shift = missile->Level->Displacement(
		missile->Sector != nullptr ? missile->Sector->PortalGroup : 0, line->frontsector->PortalGroup);
	const double x1 = line->v1->fX();
	const double y1 = line->v1->fY();
	const double dx = line->delta.X;
	const double dy = line->delta.Y;
	const double px = missile->pos.X + shift.X;
	const double py = missile->pos.Y + shift.Y;
	int side = (py - y1) * dx + (x1 - px) * dy > FixedUnit ? 1 : 0;
	if (line->sidedef[side] == nullptr)
	{
		side ^= 1;
	}
	side_t* wall = line->sidedef[side];
	const FDecalBase* generator = missile->DecalGeneratorDef;
	const double lengthSquared = dx * dx + dy * dy;
	if (wall == nullptr || generator == nullptr || lengthSquared <= 0)
	{
		return;
	}
	const double along = std::clamp((missile->pos.X - x1) * dx + (missile->pos.Y - y1) * dy, 0., lengthSquared);
	const double frac = along / lengthSquared;
	const TVector3<double> spot(x1 + dx * frac, y1 + dy * frac, missile->pos.Z);

	F3DFloor* slab = nullptr;
	if (line->sidedef[side ^ 1] != nullptr)
	{
		sector_t* other = side == 0 ? line->backsector : line->frontsector;
		if (other != nullptr && other->e != nullptr)
		{
			constexpr uint32_t wanted = FF_EXISTS | FF_SOLID | FF_RENDERSIDES;
			for (F3DFloor* rover : other->e->extraFloors)
			{
				if ((rover->flags & wanted) != wanted)
				{
					continue;
				}
				if (rover->top.plane->ZatPoint(spot.X, spot.Y) >= spot.Z &&
					rover->bottom.plane->ZatPoint(spot.X, spot.Y) <= spot.Z)
				{
					slab = rover;
					break;
				}
			}
		}
	}
	DImpactDecal::StaticCreate(missile->Level, generator->GetDecal(), spot, wall, slab);
}

// A MISSILE explodes, anything else dies.
void EndBouncer(AActor* actor)
{
	if (actor->flags & MF_MISSILE)
	{
		P_ExplodeMissile(actor, nullptr, nullptr);
	}
	else
	{
		actor->CallDie(nullptr, nullptr);
	}
}

double BounceGravity(const AActor* actor)
{
	if (actor->flags & MF_NOGRAVITY)
	{
		return 0;
	}
	const double sectorGravity = actor->Sector != nullptr ? actor->Sector->gravity : 1.0;
	return actor->Level->gravity * sectorGravity * actor->Gravity * 0.00125;
}

double MbfVerticalFactor(const AActor* actor)
{
	if (!(actor->bounceflags & BOUNCE_MBF))
	{
		return actor->bouncefactor;
	}
	if (actor->flags & MF_NOGRAVITY)
	{
		return 1.0;
	}
	if (actor->flags & MF_FLOAT)
	{
		return (actor->flags & MF_DROPOFF) ? 0.85 : 0.7;
	}
	return 0.45;
}

void FollowVelocity(AActor* actor)
{
	if (!(actor->bounceflags & BOUNCE_KEEPBOUNCEANGLE))
	{
		actor->Angles.Yaw = DAngle::fromRad(dm_atan2(actor->Vel.Y, actor->Vel.X));
	}
}

} // namespace

void P_ExplodeMissile(AActor* missile, line_t* line, AActor* target, bool onsky, FName damageType)
{
	if (Ended(missile))
	{
		return;
	}
	if (line != nullptr)
	{
		P_ProjectileHitLinedef(missile, line);
	}
	if (missile->flags3 & MF3_EXPLOCOUNT)
	{
		if (++missile->threshold < missile->DefThreshold)
		{
			return;
		}
	}
	missile->Vel.Zero();
	missile->effects = 0;
	missile->flags &= ~MF_SHOOTABLE;

	FState* next = nullptr;
	if (target != nullptr)
	{
		if (missile->flags7 & MF7_HITTARGET) missile->target = target;
		if (missile->flags7 & MF7_HITMASTER) missile->master = target;
		if (missile->flags7 & MF7_HITTRACER) missile->tracer = target;
		if ((target->flags & (MF_SHOOTABLE | MF_CORPSE)) || (target->flags6 & MF6_KILLED))
		{
			if (target->flags & MF_NOBLOOD)
			{
				next = StateOf(missile, NAME_Crash);
			}
			if (next == nullptr)
			{
				next = StateOf(missile, NAME_Death, NAME_Extreme);
			}
		}
	}
	if (next == nullptr)
	{
		next = StateOf(missile, NAME_Death, damageType);
	}
	if (onsky || (line != nullptr && line->special == Line_Horizon))
	{
		if (!(missile->flags3 & MF3_SKYEXPLODE))
		{
			missile->Destroy();
			return;
		}
		next = StateOf(missile, NAME_Death, NAME_Sky);
	}

	if (line != nullptr && *cl_missiledecals)
	{
		LeaveImpactDecal(missile, line);
	}
	if (missile->DeathSound.isvalid())
	{
		S_Sound(missile, CHAN_IMPACT_VOICE, 0, missile->DeathSound, 1.f,
			(missile->flags3 & MF3_FULLVOLDEATH) ? 0.f : ATTN_ACTOR_NORMAL);
	}
	if (!missile->SetState(next) || Ended(missile))
	{
		return;
	}
	if (missile->flags5 & MF5_DEHEXPLOSION)
	{
		if (deh.ExplosionStyle == 255)
		{
			const bool additive = *addrocketexplosion;
			missile->RenderStyle = LegacyRenderStyles[additive ? STYLE_Add : STYLE_Translucent];
			missile->Alpha = additive ? 1.0 : 0.6666;
		}
		else
		{
			const int style = deh.ExplosionStyle > 18 ? 0 : deh.ExplosionStyle;
			missile->RenderStyle = LegacyRenderStyles[style];
			missile->Alpha = deh.ExplosionAlpha;
		}
	}
	if (missile->flags4 & MF4_RANDOMIZE)
	{
		missile->tics = std::max(1, missile->tics - (pr_explodemissile() & 3));
	}
	missile->flags &= ~MF_MISSILE;
}

void AActor::PlayBounceSound(bool onfloor, double volume)
{
	if (!onfloor && (bounceflags & BOUNCE_NOWALLBOUNCESND))
	{
		return;
	}
	if (bounceflags & BOUNCE_NOBOUNCESOUND)
	{
		return;
	}
	FSoundID sound;
	if (bounceflags & BOUNCE_UseSeeSound)
	{
		sound = SeeSound;
	}
	else if (onfloor || !WallBounceSound.isvalid())
	{
		sound = BounceSound;
	}
	else
	{
		sound = WallBounceSound;
	}
	S_Sound(this, CHAN_IMPACT_VOICE, 0, sound, float(std::clamp(volume, 0., 1.)), ATTN_ACTOR_IDLE);
}

bool AActor::FloorBounceMissile(secplane_t& plane, bool is3DFloor)
{
	if (flags & MF_MISSILE)
	{
		switch (SpecialBounceHit(nullptr, nullptr, &plane, is3DFloor))
		{
		case 1: return false;
		case 0: return true;
		default: break;
		}
	}
	if (P_ProjectileHitPlane(this, -1) && bouncecount > 0)
	{
		Vel.Zero();
		Speed = 0;
		bouncecount = 0;
		EndBouncer(this);
		return true;
	}
	if (pos.Z <= floorz && P_HitFloor(this))
	{
		if (bounceflags & BOUNCE_EXPLODEONWATER)
		{
			EndBouncer(this);
			return true;
		}
		if (!(bounceflags & BOUNCE_CANBOUNCEWATER))
		{
			Destroy();
			return true;
		}
	}

	DVector3 normal = plane.normal;
	if (is3DFloor)
	{
		normal = DVector3(-normal.X, -normal.Y, -normal.Z);
	}
	const bool ceiling = normal.Z < 0;
	if (ceiling ? !(bounceflags & BOUNCE_BOUNCEONCEILINGS) : !(bounceflags & BOUNCE_BOUNCEONFLOORS))
	{
		return true;
	}
	const FTextureID picture = ceiling ? ceilingpic : floorpic;
	if (picture.Exists() && picture == skyflatnum && (bounceflags & BOUNCE_DONTBOUNCEONSKY))
	{
		Destroy();
		return true;
	}
	if (bouncecount > 0 && --bouncecount == 0)
	{
		EndBouncer(this);
		return true;
	}

	const double dot = 2 * (Vel.X * normal.X + Vel.Y * normal.Y + Vel.Z * normal.Z);
	const TVector3<double> reflected(Vel.X - normal.X * dot, Vel.Y - normal.Y * dot, Vel.Z - normal.Z * dot);
	if (bounceflags & (BOUNCE_BOUNCELIKEHERETIC | BOUNCE_MBFBOUNCER))
	{
		Vel = reflected;
		FollowVelocity(this);
		if (!(bounceflags & BOUNCE_MBFBOUNCER))
		{
			flags |= MF_INFLOAT;
			SetState(FindState(GetClass(), NAME_Death));
			if (!Ended(this))
			{
				flags &= ~MF_INFLOAT;
			}
			return false;
		}
		Vel.Z *= MbfVerticalFactor(this);
	}
	else
	{
		Vel = reflected * bouncefactor;
		FollowVelocity(this);
	}
	if (bounceflags & BOUNCE_BOUNCEMODIFIESPITCH)
	{
		const double horizontal = dm_sqrt(Vel.X * Vel.X + Vel.Y * Vel.Y);
		Angles.Pitch = DAngle::fromRad(-dm_atan2(Vel.Z, horizontal));
	}
	PlayBounceSound(true, 1.0);
	if (bounceflags & BOUNCE_USEBOUNCESTATE)
	{
		const FName names[] = { NAME_Bounce, ceiling ? NAME_Ceiling : NAME_Floor };
		if (FState* bounce = ::FindState(GetClass(), 2, names, true); bounce != nullptr)
		{
			SetState(bounce);
			if (Ended(this))
			{
				return true;
			}
		}
	}
	if (bounceflags & BOUNCE_MBFBOUNCER)
	{
		if (std::fabs(Vel.Z) < Mass * BounceGravity(this) / 64)
		{
			Vel.Z = 0;
		}
	}
	else if (bounceflags & (BOUNCE_BOUNCEAUTOOFF | BOUNCE_BOUNCEAUTOOFFFLOORONLY))
	{
		const double along = Vel.X * normal.X + Vel.Y * normal.Y + Vel.Z * normal.Z;
		if ((normal.Z > 0 || (bounceflags & BOUNCE_BOUNCEAUTOOFF)) && !(flags & MF_NOGRAVITY) &&
			(normal.Z < 0 || along < 3))
		{
			bounceflags &= ~BOUNCE_AutoOffBits;
		}
	}
	return false;
}

int AActor::SpecialBounceHit(AActor* bounceMobj, line_t* line, secplane_t* plane, bool is3DFloor)
{
	static FActorHook hook("SpecialBounceHit");
	int result = -1;
	VMValue arguments[] = { VMValue(static_cast<DObject*>(bounceMobj)), VMValue(static_cast<void*>(line)),
		VMValue(static_cast<void*>(plane)), VMValue(int(is3DFloor)) };
	VMReturn ret(&result);
	if (!hook.Call(this, arguments, 4, &ret, 1))
	{
		return -1;
	}
	return result;
}

bool P_HitFloor(AActor* thing)
{
	if ((thing->flags6 & MF6_TOUCHY) && ((thing->flags6 & MF6_ARMED) || (thing->health > 0 && thing->SeeState != nullptr)) &&
		thing->Vel.Z < -5)
	{
		thing->flags6 &= ~MF6_ARMED;
		P_DamageMobj(thing, nullptr, nullptr, thing->health, NAME_Crush, DMG_FORCED);
		return false;
	}
	for (msecnode_t* node = thing->SectorNodes; node != nullptr; node = node->thingnext)
	{
		sector_t* sector = node->sector;
		const DVector2 shift = thing->Level->Displacement(
			thing->Sector != nullptr ? thing->Sector->PortalGroup : 0, sector->PortalGroup);
		const TVector3<double> spot(thing->pos.X + shift.X, thing->pos.Y + shift.Y, thing->pos.Z);
		if (spot.Z == sector->floorplane.ZatPoint(spot.X, spot.Y))
		{
			// Under a fake floor the real floor splashes only when the
			// sector ignores its height sector.
			if (sector->heightsec != nullptr && !(sector->MoreFlags & SECMF_IGNOREHEIGHTSEC))
			{
				return false;
			}
			return P_HitWater(thing, sector, spot, false, true, false);
		}
		if (sector->e == nullptr)
		{
			continue;
		}
		for (F3DFloor* rover : sector->e->extraFloors)
		{
			if (!(rover->flags & FF_EXISTS) || !(rover->flags & (FF_SOLID | FF_SWIMMABLE)))
			{
				continue;
			}
			if (rover->top.plane->ZatPoint(spot.X, spot.Y) == spot.Z)
			{
				return P_HitWater(thing, sector, spot, false, true, false);
			}
		}
	}
	return false;
}
