#include "simulation/specials/effects/destructible_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "console/cvars.h"
#include "objects/serializer.h"
#include "simulation/movement/blockmap_iterators.h"
#include "simulation/movement/extra_floors.h"
#include "simulation/movement/line_sides.h"
#include "simulation/movement/line_trace.h"
#include "simulation/movement/trace.h"
#include "simulation/specials/actions/line_activation.h"
#include "simulation/specials/effects/splash_factor.h"
#include "simulation/specials/saturating_ints.h"
#include "textures/palette.h"
#include "utility/printf.h"
#include "world/actor.h"

namespace
{

// Line_Horizon stands for the sky beyond the map and is never damaged.
constexpr int HorizonSpecial = 9;
// A position this close to a plane is on it.
constexpr double PlaneEpsilon = 1. / 65536;

// Keys of the splash table for parts without a health group.
constexpr uint32_t SplashCeilingKey = 0x80000000u;
constexpr uint32_t SplashFloorKey = 0x40000000u;
constexpr uint32_t Splash3DKey = 0x20000000u;
constexpr uint32_t SplashSectorMask = 0x0FFFFFFFu;

FEventVector EventVector(const TVector3<double>& v)
{
	return { v.X, v.Y, v.Z };
}

using Vec2 = TVector2<double>;
using Vec3 = TVector3<double>;

Vec2 Flat(const DVector2& v)
{
	return Vec2(v.X, v.Y);
}

FLevelLocals* LevelOf(const line_t* line)
{
	return line->frontsector != nullptr ? line->frontsector->Level : nullptr;
}

int& PartHealth(sector_t* sector, int part)
{
	return part == SECPART_Ceiling ? sector->healthceiling : part == SECPART_Floor ? sector->healthfloor : sector->health3d;
}

int PartGroup(const sector_t* sector, int part)
{
	return part == SECPART_Ceiling ? sector->healthceilinggroup
		: part == SECPART_Floor    ? sector->healthfloorgroup
								   : sector->health3dgroup;
}

int DamageActivation(int part)
{
	return part == SECPART_Ceiling ? SECSPAC_DamageCeiling : part == SECPART_Floor ? SECSPAC_DamageFloor : SECSPAC_Damage3D;
}

int DeathActivation(int part)
{
	return part == SECPART_Ceiling ? SECSPAC_DeathCeiling : part == SECPART_Floor ? SECSPAC_DeathFloor : SECSPAC_Death3D;
}

// The sector's action things; a destroyed first one is dropped.
bool HasSectorActions(sector_t* sector)
{
	if (sector->SecActTarget != nullptr && (sector->SecActTarget->Flags & FlagDestroyed))
	{
		sector->SecActTarget = nullptr;
	}
	return sector->SecActTarget != nullptr;
}

void TriggerPartActions(sector_t* sector, AActor* source, int part, int health)
{
	if (!HasSectorActions(sector)) return;
	sector->TriggerSectorActions(source, DamageActivation(part));
	if (health <= 0) sector->TriggerSectorActions(source, DeathActivation(part));
}

// The damage and death activations of a line whose health came to health.
void ActivateDamagedLine(line_t* line, AActor* source, int side, int health, const TVector3<double>& position)
{
	if ((line->activation & SPAC_Damage) || ((line->activation & SPAC_Death) && health <= 0))
	{
		const uint32_t bits = health < 1 ? (SPAC_Damage | SPAC_Death) : SPAC_Damage;
		const DVector3 at(position.X, position.Y, position.Z);
		P_ActivateLine(line, source, side, int(line->activation & bits), &at);
	}
}

// Health minus damage in 64 bits: script values near the limits must not
// wrap into a healthy part.
int SubtractDamage(int health, int damage, int64_t& result)
{
	result = int64_t(health) - damage;
	return int(std::max<int64_t>(result, 0));
}

bool HasSide(const line_t* line, int side)
{
	return unsigned(side) < 2 && line->sidedef[side] != nullptr;
}

bool IsSky(const sector_t* sector, int plane)
{
	return sector->GetTexture(plane) == skyflatnum;
}

double Limit(double value, double low, double high)
{
	return std::max(low, std::min(value, high));
}

// One target of a splash: where it is nearest to the spot, and what it is.
struct FSplashEntry
{
	TVector3<double> position;
	line_t* line = nullptr;
	sector_t* sector = nullptr;
	int part = -1;
};

struct FSplash
{
	AActor* spot;
	AActor* source;
	TVector3<double> center;
	sector_t* sector;
	int damage;
	double distance;
	double fullDistance;
	FName damageType;
	TMap<int, FSplashEntry> targets;

	// Whether a blocking line stands between the spot and the point.
	bool Blocked(const TVector3<double>& point) const
	{
		const TVector3<double> start(center.X, center.Y, center.Z + PlaneEpsilon);
		TVector3<double> direction(point.X - start.X, point.Y - start.Y, point.Z - start.Z);
		const double length = direction.Length();
		if (length > 0) direction = TVector3<double>(direction.X / length, direction.Y / length, direction.Z / length);
		FTraceResults results;
		return Trace(start, sector, direction, length - 0.5, 0, ML_BLOCKEVERYTHING_RAY, nullptr, results);
	}

	double DistanceTo(const TVector3<double>& point) const
	{
		return TVector3<double>(point.X - center.X, point.Y - center.Y, point.Z - center.Z).Length();
	}

	void Offer(int key, const TVector3<double>& point, int part, sector_t* target, line_t* line)
	{
		const FSplashEntry* held = targets.CheckKey(key);
		// The nearer point of a target wins; an equal one keeps the first.
		if (held != nullptr && !(DistanceTo(point) < DistanceTo(held->position))) return;
		if (Blocked(point)) return;
		targets.Insert(key, FSplashEntry { point, line, target, part });
	}

	int Amount(double dist) const
	{
		if (dist >= distance) return 0;
		int amount = damage;
		// A full-damage distance that reaches the whole radius leaves no
		// falloff: everything nearer than the radius takes the full amount.
		if (distance > fullDistance)
		{
			const double inverse = 1 / (distance - fullDistance);
			const double scaled = dist - fullDistance < 0 ? 0 : std::min(dist, dist - fullDistance);
			amount = int((1 - inverse * scaled) * damage);
		}
		if (source == spot) amount = int(float(amount) * *splashfactor);
		return amount;
	}
};

int SectorKey(const sector_t* sector, int part)
{
	const int group = PartGroup(sector, part);
	if (group > 0) return group;
	const uint32_t kind = part == SECPART_Ceiling ? SplashCeilingKey : part == SECPART_Floor ? SplashFloorKey : Splash3DKey;
	return int(kind | (uint32_t(sector->sectornum) & SplashSectorMask));
}

bool IsDamageable3DFloor(const F3DFloor* floor)
{
	return (floor->flags & (FF_EXISTS | FF_SOLID)) == (FF_EXISTS | FF_SOLID) && floor->model != nullptr &&
		floor->model->health3d != 0;
}

TArray<F3DFloor*>* ExtraFloors(sector_t* sector)
{
	return sector->e != nullptr ? &sector->e->extraFloors : nullptr;
}

// P moved along the plane's normal onto it.
TVector3<double> OntoPlane(const secplane_t& plane, const TVector3<double>& p)
{
	const double t = plane.normal.X * p.X + plane.normal.Y * p.Y + plane.normal.Z * p.Z + plane.D;
	return TVector3<double>(p.X - plane.normal.X * t, p.Y - plane.normal.Y * t, p.Z - plane.normal.Z * t);
}

void OfferSectorPlanes(FSplash& splash)
{
	sector_t* s = splash.sector;
	const TVector3<double>& p = splash.center;
	if (s->healthceiling >= 1)
	{
		splash.Offer(SectorKey(s, SECPART_Ceiling), OntoPlane(s->ceilingplane, p), SECPART_Ceiling, s, nullptr);
	}
	if (s->healthfloor >= 1)
	{
		splash.Offer(SectorKey(s, SECPART_Floor), OntoPlane(s->floorplane, p), SECPART_Floor, s, nullptr);
	}
	if (TArray<F3DFloor*>* floors = ExtraFloors(s))
	{
		for (F3DFloor* floor : *floors)
		{
			if (!IsDamageable3DFloor(floor)) continue;
			const double top = floor->top.plane->ZatPoint(p.X, p.Y);
			const double bottom = floor->bottom.plane->ZatPoint(p.X, p.Y);
			if (top < bottom) continue;
			const TVector3<double> point = p.Z < bottom ? OntoPlane(*floor->bottom.plane, p)
				: p.Z <= top                            ? p
														: OntoPlane(*floor->top.plane, p);
			splash.Offer(SectorKey(floor->model, SECPART_3D), point, SECPART_3D, floor->model, nullptr);
		}
	}
}

// The point of the side's segment nearest to p; a zero-length line's is its
// first vertex.
Vec2 NearestOnSide(const line_t* line, int side, const Vec2& p)
{
	const Vec2 first = Flat(side == 0 ? line->v1->p : line->v2->p);
	const Vec2 second = Flat(side == 0 ? line->v2->p : line->v1->p);
	const Vec2 d = second - first;
	const double length = d.Length();
	if (length <= 0) return first;
	const double along = ((p - first) | d) / length;
	if (along < 0) return first;
	if (along > length) return second;
	return first + d * (along / length);
}

bool LineWorthChecking(const line_t* line, sector_t* other)
{
	if (line->health != 0) return true;
	if (other == nullptr) return false;
	const TArray<F3DFloor*>* floors = ExtraFloors(other);
	return other->healthfloor != 0 || other->healthceiling != 0 || (floors != nullptr && floors->Size() > 0);
}

void OfferLine(FSplash& splash, line_t* line)
{
	const TVector3<double>& p = splash.center;
	const int sd = P_PointOnLineSide(p.X, p.Y, line);
	if (!HasSide(line, sd)) return;
	sector_t* own = line->sidedef[sd]->sector;
	sector_t* other = line->sidedef[sd ^ 1] != nullptr ? line->sidedef[sd ^ 1]->sector : nullptr;
	if (own == nullptr || !LineWorthChecking(line, other)) return;

	const Vec2 t = NearestOnSide(line, sd, p.XY());
	const double top1 = own->ceilingplane.ZatPoint(t.X, t.Y);
	const double bottom1 = own->floorplane.ZatPoint(t.X, t.Y);
	double top2 = other != nullptr ? other->ceilingplane.ZatPoint(t.X, t.Y) : top1;
	double bottom2 = other != nullptr ? other->floorplane.ZatPoint(t.X, t.Y) : bottom1;
	const bool targetable = line->special != HorizonSpecial;

	if (line->health != 0 && targetable)
	{
		double z = p.Z < bottom1 ? bottom1 : std::min(p.Z, top1);
		bool reached = true;
		if (other != nullptr && !(line->flags & ML_BLOCKEVERYTHING_RAY))
		{
			top2 = std::min(top2, top1);
			bottom2 = std::max(bottom2, bottom1);
			if (bottom2 <= p.Z && p.Z <= top2)
				z = top2 - p.Z < p.Z - bottom2 ? top2 : bottom2;
			else if (bottom1 <= p.Z && p.Z < bottom2)
				z = Limit(p.Z, bottom1, bottom2);
			else if (top2 < p.Z && p.Z <= top1)
				z = Limit(p.Z, top2, top1);
			else
				reached = false;
		}
		if (reached)
		{
			const TVector3<double> point(t.X, t.Y, z);
			if (line->healthgroup != 0)
			{
				splash.Offer(line->healthgroup, point, -1, nullptr, line);
			}
			else if (!splash.Blocked(point))
			{
				P_DamageLinedef(line, splash.source, splash.Amount(splash.DistanceTo(point)), splash.damageType, sd,
					point, true, true);
			}
		}
	}

	if (other == nullptr || !targetable) return;
	if (other->healthceiling != 0 && top2 < top1)
	{
		splash.Offer(SectorKey(other, SECPART_Ceiling), TVector3<double>(t.X, t.Y, Limit(p.Z, top2, top1)),
			SECPART_Ceiling, other, nullptr);
	}
	if (other->healthfloor != 0 && bottom2 > bottom1)
	{
		splash.Offer(SectorKey(other, SECPART_Floor), TVector3<double>(t.X, t.Y, Limit(p.Z, bottom1, bottom2)),
			SECPART_Floor, other, nullptr);
	}
	if (TArray<F3DFloor*>* floors = ExtraFloors(other))
	{
		for (F3DFloor* floor : *floors)
		{
			if (!IsDamageable3DFloor(floor)) continue;
			const double ft = Limit(floor->top.plane->ZatPoint(t.X, t.Y), bottom2, top2);
			const double fb = Limit(floor->bottom.plane->ZatPoint(t.X, t.Y), bottom2, top2);
			if (ft < fb) continue;
			splash.Offer(SectorKey(floor->model, SECPART_3D), TVector3<double>(t.X, t.Y, Limit(p.Z, fb, ft)),
				SECPART_3D, floor->model, nullptr);
		}
	}
}

} // namespace

FHealthGroup* P_GetHealthGroup(FLevelLocals* level, int id)
{
	return level != nullptr ? level->healthGroups.CheckKey(id) : nullptr;
}

FHealthGroup* P_GetHealthGroupOrNew(FLevelLocals* level, int id, int startinghealth)
{
	if (FHealthGroup* group = P_GetHealthGroup(level, id)) return group;
	FHealthGroup group;
	group.id = id;
	group.health = startinghealth;
	return &level->healthGroups.Insert(id, std::move(group));
}

void P_SetHealthGroupHealth(FHealthGroup* group, int health)
{
	if (group == nullptr) return;
	group->health = health;
	for (line_t* line : group->lines) line->health = health;
	for (sector_t* sector : group->sectors)
	{
		for (int part : { SECPART_Floor, SECPART_Ceiling, SECPART_3D })
		{
			if (PartGroup(sector, part) == group->id) PartHealth(sector, part) = health;
		}
	}
}

void P_SetHealthGroupHealth(FLevelLocals* level, int group, int health)
{
	P_SetHealthGroupHealth(P_GetHealthGroup(level, group), health);
}

void P_DamageHealthGroup(FHealthGroup* group, void* object, AActor* source, int damage, FName, int side, int part,
	const TVector3<double>& position, bool)
{
	if (group == nullptr || damage < 1) return;
	const int health = group->health;
	for (line_t* line : group->lines)
	{
		if (line == object) continue;
		line->health = std::max(health, 0);
		ActivateDamagedLine(line, source, side, health, position);
	}
	for (sector_t* sector : group->sectors)
	{
		for (int p : { SECPART_Ceiling, SECPART_Floor, SECPART_3D })
		{
			if (PartGroup(sector, p) != group->id || (sector == object && p == part)) continue;
			PartHealth(sector, p) = std::max(health, 0);
			TriggerPartActions(sector, source, p, health);
		}
	}
}

void P_DamageLinedef(line_t* line, AActor* source, int damage, FName damagetype, int side,
	const TVector3<double>& position, bool isradius, bool dogroups)
{
	if (line == nullptr) return;
	damage = std::max(damage, 0);
	FLevelLocals* level = LevelOf(line);
	if (dogroups && level != nullptr)
	{
		damage = std::max(0, level->localEventManager.WorldLineDamaged(line, source, damage, damagetype, side,
			EventVector(position), isradius));
	}
	if (damage == 0) return;
	int64_t remaining;
	line->health = SubtractDamage(line->health, damage, remaining);
	ActivateDamagedLine(line, source, side, Saturated(remaining), position);
	if (dogroups && line->healthgroup != 0)
	{
		FHealthGroup* group = P_GetHealthGroup(level, line->healthgroup);
		if (group == nullptr) return;
		group->health = line->health;
		P_DamageHealthGroup(group, line, source, damage, damagetype, side, -1, position, false);
	}
}

void P_DamageSector(sector_t* sector, AActor* source, int damage, FName damagetype, int part,
	const TVector3<double>& position, bool isradius, bool dogroups)
{
	if (sector == nullptr) return;
	damage = std::max(damage, 0);
	if (dogroups && sector->Level != nullptr)
	{
		damage = std::max(0, sector->Level->localEventManager.WorldSectorDamaged(sector, source, damage, damagetype,
			part, EventVector(position), isradius));
	}
	if (damage == 0 || unsigned(part) > SECPART_3D) return;
	int64_t remaining;
	int& health = PartHealth(sector, part);
	health = SubtractDamage(health, damage, remaining);
	TriggerPartActions(sector, source, part, Saturated(remaining));
	const int groupId = PartGroup(sector, part);
	if (dogroups && groupId != 0)
	{
		FHealthGroup* group = P_GetHealthGroup(sector->Level, groupId);
		if (group == nullptr) return;
		group->health = health;
		P_DamageHealthGroup(group, sector, source, damage, damagetype, 0, part, position, false);
	}
}

bool P_CheckLinedefVulnerable(line_t* line, int side, int)
{
	return line != nullptr && line->special != HorizonSpecial && HasSide(line, side);
}

bool P_CheckSectorVulnerable(sector_t* sector, int part)
{
	if (sector == nullptr) return false;
	if (part == SECPART_3D) return true;
	return !IsSky(sector, part == SECPART_Ceiling ? sector_t::ceiling : sector_t::floor);
}

void P_GeometryLineAttack(FTraceResults& trace, AActor* thing, int damage, FName damagetype)
{
	if (trace.HitType == TRACE_HitWall && trace.Tier == TIER_FFloor && trace.ffloor != nullptr)
	{
		sector_t* model = trace.ffloor->model;
		if (model != nullptr && model->health3d != 0)
		{
			P_DamageSector(model, thing, damage, damagetype, SECPART_3D, trace.HitPos, false, true);
		}
	}

	line_t* line = trace.HitLine;
	if (trace.HitType == TRACE_HitWall && line != nullptr && P_CheckLinedefVulnerable(line, trace.Side))
	{
		if (trace.Tier == TIER_Upper || trace.Tier == TIER_Lower)
		{
			side_t* otherSide = line->sidedef[trace.Side ^ 1];
			sector_t* behind = otherSide != nullptr ? otherSide->sector : nullptr;
			if (behind != nullptr && trace.Tier == TIER_Lower && behind->healthfloor >= 1)
			{
				P_DamageSector(behind, thing, damage, damagetype, SECPART_Floor, trace.HitPos, false, true);
			}
			else if (behind != nullptr && trace.Tier == TIER_Upper && behind->healthceiling >= 1)
			{
				P_DamageSector(behind, thing, damage, damagetype, SECPART_Ceiling, trace.HitPos, false, true);
			}
		}
		if (line->health >= 1)
		{
			P_DamageLinedef(line, thing, damage, damagetype, trace.Side, trace.HitPos, false, true);
		}
		return;
	}
	if (trace.HitType != TRACE_HitFloor && trace.HitType != TRACE_HitCeiling) return;
	sector_t* sector = trace.HitSector;
	if (sector == nullptr) return;

	const bool floorHit = trace.HitType == TRACE_HitFloor;
	bool hit3D = false;
	if (TArray<F3DFloor*>* floors = ExtraFloors(sector))
	{
		for (F3DFloor* floor : *floors)
		{
			if ((floor->flags & (FF_EXISTS | FF_SOLID)) != (FF_EXISTS | FF_SOLID) || (floor->flags & FF_SHOOTTHROUGH) ||
				floor->model == nullptr)
			{
				continue;
			}
			const secplane_t* plane = floorHit ? floor->top.plane : floor->bottom.plane;
			if (std::fabs(plane->ZatPoint(trace.HitPos.X, trace.HitPos.Y) - trace.HitPos.Z) > PlaneEpsilon) continue;
			hit3D = true;
			if (floor->model->health3d != 0)
			{
				P_DamageSector(floor->model, thing, damage, damagetype, SECPART_3D, trace.HitPos, false, true);
			}
		}
	}
	if (hit3D) return;
	if (floorHit && sector->healthfloor >= 1 && !IsSky(sector, sector_t::floor))
	{
		P_DamageSector(sector, thing, damage, damagetype, SECPART_Floor, trace.HitPos, false, true);
	}
	else if (!floorHit && sector->healthceiling >= 1 && !IsSky(sector, sector_t::ceiling))
	{
		P_DamageSector(sector, thing, damage, damagetype, SECPART_Ceiling, trace.HitPos, false, true);
	}
}

void P_GeometryRadiusAttack(AActor* spot, AActor* source, int damage, double distance, FName damagetype,
	double fulldamagedistance)
{
	if (spot == nullptr || spot->Sector == nullptr) return;
	FSplash splash { spot, source != nullptr ? source : spot, spot->pos, spot->Sector, damage, distance,
		fulldamagedistance, damagetype, {} };
	OfferSectorPlanes(splash);

	// The lines are gathered first: damage runs specials, which may change
	// what the blockmap walk would see.
	TArray<line_t*> lines;
	FBlockLinesIterator it(spot->Level, FBoundingBox(spot->pos.X, spot->pos.Y, distance));
	while (line_t* line = it.Next()) lines.Push(line);
	for (line_t* line : lines) OfferLine(splash, line);

	for (auto& [key, entry] : splash.targets)
	{
		const int amount = splash.Amount(splash.DistanceTo(entry.position));
		// The entry says what it is: a group number with the high bits set
		// must not send a line's entry to a sector it does not have.
		if (entry.line != nullptr)
		{
			const int side = P_PointOnLineSide(entry.position.X, entry.position.Y, entry.line);
			P_DamageLinedef(entry.line, splash.source, amount, damagetype, side, entry.position, true, true);
		}
		else
		{
			P_DamageSector(entry.sector, splash.source, amount, damagetype, entry.part, entry.position, true, true);
		}
	}
}

namespace
{

// Joins a part to its group; a differing starting health is reported and the
// highest one kept. Answers the group.
FHealthGroup* JoinGroup(FLevelLocals* level, int groupId, int health, const char* warning, int index,
	TArray<int>& mismatched)
{
	FHealthGroup* group = P_GetHealthGroupOrNew(level, groupId, health);
	if (group->health != health)
	{
		Printf(warning, index, groupId, health, group->health);
		mismatched.Push(groupId);
		group->health = std::max(group->health, health);
	}
	return group;
}

}

void P_InitHealthGroups(FLevelLocals* level)
{
	if (level == nullptr) return;
	level->healthGroups.Clear();
	TArray<int> mismatched;
	for (unsigned i = 0; i < level->lines.Size(); i++)
	{
		line_t& line = level->lines[i];
		if (line.healthgroup <= 0) continue;
		FHealthGroup* group = JoinGroup(level, line.healthgroup, line.health,
			"\034GWarning: line %d in health group %d has different starting health (line health = %d, group health = "
			"%d)\n",
			int(i), mismatched);
		group->lines.Push(&line);
	}
	for (unsigned i = 0; i < level->sectors.Size(); i++)
	{
		sector_t& sector = level->sectors[i];
		if (sector.healthceilinggroup > 0)
		{
			FHealthGroup* group = JoinGroup(level, sector.healthceilinggroup, sector.healthceiling,
				"\034GWarning: sector ceiling %d in health group %d has different starting health (ceiling health = "
				"%d, group health = %d)\n",
				int(i), mismatched);
			group->sectors.Push(&sector);
		}
		if (sector.healthfloorgroup > 0)
		{
			FHealthGroup* group = JoinGroup(level, sector.healthfloorgroup, sector.healthfloor,
				"\034GWarning: sector floor %d in health group %d has different starting health (floor health = %d, "
				"group health = %d)\n",
				int(i), mismatched);
			if (sector.healthfloorgroup != sector.healthceilinggroup) group->sectors.Push(&sector);
		}
	}
	for (int groupId : mismatched)
	{
		const FHealthGroup* group = P_GetHealthGroup(level, groupId);
		Printf("\034FHealth group %d is using the highest found health value of %d", groupId, group->health);
	}
}

FSerializer& Serialize(FSerializer& arc, const char* key, FHealthGroup& group, FHealthGroup*)
{
	if (arc.BeginObject(key))
	{
		Serialize(arc, "id", group.id, nullptr);
		Serialize(arc, "health", group.health, nullptr);
		arc.EndObject();
	}
	return arc;
}

void P_SerializeHealthGroups(FLevelLocals* level, FSerializer& arc)
{
	if (!arc.BeginArray("healthgroups")) return;
	if (arc.isWriting())
	{
		for (auto& [id, group] : level->healthGroups) Serialize(arc, nullptr, group, nullptr);
	}
	else
	{
		const unsigned count = arc.ArraySize();
		for (unsigned i = 0; i < count; i++)
		{
			FHealthGroup stored;
			Serialize(arc, nullptr, stored, nullptr);
			// Members keep the health their own records carried.
			if (FHealthGroup* group = P_GetHealthGroup(level, stored.id)) group->health = stored.health;
		}
	}
	arc.EndArray();
}
