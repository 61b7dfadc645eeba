#include "simulation/specials/effects/pushers.h"

#include <cmath>
#include <vector>

#include "console/cvar_definitions.h"
#include "console/cvars.h"
#include "level/game_serializer.h"
#include "level/tag_iterators.h"
#include "objects/serializer.h"
#include "objects/thinker_iterator.h"
#include "simulation/movement/multi_block_iterators.h"
#include "simulation/movement/sight.h"
#include "simulation/movement/touching_lists.h"
#include "simulation/specials/movers/sector_effect.h"
#include "utility/dmath.h"
#include "world/actor.h"
#include "world/actor_flag_bits.h"
#include "world/player.h"

IMPLEMENT_CLASS(DPusher, false, true)
IMPLEMENT_POINTERS_START(DPusher)
IMPLEMENT_POINTER(source)
IMPLEMENT_POINTERS_END
IMPLEMENT_CLASS(DThruster, false, false)

namespace
{

// The sector flag that lets its pushers work.
constexpr uint32_t SectorPushes = 0x20;
// compatflags: the compat_mbfmonstermove rule, under which point sources
// push every shootable or living thing.
constexpr int CompatMbfMonsterMove = 0x1000000;
// MoreFlags: the sector's height transfer does not count.
constexpr uint16_t IgnoreHeightSector = 0x10;

void SerializeVector(FSerializer& arc, const char* key, DVector2& vector)
{
	if (!arc.BeginArray(key)) return;
	if (arc.isReading())
	{
		// A damaged savegame's array may hold any number of elements.
		const unsigned size = arc.ArraySize();
		double parts[2] = { vector.X, vector.Y };
		for (unsigned i = 0; i < size && i < 2; i++) ::Serialize(arc, nullptr, parts[i], nullptr);
		vector = DVector2(parts[0], parts[1]);
	}
	else
	{
		::Serialize(arc, nullptr, vector.X, nullptr);
		::Serialize(arc, nullptr, vector.Y, nullptr);
	}
	arc.EndArray();
}

double Length(const DVector2& v)
{
	return std::sqrt(v.X * v.X + v.Y * v.Y);
}

DVector2 Displacement(FLevelLocals* level, int from, int to)
{
	return from == to ? DVector2(0, 0) : level->Displacement(from, to);
}

}

void DPusher::SetForce(int force, int angle)
{
	const double degrees = angle * (360. / 256.);
	pushvec = DVector2(force * DM_CosDeg(degrees), force * DM_SinDeg(degrees));
	magnitude = force;
}

void DPusher::Construct(EPusher kind, line_t* line, int force, int angle, AActor* pointSource, int affected)
{
	source = pointSource;
	type = kind;
	if (line != nullptr)
	{
		pushvec = line->delta;
		magnitude = Length(line->delta);
	}
	else
	{
		SetForce(force, angle);
	}
	radius = source != nullptr ? magnitude * 2 : 0;
	affectee = affected;
}

int DPusher::CheckForSectorMatch(EPusher kind, int tag) const
{
	if (kind != type || Level == nullptr) return -1;
	return Level->tagManager.SectorHasTag(affectee, tag) ? affectee : -1;
}

void DPusher::Serialize(FSerializer& arc)
{
	Super::Serialize(arc);
	int kind = type;
	::Serialize(arc, "type", kind, nullptr);
	::Serialize(arc, "source", source, (AActor**)nullptr);
	SerializeVector(arc, "pushvec", pushvec);
	::Serialize(arc, "magnitude", magnitude, nullptr);
	::Serialize(arc, "radius", radius, nullptr);
	::Serialize(arc, "affectee", affectee, nullptr);
	if (arc.isReading())
	{
		type = kind == p_wind ? p_wind : kind == p_current ? p_current : p_push;
	}
}

void DPusher::Tick()
{
	if (!*var_pushers || Level == nullptr) return;
	// A savegame may name any sector: a pusher of none has nothing to push.
	if (unsigned(affectee) >= Level->sectors.Size())
	{
		Destroy();
		return;
	}
	if (!(Level->sectors[unsigned(affectee)].Flags & SectorPushes)) return;
	if (type == p_push) PushAroundSource();
	else PushInSector();
}

void DPusher::PushAroundSource()
{
	if (source == nullptr || (source->Flags & FlagDestroyed))
	{
		source = nullptr;
		Destroy();
		return;
	}
	static const FName pullerName("PointPuller");
	const bool pulls = source->GetClass()->IsDescendantOf(pullerName);
	const bool mbfRules = (Level->i_compatflags & CompatMbfMonsterMove) != 0;
	const int sourceGroup = source->Sector != nullptr ? source->Sector->PortalGroup : 0;
	FPortalGroupArray groups(0);
	FMultiBlockThingsIterator it(groups, source, radius, false);
	FMultiBlockThingsIterator::CheckResult found;
	while (it.Next(&found))
	{
		AActor* thing = found.thing;
		bool pushable = (thing->flags2 & MF2_WINDTHRUST) && !(thing->flags & MF_NOCLIP);
		if (!pushable && mbfRules && (thing->IsSentient() || (thing->flags & MF_SHOOTABLE)))
		{
			pushable = !(thing->player != nullptr && (thing->flags & MF_NOGRAVITY));
		}
		if (!pushable) continue;
		const int thingGroup = thing->Sector != nullptr ? thing->Sector->PortalGroup : 0;
		const DVector2 shift = Displacement(Level, thingGroup, sourceGroup);
		const DVector2 seen(thing->pos.X + shift.X - source->pos.X, thing->pos.Y + shift.Y - source->pos.Y);
		const double dist = Length(seen);
		const double speed = (magnitude - dist / 2) / 256;
		if (speed <= 0 || !P_CheckSight(thing, source, 1)) continue;
		double angle = dm_atan2(seen.Y, seen.X) * (180 / M_PI);
		if (pulls) angle += 180;
		thing->Vel.X += speed * DM_CosDeg(angle);
		thing->Vel.Y += speed * DM_SinDeg(angle);
	}
}

void DPusher::PushInSector()
{
	sector_t* sector = &Level->sectors[unsigned(affectee)];
	const sector_t* heightsec = (sector->MoreFlags & IgnoreHeightSector) ? nullptr : sector->heightsec;
	for (msecnode_t* node = FTouchingList::Head(sector); node != nullptr; node = node->listnext)
	{
		AActor* thing = node->thing;
		if (thing == nullptr || !(thing->flags2 & MF2_WINDTHRUST) || (thing->flags & MF_NOCLIP)) continue;
		const int thingGroup = thing->Sector != nullptr ? thing->Sector->PortalGroup : 0;
		const DVector2 shift = Displacement(Level, thingGroup, sector->PortalGroup);
		const DVector2 at(thing->pos.X + shift.X, thing->pos.Y + shift.Y);
		const DVector2 half(pushvec.X / 2, pushvec.Y / 2);
		DVector2 force(0, 0);
		if (type == p_wind)
		{
			if (heightsec == nullptr)
			{
				force = thing->pos.Z > thing->floorz ? pushvec : half;
			}
			else
			{
				const double water = heightsec->floorplane.ZatPoint(at.X, at.Y);
				if (thing->pos.Z > water) force = pushvec;
				else if (thing->player != nullptr && thing->player->viewz < water) force = DVector2(0, 0);
				else force = half;
			}
		}
		else
		{
			const secplane_t& floor = heightsec != nullptr ? heightsec->floorplane : sector->floorplane;
			if (thing->pos.Z <= floor.ZatPoint(at.X, at.Y)) force = pushvec;
		}
		thing->Vel.X += force.X / 128;
		thing->Vel.Y += force.Y / 128;
	}
}

void AdjustPusher(FLevelLocals* level, int tag, int magnitude, int angle, bool wind)
{
	const DPusher::EPusher kind = wind ? DPusher::p_wind : DPusher::p_current;
	std::vector<int> covered;
	TThinkerIterator<DPusher> it(level);
	for (DPusher* pusher; (pusher = it.Next()) != nullptr;)
	{
		const int sector = pusher->CheckForSectorMatch(kind, tag);
		if (sector < 0) continue;
		pusher->SetForce(magnitude, angle);
		covered.push_back(sector);
	}
	FSectorTagIterator sectors(level->tagManager, tag);
	for (int index; (index = sectors.Next()) >= 0;)
	{
		bool found = false;
		for (int sector : covered) found |= sector == index;
		if (found) continue;
		SpawnLevelThinker<DPusher>(level, STAT_PUSHER, kind, nullptr, magnitude, angle, nullptr, index);
	}
}

void DThruster::Construct(sector_t* affected, double x, double y, int kinds, int where)
{
	sector = affected;
	pushvec = DVector2(x, y);
	type = kinds;
	location = where;
}

void DThruster::Serialize(FSerializer& arc)
{
	Super::Serialize(arc);
	::Serialize(arc, "type", type, nullptr);
	::Serialize(arc, "location", location, nullptr);
	SerializeVector(arc, "pushvec", pushvec);
	::Serialize(arc, "sector", sector, nullptr);
}

void DThruster::Tick()
{
	if (sector == nullptr || (pushvec.X == 0 && pushvec.Y == 0)) return;
	for (msecnode_t* node = FTouchingList::Head(sector); node != nullptr; node = node->listnext)
	{
		AActor* thing = node->thing;
		if (thing == nullptr || (thing->flags & MF_NOCLIP)) continue;
		int where;
		if (!(thing->flags & MF_NOGRAVITY) && thing->pos.Z <= thing->floorz) where = 1;
		else if (!((thing->flags & MF_NOGRAVITY) && (thing->flags & MF_SPAWNCEILING))) where = 2;
		else where = thing->pos.Z + thing->Height == thing->ceilingz ? 4 : 2;
		if (!(location & where)) continue;
		bool qualifies = (thing->flags2 & MF2_WINDTHRUST) && (type & 16);
		if (!qualifies)
		{
			if (thing->flags3 & MF3_ISMONSTER) qualifies = (type & 4) != 0;
			else if (thing->player != nullptr) qualifies = (type & 2) != 0;
			else if (thing->flags & MF_MISSILE) qualifies = (type & 8) != 0;
			else qualifies = (type & 1) != 0;
		}
		if (!qualifies) continue;
		thing->Vel.X += pushvec.X;
		thing->Vel.Y += pushvec.Y;
	}
}
