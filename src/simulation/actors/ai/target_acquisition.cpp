#include "simulation/actors/ai/target_acquisition.h"

#include <cmath>

#include "level/level_locals.h"
#include "objects/thinker_iterator.h"
#include "utility/dmath.h"
#include "world/actor.h"
#include "simulation/actors/ai/monster_move.h"
#include "simulation/actors/ai/monster_random.h"
#include "simulation/actors/ai/monster_support.h"
#include "world/player.h"
#include "simulation/movement/blockmap_iterators.h"
#include "simulation/movement/line_sides.h"
#include "simulation/movement/multi_block_iterators.h"
#include "simulation/movement/world_links.h"
#include "console/cvars.h"
#include "console/game_state.h"
#include "world/world_state.h"
#include "level/gamedefs/game_info.h"
#include "simulation/movement/sight.h"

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
		const DAngle toOther = DAngle::fromRad(dm_atan2(other->pos.Y - lookee->pos.Y, other->pos.X - lookee->pos.X));
		const double off = std::fabs((toOther - lookee->Angles.Yaw).Normalized180().Degrees());
		if (off > fov / 2 && !(minDistance == 0 && distance <= lookee->meleerange + lookee->radius))
		{
			return false;
		}
	}
	return P_CheckSight(lookee, other, SF_SEEPASTSHOOTABLELINES);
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
	if (!P_CheckSight(firstPlayer, actor, SF_SEEPASTBLOCKEVERYTHING))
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
		if (!P_CheckSight(actor, candidate, SF_SEEPASTBLOCKEVERYTHING))
		{
			continue;
		}
		actor->target = candidate;
		return true;
	}
	return false;
}

namespace
{

// compatflags: shadowy players are as hard to see as any other actor.
constexpr uint32_t COMPATF_INVISIBILITY = 0x10000;

bool ChasesGoal(const FLookExParams* params)
{
	return params == nullptr || !(params->Flags & LOOK_DONTCHASEGOAL);
}

void TakeTarget(AActor* actor, AActor* found)
{
	if (actor->goal.Get() == actor->target.Get())
	{
		actor->reactiontime = 0;
	}
	actor->target = found;
}

// What a search that found nobody leaves as the target: the goal, or the
// last enemy when it still lives and is no friend.
bool KeepOldTargets(AActor* actor, bool chasegoal)
{
	if (actor->goal != nullptr && chasegoal)
	{
		actor->target = actor->goal;
		return true;
	}
	AActor* lastenemy = actor->lastenemy;
	if (lastenemy != nullptr && lastenemy->health >= 1)
	{
		actor->lastenemy = nullptr;
		if (!IsFriend(actor, lastenemy))
		{
			actor->target = lastenemy;
			return true;
		}
	}
	return false;
}

bool Hateable(const AActor* lookee, const AActor* candidate)
{
	return candidate != lookee && (candidate->flags & MF_SHOOTABLE) && candidate->health > 0 &&
		!(candidate->flags2 & MF2_DORMANT);
}

bool HasBlockmap(const AActor* actor)
{
	return actor->Level != nullptr && actor->Level->blockmap.blocklinks.Size() > 0;
}

}

bool isTargetablePlayer(AActor* actor, AActor* playerActor, bool allaround, const FLookExParams* params)
{
	player_t* player = playerActor != nullptr ? playerActor->player : nullptr;
	if (player == nullptr || !(playerActor->flags & MF_SHOOTABLE) || IsFriend(actor, playerActor) ||
		(player->cheats & CF_NOTARGET) || player->health <= 0 || !P_IsVisible(actor, playerActor, allaround, params))
	{
		return false;
	}
	if (actor->flags6 & MF6_SEEINVISIBLE)
	{
		return true;
	}
	const uint32_t compat = Level != nullptr ? Level->i_compatflags : 0;
	if (((playerActor->flags & MF_SHADOW) && !(compat & COMPATF_INVISIBILITY)) || (playerActor->flags3 & MF3_GHOST))
	{
		const double speedSquared = playerActor->Vel.X * playerActor->Vel.X + playerActor->Vel.Y * playerActor->Vel.Y;
		if (Distance2D(actor, playerActor) > 128 && speedSquared < 25)
		{
			// A shadow that creeps along at a distance goes unnoticed.
			return false;
		}
		if (pr_lookforplayers() < 225)
		{
			return false;
		}
	}
	return true;
}

bool ValidEnemyInBlock(AActor* lookee, AActor* other, const FLookExParams* params)
{
	if (other == lookee || !(other->flags & MF_SHOOTABLE) || other->health < 1 || (other->flags2 & MF2_DORMANT) ||
		!(other->flags3 & MF3_ISMONSTER) || (other->flags7 & MF7_NEVERTARGET))
	{
		return false;
	}
	if (!(lookee->flags & MF_FRIENDLY))
	{
		if (!(other->flags & MF_FRIENDLY) || !(lookee->flags8 & MF8_SEEFRIENDLYMONSTERS))
		{
			return false;
		}
	}
	else if ((other->flags & MF_FRIENDLY) && IsFriend(lookee, other))
	{
		return false;
	}
	AActor* fighting = other->target;
	if (fighting != nullptr && fighting->target.Get() == other && pr_skiptarget() > 100 && IsFriend(lookee, fighting) &&
		fighting->SpawnHealth() <= 2 * fighting->health)
	{
		// A healthy friend is left to finish its own fight.
		return false;
	}
	return P_IsVisible(lookee, other, true, params);
}

AActor* LookForTIDInBlock(AActor* lookee, int cellIndex, void* params)
{
	const auto* look = static_cast<const FLookExParams*>(params);
	for (FBlockNode* node = BlockmapCellHead(lookee->Level, cellIndex); node != nullptr; node = node->cellnext)
	{
		AActor* actor = node->actor;
		if (!Hateable(lookee, actor))
		{
			continue;
		}
		AActor* candidate = nullptr;
		if (actor->tid == lookee->TIDtoHate)
		{
			candidate = actor;
		}
		else if (AActor* target = actor->target; target != nullptr && target->tid == lookee->TIDtoHate &&
			(target->flags & MF_SHOOTABLE) && target->health > 0 && !(target->flags2 & MF2_DORMANT))
		{
			candidate = target;
		}
		if (candidate != nullptr &&
			((lookee->flags3 & MF3_NOSIGHTCHECK) || P_IsVisible(lookee, candidate, true, look)))
		{
			return candidate;
		}
	}
	return nullptr;
}

AActor* LookForEnemiesInBlock(AActor* lookee, int cellIndex, void* params)
{
	const auto* look = static_cast<const FLookExParams*>(params);
	for (FBlockNode* node = BlockmapCellHead(lookee->Level, cellIndex); node != nullptr; node = node->cellnext)
	{
		if (ValidEnemyInBlock(lookee, node->actor, look))
		{
			return node->actor;
		}
	}
	return nullptr;
}

bool P_LookForTID(AActor* actor, bool allaround, const FLookExParams* params)
{
	const bool chasegoal = ChasesGoal(params);
	void* searchParams = const_cast<FLookExParams*>(params);
	if (AActor* found = HasBlockmap(actor) ? P_BlockmapSearch(actor, 0, LookForTIDInBlock, searchParams) : nullptr)
	{
		TakeTarget(actor, found);
		actor->LastLookActor = found;
		return true;
	}

	const int tid = actor->TIDtoHate;
	if (actor->LastLookActor != nullptr && actor->LastLookActor->tid != tid)
	{
		actor->LastLookActor = nullptr;
	}
	AActor* last = actor->LastLookActor;
	AActor* other = last;
	AActor* stopped = nullptr;
	bool restarted = false;
	int budget = (pr_look3() & 31) + 7;
	for (;;)
	{
		other = NextWithTid(actor->Level, tid, other);
		if (other == nullptr)
		{
			if (last == nullptr || restarted)
			{
				break;
			}
			restarted = true;
			continue;
		}
		if (other == last)
		{
			stopped = other;
			break;
		}
		if (!Hateable(actor, other))
		{
			continue;
		}
		if (--budget == 0)
		{
			stopped = other;
			break;
		}
		if ((actor->flags3 & MF3_NOSIGHTCHECK) || P_IsVisible(actor, other, allaround, params))
		{
			TakeTarget(actor, other);
			actor->LastLookActor = other;
			return true;
		}
	}
	actor->LastLookActor = stopped;
	if (actor->target != nullptr)
	{
		return false;
	}
	return KeepOldTargets(actor, chasegoal);
}

bool P_LookForEnemies(AActor* actor, bool, const FLookExParams* params)
{
	void* searchParams = const_cast<FLookExParams*>(params);
	if (AActor* found = HasBlockmap(actor) ?
			P_BlockmapSearch(actor, actor->friendlyseeblocks, LookForEnemiesInBlock, searchParams) : nullptr)
	{
		TakeTarget(actor, found);
		return true;
	}
	if (actor->target != nullptr)
	{
		return false;
	}
	return KeepOldTargets(actor, true);
}

bool P_LookForPlayers(AActor* actor, bool allaround, const FLookExParams* params)
{
	const bool chasegoal = ChasesGoal(params);
	if (actor->TIDtoHate != 0)
	{
		if (P_LookForTID(actor, allaround, params))
		{
			return true;
		}
		if (!(actor->flags3 & MF3_HUNTPLAYERS))
		{
			return false;
		}
	}
	else if (actor->flags & MF_FRIENDLY)
	{
		const bool found = P_LookForEnemies(actor, allaround, params);
		if (actor->FriendPlayer == 0 && (!teamplay || ActorTeam(actor) == TEAM_NONE))
		{
			return found;
		}
		// A player's friend stands by its player; only in deathmatch does
		// it look for the other players when no monster is in sight.
		if (found || !deathmatch)
		{
			return true;
		}
	}
	else if ((actor->flags8 & MF8_SEEFRIENDLYMONSTERS) && P_LookForEnemies(actor, allaround, params))
	{
		return true;
	}

	if (!(gameinfo.gametype & (GAME_Doom | GAME_Strife | GAME_Chex)) && !multiplayer && players[0].health <= 0 &&
		actor->goal == nullptr && gamestate != GS_TITLELEVEL)
	{
		// With the single player dead, the monsters turn on each other.
		return P_LookForMonsters(actor);
	}

	int number = actor->TIDtoHate != 0 ? pr_look2() : actor->LastLookPlayerNumber;
	for (int i = 0; i < MAXPLAYERS; i++)
	{
		number = (number + 1) & (MAXPLAYERS - 1);
		if (!playeringame[number])
		{
			continue;
		}
		if (actor->TIDtoHate == 0)
		{
			actor->LastLookPlayerNumber = int8_t(number);
		}
		if (isTargetablePlayer(actor, players[number].mo, allaround, params))
		{
			TakeTarget(actor, players[number].mo);
			return true;
		}
	}
	if (actor->target != nullptr)
	{
		return actor->target.Get() == actor->goal.Get();
	}
	return KeepOldTargets(actor, chasegoal);
}

int LookForEnemiesEx(AActor* self, TArray<AActor*>& targets, double range, bool noplayers, bool allaround,
	const FLookExParams* params)
{
	if (range == -1)
	{
		range = self->friendlyseeblocks * 128.;
	}
	if (!HasBlockmap(self))
	{
		return int(targets.Size());
	}
	FPortalGroupArray groups;
	FMultiBlockThingsIterator iterator(groups, self, range);
	FMultiBlockThingsIterator::CheckResult result;
	while (iterator.Next(&result))
	{
		AActor* thing = result.thing;
		const bool accepted = thing->player == nullptr ? ValidEnemyInBlock(self, thing, params) :
			!noplayers && isTargetablePlayer(self, thing, allaround, params);
		if (accepted)
		{
			targets.Push(thing);
		}
	}
	return int(targets.Size());
}
