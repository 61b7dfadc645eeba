#include "simulation/actors/missile_geometry.h"

#include <cmath>

#include "level/level_locals.h"
#include "scripting/vm/natives.h"
#include "simulation/actors/interactions.h"
#include "simulation/movement/line_sides.h"
#include "simulation/specials/effects/destructible_geometry.h"
#include "textures/palette.h"
#include "world/actor.h"
#include "world/actor_flag_bits.h"

namespace
{

using Vec2 = TVector2<double>;

// A missile this close to a plane is on it.
constexpr double PlaneEpsilon = 1. / 65536;

Vec2 Flat(const DVector2& v)
{
	return Vec2(v.X, v.Y);
}

// Evaluated anew for each part damaged, as the damage draws a random number.
int MissileDamage(AActor* missile)
{
	return GetMissileDamage(missile, (missile->flags4 & MF4_STRIFEDAMAGE) ? 3 : 7, 1);
}

bool IsSky(const sector_t* sector, int plane)
{
	return sector->GetTexture(plane) == skyflatnum;
}

}

bool P_ProjectileHitLinedef(AActor* missile, line_t* line)
{
	if (missile == nullptr || line == nullptr) return false;
	bool hit = false;
	const FName type = missile->DamageType;
	if (missile->Blocking3DFloor != nullptr && missile->Blocking3DFloor->health3d >= 1)
	{
		P_DamageSector(missile->Blocking3DFloor, missile, MissileDamage(missile), type, SECPART_3D, missile->pos, false,
			true);
		hit = true;
	}

	const int side = P_PointOnLineSide(missile->pos.X, missile->pos.Y, line);
	const bool vulnerable = P_CheckLinedefVulnerable(line, side);
	side_t* otherSide = line->sidedef[side ^ 1];
	if (otherSide != nullptr && otherSide->sector != nullptr)
	{
		sector_t* other = otherSide->sector;
		const Vec2 delta = Flat(line->delta);
		const double length = delta.Length();
		const Vec2 normal = length > 0 ? Vec2(delta.Y / length, -delta.X / length) : Vec2(0, 0);
		const Vec2 xy = missile->pos.XY();
		const Vec2 at = xy - normal * std::fabs(normal | (Flat(line->v1->p) - xy));
		if (missile->pos.Z < other->floorplane.ZatPoint(at.X, at.Y) + PlaneEpsilon && other->healthfloor >= 1 &&
			vulnerable)
		{
			P_DamageSector(other, missile, MissileDamage(missile), type, SECPART_Floor, missile->pos, false, true);
			hit = true;
		}
		if (missile->pos.Z + missile->Height > other->ceilingplane.ZatPoint(at.X, at.Y) - PlaneEpsilon &&
			other->healthceiling >= 1 && vulnerable)
		{
			P_DamageSector(other, missile, MissileDamage(missile), type, SECPART_Ceiling, missile->pos, false, true);
			hit = true;
		}
	}
	if (line->health >= 1 && vulnerable)
	{
		P_DamageLinedef(line, missile, MissileDamage(missile), type, side, missile->pos, false, true);
		return true;
	}
	return hit;
}

bool P_ProjectileHitPlane(AActor* missile, int part)
{
	if (missile == nullptr) return false;
	if (part < 0)
	{
		if (missile->BlockingCeiling != nullptr)
			part = SECPART_Ceiling;
		else if (missile->BlockingFloor != nullptr)
			part = SECPART_Floor;
	}
	sector_t* sector = missile->Sector;
	if (missile->Blocking3DFloor != nullptr)
	{
		if (missile->Blocking3DFloor->health3d <= 0) return false;
		sector = missile->Blocking3DFloor;
		part = SECPART_3D;
	}
	else if (sector == nullptr)
	{
		return false;
	}
	else if (part == SECPART_Floor)
	{
		if (sector->healthfloor < 1 || IsSky(sector, sector_t::floor)) return false;
	}
	else if (part == SECPART_Ceiling)
	{
		if (sector->healthceiling < 1 || IsSky(sector, sector_t::ceiling)) return false;
	}
	else
	{
		return false;
	}
	P_DamageSector(sector, missile, MissileDamage(missile), missile->DamageType, part, missile->pos, false, true);
	return true;
}

VELMOR_NATIVE(FDestructible, ProjectileHitLinedef)
{
	auto* missile = paramCount > 0 ? static_cast<AActor*>(param[0].a) : nullptr;
	auto* line = paramCount > 1 ? static_cast<line_t*>(param[1].a) : nullptr;
	return NativeReturnInt(ret, returnCount, P_ProjectileHitLinedef(missile, line));
}

VELMOR_NATIVE(FDestructible, ProjectileHitPlane)
{
	auto* missile = paramCount > 0 ? static_cast<AActor*>(param[0].a) : nullptr;
	return NativeReturnInt(ret, returnCount, P_ProjectileHitPlane(missile, paramCount > 1 ? param[1].i : 0));
}
