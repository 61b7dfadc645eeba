#include "simulation/actors/radius_attack.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "console/cvars.h"
#include "level/level_locals.h"
#include "utility/dmath.h"
#include "world/actor.h"
#include "world/actor_flag_bits.h"
#include "world/actor_info.h"
#include "world/player.h"
#include "world/world_state.h"
#include "simulation/actors/interactions.h"
#include "simulation/movement/blockmap_iterators.h"
#include "simulation/movement/multi_block_iterators.h"
#include "simulation/movement/sight.h"
#include "simulation/movement/wall_blood.h"
#include "simulation/specials/effects/destructible_geometry.h"
#include "simulation/specials/effects/splash_factor.h"

namespace
{

// Level compatibility bits of compatflags2.
constexpr uint32_t COMPATF2_EXPLODE1 = 0x100;
constexpr uint32_t COMPATF2_EXPLODE2 = 0x200;
// Damage flag that tells the damage hooks the hit came from an explosion.
constexpr int DMG_EXPLOSION = 0x800;
// Sight through everything but walls: no actors block it, portals are
// followed.
constexpr int RadiusSightFlags = 9;

struct Spot
{
	double x, y, z;
	double height;
};

// thing's position in the spot's portal group.
TVector3<double> SeenFromSpot(const AActor* spot, const AActor* thing)
{
	const int spotGroup = spot->Sector != nullptr ? spot->Sector->PortalGroup : 0;
	const int thingGroup = thing->Sector != nullptr ? thing->Sector->PortalGroup : 0;
	const DVector2 shift = spot->Level->Displacement(thingGroup, spotGroup);
	return TVector3<double>(thing->pos.X + shift.X, thing->pos.Y + shift.Y, thing->pos.Z);
}

double BoxDistance(const AActor* spot, const AActor* thing)
{
	const TVector3<double> t = SeenFromSpot(spot, thing);
	const double m = std::max(std::fabs(t.X - spot->pos.X), std::fabs(t.Y - spot->pos.Y));
	return std::max(0., m - thing->radius);
}

double FalloffDistance(const AActor* spot, const AActor* thing, bool circular)
{
	const TVector3<double> t = SeenFromSpot(spot, thing);
	const double dx = t.X - spot->pos.X;
	const double dy = t.Y - spot->pos.Y;
	if (circular)
	{
		const double dz = t.Z - spot->pos.Z;
		return dm_sqrt(dx * dx + dy * dy + dz * dz);
	}
	const double m = std::max(std::fabs(dx), std::fabs(dy));
	const double r = thing->radius;
	if (spot->pos.Z >= t.Z && spot->pos.Z < t.Z + thing->Height)
	{
		return std::max(m - r, 0.);
	}
	const double top = t.Z + thing->Height;
	const double dz = spot->pos.Z >= top ? spot->pos.Z - top : t.Z - spot->pos.Z;
	return m > r ? dm_sqrt((m - r) * (m - r) + dz * dz) : dz;
}

// fulldistance must already lie in [0, distance - 1] when distance >= 1.
double Falloff(bool raw, const AActor* spot, const AActor* thing, int damage, bool isself, bool circular,
	double distance, double fulldistance)
{
	const double dist = FalloffDistance(spot, thing, circular);
	double points = (1 - std::max(0., dist - fulldistance) / (distance - fulldistance)) * damage;
	if (!raw)
	{
		if (isself)
		{
			points *= *splashfactor;
		}
		points *= thing->RadiusDamageFactor;
	}
	return points;
}

// The lower bound wins, so a distance below 1 never leaves an empty range.
double ClampFullDistance(double fulldamagedistance, double distance)
{
	return std::max(0., std::min(fulldamagedistance, distance - 1));
}

bool Skipped(AActor* thing, AActor* spot, AActor* source, int flags, FName species)
{
	if (!(thing->flags & MF_SHOOTABLE) && !(thing->flags6 & MF6_VULNERABLE))
	{
		return true;
	}
	if ((thing->flags3 & MF3_NORADIUSDMG) && !(spot->flags4 & MF4_FORCERADIUSDMG))
	{
		return true;
	}
	if (!(flags & RADF_HURTSOURCE) && (thing == source || thing == spot))
	{
		return true;
	}
	const FActorInfo* thingInfo = ActorInfo(thing->GetClass());
	const FActorInfo* spotInfo = ActorInfo(spot->GetClass());
	if (thingInfo != nullptr && spotInfo != nullptr && thingInfo->SplashGroup != 0 &&
		thingInfo->SplashGroup == spotInfo->SplashGroup)
	{
		return true;
	}
	if (source != nullptr && thing->player == nullptr)
	{
		if ((source->flags4 & MF4_DONTHARMCLASS) && source->GetClass() == thing->GetClass())
		{
			return true;
		}
		if ((source->flags6 & MF6_DONTHARMSPECIES) && GetSpecies(source) == GetSpecies(thing))
		{
			return true;
		}
	}
	if (species != NAME_None && thing->Species != species)
	{
		return true;
	}
	if ((flags & RADF_NOALLIES) && source != nullptr && source->IsFriend(thing) && thing != source && thing != spot)
	{
		return true;
	}
	if (source != nullptr && thing != source && source->player != nullptr && (*dmflags3 & 0x1) &&
		thing->player != nullptr && thing->player->mo == thing && source->IsFriend(thing))
	{
		return true;
	}
	return false;
}

bool HealthDropped(const AActor* thing, int before)
{
	return thing->health < before;
}

void Thrust(AActor* thing, AActor* spot, AActor* source, double points, int flags)
{
	double thrust = points * 0.5 / std::max(thing->Mass, 1);
	if (thing == source)
	{
		thrust *= SelfThrustScale();
	}
	const TVector3<double> t = SeenFromSpot(spot, thing);
	if (flags & RADF_3DTHRUST)
	{
		const TVector3<double> v(t.X - spot->pos.X, t.Y - spot->pos.Y,
			(t.Z - spot->pos.Z) + (thing->Height - spot->Height) / 2);
		const double length = dm_sqrt(v.X * v.X + v.Y * v.Y + v.Z * v.Z);
		if (length > 0)
		{
			thing->Vel += v * (thrust / length);
		}
		return;
	}
	const DAngle angle = DAngle::fromRad(dm_atan2(t.Y - spot->pos.Y, t.X - spot->pos.X));
	thing->Vel.X += thrust * angle.Cos();
	thing->Vel.Y += thrust * angle.Sin();
	if ((flags & (RADF_NODAMAGE | RADF_THRUSTZ)) != RADF_NODAMAGE &&
		((flags & RADF_THRUSTZ) || !(thing->Level->i_compatflags2 & COMPATF2_EXPLODE1)))
	{
		const double share = thing == source ? 0.8 : 0.5;
		thing->Vel.Z += share * thrust * (t.Z + thing->Height / 2 - spot->pos.Z);
	}
}

} // namespace

int P_GetRadiusDamage(AActor* self, AActor* thing, int damage, double distance, double fulldamagedistance,
	bool oldformula, bool circular)
{
	if (thing == nullptr)
	{
		return 0;
	}
	if (thing == self)
	{
		return damage;
	}
	const double fulldistance = ClampFullDistance(fulldamagedistance, distance);
	if (distance <= 0)
	{
		distance = damage;
	}
	// A distance still 0 or less (damage 0) would divide 0 by 0.
	if (distance <= 0)
	{
		return 0;
	}
	if (!oldformula)
	{
		return int(Falloff(true, self, thing, damage, false, circular, distance, fulldistance));
	}
	const double d = BoxDistance(self, thing);
	if (d >= distance)
	{
		return 0;
	}
	return int((distance - std::max(0., d - fulldistance)) * damage / distance);
}

int P_RadiusAttack(AActor* spot, AActor* source, int damage, double distance, FName damagetype, int flags,
	double fulldamagedistance, FName species)
{
	if (spot == nullptr || distance <= 0)
	{
		return 0;
	}
	const double fulldistance = ClampFullDistance(fulldamagedistance, distance);
	FPortalGroupArray groups(2);
	FMultiBlockThingsIterator it(groups, spot->Level, spot->pos.X, spot->pos.Y, spot->pos.Z - distance,
		distance * 2 + spot->Height, distance, false, spot->Sector);
	if (flags & RADF_SOURCEISSPOT)
	{
		source = spot;
	}
	P_GeometryRadiusAttack(spot, source, damage, distance, damagetype, fulldistance);

	// Damage is dealt once every candidate is known: deaths and spawns must
	// not disturb the blockmap walk.
	std::vector<AActor*> targets;
	FMultiBlockThingsIterator::CheckResult cres;
	while (it.Next(&cres))
	{
		if (!Skipped(cres.thing, spot, source, flags, species))
		{
			targets.push_back(cres.thing);
		}
	}

	int count = 0;
	for (AActor* thing : targets)
	{
		if (thing->Flags & FlagDestroyed)
		{
			continue;
		}
		const int before = thing->health;
		const bool oldformula = !(flags & RADF_NODAMAGE) &&
			((flags & RADF_OLDRADIUSDAMAGE) || (spot->flags5 & MF5_OLDRADIUSDMG) || (thing->flags5 & MF5_OLDRADIUSDMG) ||
				(thing->Level->i_compatflags2 & COMPATF2_EXPLODE2));
		if (oldformula)
		{
			const double d = BoxDistance(spot, thing);
			if (d >= distance || !P_CheckSight(thing, spot, RadiusSightFlags))
			{
				continue;
			}
			const int points = int((distance - std::max(0., d - fulldistance)) * damage / distance);
			const int amount = int(thing->RadiusDamageFactor * *splashfactor * points);
			if (amount < 0 || (amount == 0 && !(spot->flags7 & MF7_FORCEZERORADIUSDMG)))
			{
				continue;
			}
			const int dealt = P_DamageMobj(thing, spot, source, amount, damagetype, DMG_EXPLOSION);
			count += HealthDropped(thing, before);
			if (!(thing->Flags & FlagDestroyed))
			{
				P_TraceBleed(dealt > 0 ? dealt : amount, thing, spot);
			}
			continue;
		}

		const double points = Falloff(false, spot, thing, damage, source == thing, (flags & RADF_CIRCULAR) != 0,
			distance, fulldistance);
		const int ipoints = int(points);
		if (double(ipoints) * damage < 0 || (ipoints == 0 && !(spot->flags7 & MF7_FORCEZERORADIUSDMG)))
		{
			continue;
		}
		if (!P_CheckSight(thing, spot, RadiusSightFlags))
		{
			continue;
		}
		const int amount = std::abs(ipoints);
		int dealt = amount;
		if (flags & RADF_NODAMAGE)
		{
			const bool unmarked = (flags & (RADF_NOIMPACTDAMAGE | RADF_THRUSTLESS)) == RADF_NOIMPACTDAMAGE;
			if (!unmarked && thing->player == nullptr && !(thing->flags7 & MF7_DONTTHRUST))
			{
				thing->flags2 |= MF2_BLASTED;
			}
		}
		else
		{
			dealt = P_DamageMobj(thing, spot, source, amount, damagetype,
				DMG_EXPLOSION | ((flags & RADF_THRUSTLESS) ? DMG_THRUSTLESS : 0));
			count += HealthDropped(thing, before);
		}
		if ((thing->Flags & FlagDestroyed) || (thing->flags & MF_ICECORPSE))
		{
			continue;
		}
		if (!(flags & RADF_NODAMAGE) && !(spot->flags3 & MF3_BLOODLESSIMPACT))
		{
			P_TraceBleed(dealt > 0 ? dealt : amount, thing, spot);
		}
		const bool pushes = (flags & (RADF_NODAMAGE | RADF_THRUSTLESS)) == RADF_NODAMAGE ||
			(!(flags & RADF_THRUSTLESS) && !(spot->flags2 & MF2_NODAMAGETHRUST));
		if (pushes && (source == nullptr || !(source->flags2 & MF2_NODAMAGETHRUST)) &&
			!(thing->flags7 & MF7_DONTTHRUST))
		{
			Thrust(thing, spot, source, points, flags);
		}
	}
	return count;
}
