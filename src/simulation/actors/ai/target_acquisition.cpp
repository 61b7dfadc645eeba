#include "simulation/actors/ai/target_acquisition.h"

#include <cmath>

#include "level/level_locals.h"
#include "objects/thinker_iterator.h"
#include "simulation/actors/actor.h"
#include "simulation/actors/ai/monster_move.h"
#include "simulation/actors/ai/monster_random.h"
#include "simulation/actors/player.h"
#include "simulation/movement/blockmap_iterators.h"

TArray<FNoiseEntry> NoiseList;

namespace
{
// Line flag of the map format: the line passes a noise only once.
constexpr uint32_t LINE_SOUNDBLOCK = 0x40;
}

namespace
{


double PlaneZ(const secplane_t& plane, double x, double y)
{
	return (plane.D + plane.normal.X * x + plane.normal.Y * y) * plane.negiC;
}

double Distance2D(const AActor* a, const AActor* b)
{
	return TVector2<double>(b->pos.X - a->pos.X, b->pos.Y - a->pos.Y).Length();
}

void NoiseMarkSector(sector_t* sector, int soundblocks, AActor* soundtarget, bool splash, AActor* emitter,
	double maxdist)
{
	if (sector->validcount == validcount && sector->soundtraversed <= soundblocks + 1)
	{
		return;
	}
	sector->validcount = validcount;
	sector->soundtraversed = int8_t(soundblocks + 1);
	sector->SoundTarget = soundtarget;
	for (AActor* actor = sector->thinglist; actor != nullptr; actor = actor->snext)
	{
		if (actor == soundtarget || (splash && (actor->flags4 & MF4_NOSPLASHALERT)))
		{
			continue;
		}
		if (maxdist == 0 || Distance2D(actor, emitter) <= maxdist)
		{
			actor->LastHeard = soundtarget;
		}
	}
	NoiseList.Push({ sector, soundblocks });
}

// Closed at both ends of the line: nothing can pass, sound included.
bool OpeningClosed(const line_t* line, const sector_t* sector, const sector_t* other)
{
	const double x1 = line->v1->fX(), y1 = line->v1->fY();
	const double x2 = line->v2->fX(), y2 = line->v2->fY();
	auto atOrAbove = [&](const secplane_t& low, const secplane_t& high) {
		return PlaneZ(low, x1, y1) >= PlaneZ(high, x1, y1) && PlaneZ(low, x2, y2) >= PlaneZ(high, x2, y2);
	};
	return atOrAbove(sector->floorplane, other->ceilingplane) || atOrAbove(other->floorplane, sector->ceilingplane) ||
		atOrAbove(other->floorplane, other->ceilingplane);
}

}

void P_NoiseAlert(AActor* emitter, AActor* target, bool splash, double maxdist)
{
	if (emitter == nullptr || emitter->Sector == nullptr)
	{
		return;
	}
	if (target != nullptr && target->player != nullptr && (target->player->cheats & CF_NOTARGET))
	{
		return;
	}
	validcount++;
	NoiseList.Clear();
	NoiseMarkSector(emitter->Sector, 0, target, splash, emitter, maxdist);
	for (unsigned i = 0; i < NoiseList.Size(); i++)
	{
		sector_t* sector = NoiseList[i].sector;
		const int soundblocks = NoiseList[i].soundblocks;
		for (int j = 0; j < sector->LinesCount; j++)
		{
			line_t* line = sector->Lines[j];
			if (line->backsector == nullptr || !(line->flags & ML_TWOSIDED) || line->backsector == line->frontsector)
			{
				continue;
			}
			sector_t* other = line->frontsector == sector ? line->backsector : line->frontsector;
			if (OpeningClosed(line, sector, other))
			{
				continue;
			}
			if (line->flags & LINE_SOUNDBLOCK)
			{
				if (soundblocks == 0)
				{
					NoiseMarkSector(other, 1, target, splash, emitter, maxdist);
				}
			}
			else
			{
				NoiseMarkSector(other, soundblocks, target, splash, emitter, maxdist);
			}
		}
	}
}

bool P_IsVisible(AActor* lookee, AActor* other, bool allaround, const FLookExParams* params)
{
	if (other == nullptr || (other->flags8 & MF8_MVISBLOCKED))
	{
		return false;
	}
	double minDistance = 0, maxDistance = 0, fov = allaround ? 0 : 180;
	if (params != nullptr)
	{
		minDistance = params->MinSeeDist;
		maxDistance = params->MaxSeeDist;
		fov = allaround ? 0 : params->Fov;
	}
	const double distance = Distance2D(lookee, other);
	if ((maxDistance != 0 && distance > maxDistance) || (minDistance != 0 && distance < minDistance))
	{
		return false;
	}
	if (fov != 0)
	{
		const DAngle toOther = DAngle::fromRad(std::atan2(other->pos.Y - lookee->pos.Y, other->pos.X - lookee->pos.X));
		const double off = std::fabs((toOther - lookee->Angles.Yaw).Normalized180().Degrees());
		if (off > fov / 2 && !(minDistance == 0 && distance <= lookee->meleerange + lookee->radius))
		{
			return false;
		}
	}
	return MonsterMoveServices.CheckSight(lookee, other, SF_IGNOREVISIBILITY);
}

bool P_LookForMonsters(AActor* actor)
{
	// Without a first player there is nobody to see the monster from; the
	// search would read a missing actor.
	AActor* firstPlayer = playeringame[0] ? players[0].mo : nullptr;
	if (firstPlayer == nullptr || Level == nullptr)
	{
		return false;
	}
	if (!MonsterMoveServices.CheckSight(firstPlayer, actor, SF_IGNOREWATERBOUNDARY))
	{
		return false;
	}
	int count = 0;
	TThinkerIterator<AActor> iterator(Level);
	for (AActor* candidate; (candidate = iterator.Next()) != nullptr;)
	{
		if (candidate == actor || !(candidate->flags3 & MF3_ISMONSTER) || candidate->health <= 0 ||
			Distance2D(candidate, actor) > 1280 || pr_lookformonsters() < 16)
		{
			continue;
		}
		if (++count >= 64)
		{
			return false;
		}
		if (candidate->Species == actor->Species)
		{
			continue;
		}
		if (!MonsterMoveServices.CheckSight(actor, candidate, SF_IGNOREWATERBOUNDARY))
		{
			continue;
		}
		actor->target = candidate;
		return true;
	}
	return false;
}
