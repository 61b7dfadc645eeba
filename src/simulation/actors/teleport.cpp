// Teleporting: the move itself, the choice of a destination spot, and the
// level's teleport starters that the map specials and scripts call.

#include "simulation/actors/teleport.h"

#include <vector>

#include "console/cvars.h"
#include "level/gamedefs/game_info.h"
#include "level/level_locals.h"
#include "level/mapload/map_records.h"
#include "level/tag_iterators.h"
#include "objects/class_registry.h"
#include "objects/thinker_iterator.h"
#include "scripting/vm/natives.h"
#include "scripting/vm/vm.h"
#include "world/actor_hooks.h"
#include "simulation/movement/collision.h"
#include "simulation/movement/touching_lists.h"
#include "utility/dmath.h"
#include "utility/random.h"
#include "world/actor.h"
#include "world/player.h"

CVAR(Bool, telezoom, true, Archived | GlobalSection)

static FRandom pr_teleport("Teleport");
static FRandom pr_playerteleport("PlayerTeleport");

namespace
{

// Level compatibility bits the teleports read.
constexpr uint32_t BadAnglesCompat = 0x1;            // compatflags2: compat_badangles
constexpr uint32_t FloorDeathTeleportCompat = 0x10000; // compatflags2: compat_fdteleport

bool IsRealPlayer(const AActor* thing)
{
	return thing->player != nullptr && thing->player->mo == thing;
}

bool IsPredicting(const AActor* thing)
{
	return thing->player != nullptr && (thing->player->cheats & CF_PREDICTING);
}

bool IsDescendantOf(const AActor* actor, FName className)
{
	return actor->GetClass()->IsDescendantOf(className);
}

double FogHeight(const AActor* thing)
{
	return (thing->flags & MF_MISSILE) ? 0. : gameinfo.telefogheight;
}

// Runs the class's "PreTeleport" or "PostTeleport" with the move's
// destination; result is the hook's int, or 1 when the class has none.
int CallTeleportHook(FActorHook& hook, AActor* thing, const TVector3<double>& pos, double angle, int flags)
{
	int result = 1;
	VMValue args[] = { pos.X, pos.Y, pos.Z, angle, flags };
	VMReturn ret(&result);
	hook.Call(thing, args, 5, &ret, 1);
	return result;
}

int TeleportFreezeTime(AActor* thing)
{
	static FActorHook hook("GetTeleportFreezeTime", "PlayerPawn");
	int result = 18;
	VMReturn ret(&result);
	hook.Call(thing, nullptr, 0, &ret, 1);
	return result;
}

// The actors of the thing id, in the order of their hash chain.
template <class Visit>
void ForEachWithTID(FLevelLocals* level, int tid, Visit&& visit)
{
	for (AActor* actor = level->TIDHash[tid & 127]; actor != nullptr; actor = actor->tidNext)
	{
		if (actor->tid == tid && !visit(actor))
		{
			return;
		}
	}
}

// A teleport may change the hash chain being walked (a spawned fog, a
// script hook); the actors are gathered first.
std::vector<AActor*> ActorsWithTID(FLevelLocals* level, int tid)
{
	std::vector<AActor*> actors;
	ForEachWithTID(level, tid, [&](AActor* actor) {
		actors.push_back(actor);
		return true;
	});
	return actors;
}

AActor* FirstWithTID(FLevelLocals* level, int tid)
{
	AActor* found = nullptr;
	ForEachWithTID(level, tid, [&](AActor* actor) {
		found = actor;
		return false;
	});
	return found;
}

AActor* FirstDestinationWithTID(FLevelLocals* level, int tid)
{
	AActor* found = nullptr;
	ForEachWithTID(level, tid, [&](AActor* actor) {
		if (!IsDescendantOf(actor, NAME_TeleportDest)) return true;
		found = actor;
		return false;
	});
	return found;
}

bool SectorHasTag(FLevelLocals* level, const sector_t* sector, int tag)
{
	return sector != nullptr && level->tagManager.SectorHasTag(sector, tag);
}

}

AActor* P_SpawnTeleportFog(AActor* mobj, const TVector3<double>& pos, bool beforeTele, bool setTarget)
{
	PClassActor* fogType = beforeTele ? mobj->TeleFogSourceType : mobj->TeleFogDestType;
	if (fogType == nullptr || mobj->Level == nullptr)
	{
		return nullptr;
	}
	const TVector3<double> where(pos.X, pos.Y, pos.Z + FogHeight(mobj));
	AActor* fog = AActor::StaticSpawn(mobj->Level, fogType, where, ALLOW_REPLACE);
	if (fog != nullptr && !(fog->Flags & FlagDestroyed) && setTarget)
	{
		fog->target = mobj;
	}
	return fog;
}

bool P_Teleport(AActor* thing, TVector3<double> pos, double angle, int flags)
{
	FLevelLocals* level = thing->Level;
	const bool predicting = IsPredicting(thing);
	player_t* player = IsRealPlayer(thing) ? thing->player : nullptr;
	const TVector3<double> old = thing->pos;
	const double oldFloor = thing->floorz;
	const double missileSpeed = (thing->flags & MF_MISSILE) ? dm_sqrt(thing->Vel.X * thing->Vel.X + thing->Vel.Y * thing->Vel.Y) : 0.;

	const subsector_t* subsector = level->PointInSubsector(pos.X, pos.Y);
	if (subsector == nullptr || subsector->sector == nullptr)
	{
		return false;
	}
	const sector_t* destination = subsector->sector;
	const double floorHeight = destination->floorplane.ZatPoint(pos.X, pos.Y);
	const double ceilingHeight = destination->ceilingplane.ZatPoint(pos.X, pos.Y);

	if (flags & TPF_KEEPHEIGHT)
	{
		pos.Z = floorHeight + (old.Z - oldFloor);
	}
	else if (pos.Z == Z_ON_FLOOR)
	{
		const bool floatingPlayer = player != nullptr && (thing->flags & MF_NOGRAVITY) && old.Z != oldFloor;
		if (floatingPlayer || (player == nullptr && (thing->flags & MF_MISSILE)))
		{
			pos.Z = floorHeight + (old.Z - oldFloor);
			if (pos.Z + thing->Height > ceilingHeight)
			{
				pos.Z = ceilingHeight - thing->Height;
			}
		}
		else if (player != nullptr)
		{
			pos.Z = floorHeight;
			if ((flags & TPF_FDCOMPAT) && (level->i_compatflags2 & FloorDeathTeleportCompat) && floorHeight <= old.Z)
			{
				pos.Z = old.Z;
			}
		}
		else
		{
			pos.Z = floorHeight;
		}
	}

	static FActorHook preTeleport("PreTeleport");
	if (CallTeleportHook(preTeleport, thing, pos, angle, flags) == 0)
	{
		return false;
	}
	if (!P_TeleportMove(thing, pos, false, true))
	{
		return false;
	}
	if (player != nullptr)
	{
		player->viewz = thing->pos.Z + player->viewheight;
	}
	if (flags & TPF_KEEPANGLE)
	{
		angle = thing->Angles.Yaw.Degrees();
	}
	else
	{
		thing->Angles.Yaw = DAngle::fromDeg(angle);
	}
	if ((flags & TPF_SOURCEFOG) && !predicting)
	{
		P_SpawnTeleportFog(thing, old, true, true);
	}
	if ((flags & TPF_DESTFOG) && !predicting)
	{
		const TVector2<double> ahead = DAngle::fromDeg(angle).ToVector(20);
		const DVector2 fogSpot = level->GetPortalOffsetPosition(pos.X, pos.Y, ahead.X, ahead.Y);
		P_SpawnTeleportFog(thing, TVector3<double>(fogSpot.X, fogSpot.Y, thing->pos.Z), false, true);
		if (player != nullptr && *telezoom && !(flags & TPF_KEEPVELOCITY))
		{
			player->FOV = std::min(player->DesiredFOV + 45.f, 175.f);
		}
	}
	if (thing->player != nullptr && !(flags & TPF_KEEPVELOCITY) &&
		(!(flags & TPF_KEEPANGLE) || (flags & TPF_DESTFOG)))
	{
		thing->reactiontime = TeleportFreezeTime(thing);
	}
	if (thing->flags & MF_MISSILE)
	{
		const TVector2<double> velocity = DAngle::fromDeg(angle).ToVector(missileSpeed);
		thing->Vel.X = velocity.X;
		thing->Vel.Y = velocity.Y;
	}
	else if (!(flags & (TPF_KEEPANGLE | TPF_KEEPVELOCITY)))
	{
		thing->Vel = TVector3<double>(0, 0, 0);
		if (player != nullptr)
		{
			player->Vel = TVector2<double>(0, 0);
		}
	}
	static FActorHook postTeleport("PostTeleport");
	CallTeleportHook(postTeleport, thing, pos, angle, flags);
	return true;
}

AActor* FLevelLocals::SelectTeleDest(int tid, int tag, bool norandom, bool isplayer)
{
	if (forcedbcompatflags & BCOMPATF_BADTELEPORTERS)
	{
		tag = 0;
	}
	if (tid == 0)
	{
		if (tag == 0)
		{
			return nullptr;
		}
		FSectorTagIterator sectors(tagManager, tag);
		for (int index = sectors.Next(); index >= 0; index = sectors.Next())
		{
			TThinkerIterator<AActor> it(this);
			for (AActor* actor = it.Next(); actor != nullptr; actor = it.Next())
			{
				if (actor->Sector == &this->sectors[index] && IsDescendantOf(actor, NAME_TeleportDest))
				{
					return actor;
				}
			}
		}
		return nullptr;
	}

	auto counts = [&](AActor* actor) {
		return IsDescendantOf(actor, NAME_TeleportDest) && (tag == 0 || SectorHasTag(this, actor->Sector, tag));
	};
	int count = 0;
	ForEachWithTID(this, tid, [&](AActor* actor) {
		if (counts(actor)) count++;
		return true;
	});
	if (count == 0)
	{
		if (tag != 0)
		{
			return nullptr;
		}
		AActor* spot = nullptr;
		ForEachWithTID(this, tid, [&](AActor* actor) {
			if (!IsDescendantOf(actor, NAME_MapSpot)) return true;
			spot = actor;
			return false;
		});
		if (spot == nullptr)
		{
			ForEachWithTID(this, tid, [&](AActor* actor) {
				if (actor->flags & MF_SOLID) return true;
				spot = actor;
				return false;
			});
		}
		return spot;
	}
	int chosen = count;
	if (count > 1 && !norandom)
	{
		chosen = (isplayer ? pr_playerteleport() : pr_teleport()) % count + 1;
	}
	AActor* found = nullptr;
	ForEachWithTID(this, tid, [&](AActor* actor) {
		if (!counts(actor) || --chosen > 0) return true;
		found = actor;
		return false;
	});
	return found;
}

bool FLevelLocals::EV_Teleport(int tid, int tag, line_t* line, int side, AActor* thing, int flags)
{
	if (thing == nullptr || side != 0 || (thing->flags2 & MF2_NOTELEPORT))
	{
		return false;
	}
	AActor* dest = SelectTeleDest(tid, tag, false, IsRealPlayer(thing));
	if (dest == nullptr)
	{
		return false;
	}
	const bool rotate = (flags & (TPF_ROTATEBOOM | TPF_ROTATEBOOMINVERSE)) && line != nullptr;
	double turn = 0;
	TVector2<double> oldVelocity(0, 0);
	double z;
	if (rotate)
	{
		turn = dm_atan2(line->delta.Y, line->delta.X) * (180. / 3.14159265358979323846) - dest->Angles.Yaw.Degrees() + 90;
		if (flags & TPF_ROTATEBOOMINVERSE)
		{
			turn = -turn;
		}
		oldVelocity = TVector2<double>(thing->Vel.X, thing->Vel.Y);
		z = dest->pos.Z;
	}
	else
	{
		z = IsDescendantOf(dest, NAME_TeleportDest2) ? dest->pos.Z : Z_ON_FLOOR;
	}
	double angle = dest->Angles.Yaw.Degrees();
	if (thing->player != nullptr && (i_compatflags2 & BadAnglesCompat))
	{
		angle += 0.01;
	}
	if (!P_Teleport(thing, TVector3<double>(dest->pos.X, dest->pos.Y, z), angle, flags))
	{
		return false;
	}
	if (rotate)
	{
		thing->Angles.Yaw += DAngle::fromDeg(turn);
		const double c = DAngle::fromDeg(turn).Cos();
		const double s = DAngle::fromDeg(turn).Sin();
		const TVector2<double> v(thing->Vel.X, thing->Vel.Y);
		thing->Vel.X = v.X * c - v.Y * s;
		thing->Vel.Y = v.Y * c + v.X * s;
	}
	if (oldVelocity.X == 0 && oldVelocity.Y == 0 && IsRealPlayer(thing) && !IsPredicting(thing))
	{
		PlayIdle(thing);
	}
	return true;
}

bool FLevelLocals::EV_SilentLineTeleport(line_t* line, int side, AActor* thing, int id, int reverse)
{
	if (side != 0 || line == nullptr || thing == nullptr || (thing->flags2 & MF2_NOTELEPORT) || line->backsector == nullptr)
	{
		return false;
	}
	FLineIdIterator lines(tagManager, id);
	for (int index = lines.Next(); index >= 0; index = lines.Next())
	{
		line_t* exit = &this->lines[index];
		if (exit == line || exit->backsector == nullptr)
		{
			continue;
		}
		const TVector2<double> d(line->delta.X, line->delta.Y);
		const TVector2<double> start(line->v1->p.X, line->v1->p.Y);
		const TVector2<double> offset(thing->pos.X - start.X, thing->pos.Y - start.Y);
		const double lengthSquared = d.X * d.X + d.Y * d.Y;
		double fraction = 0;
		if (lengthSquared > 0)
		{
			const double along = offset.X * d.X + offset.Y * d.Y;
			fraction = along > 0 ? std::min(along / lengthSquared, 1.) : 0.;
		}
		const TVector2<double> perpendicular(offset.X - d.X * fraction, offset.Y - d.Y * fraction);

		const double radiansToDegrees = 180. / 3.14159265358979323846;
		double turn = (dm_atan2(exit->delta.Y, exit->delta.X) - dm_atan2(d.Y, d.X)) * radiansToDegrees;
		if (!reverse)
		{
			turn += 180;
		}
		const double along = reverse ? fraction : 1 - fraction;
		const double c = DAngle::fromDeg(turn).Cos();
		const double s = DAngle::fromDeg(turn).Sin();
		double x = perpendicular.X * c - perpendicular.Y * s + exit->v1->p.X + along * exit->delta.X;
		double y = perpendicular.X * s + perpendicular.Y * c + exit->v1->p.Y + along * exit->delta.Y;

		const bool stepdown = exit->frontsector->floorplane.ZatPoint(x, y) < exit->backsector->floorplane.ZatPoint(x, y);
		const bool wantedSide = reverse || (IsRealPlayer(thing) && stepdown);
		constexpr double nudge = 1. / 65536;
		auto onBackSide = [&]() {
			return exit->delta.X * (y - exit->v1->p.Y) + exit->delta.Y * (exit->v1->p.X - x) > nudge;
		};
		for (int tries = 0; tries < 10 && onBackSide() != wantedSide; tries++)
		{
			if (std::abs(d.X) > std::abs(d.Y))
			{
				y += (wantedSide == (d.X < 0)) ? -nudge : nudge;
			}
			else
			{
				x += (wantedSide == (d.Y < 0)) ? nudge : -nudge;
			}
		}
		const sector_t* floorSector = stepdown ? exit->backsector : exit->frontsector;
		const double z = (thing->pos.Z - thing->floorz) + floorSector->floorplane.ZatPoint(x, y);
		if (!P_TeleportMove(thing, TVector3<double>(x, y, z), false, true))
		{
			return false;
		}
		// The camera's next view is not interpolated across the jump.
		thing->renderflags |= 0x40000000;
		thing->Angles.Yaw += DAngle::fromDeg(turn);
		const TVector2<double> v(thing->Vel.X, thing->Vel.Y);
		thing->Vel.X = v.X * c - v.Y * s;
		thing->Vel.Y = v.Y * c + v.X * s;
		if (IsRealPlayer(thing))
		{
			player_t* player = thing->player;
			const TVector2<double> pv = player->Vel;
			player->Vel = TVector2<double>(pv.X * c - pv.Y * s, pv.Y * c + pv.X * s);
			static FActorHook calcHeight("CalcHeight", "PlayerPawn");
			const double savedDelta = player->deltaviewheight;
			player->deltaviewheight = 0;
			calcHeight.Call(thing, nullptr, 0, nullptr, 0);
			player->deltaviewheight = savedDelta;
		}
		return true;
	}
	return false;
}

bool FLevelLocals::EV_TeleportOther(int other_tid, int dest_tid, bool fog)
{
	if (other_tid == 0 || dest_tid == 0)
	{
		return false;
	}
	const int flags = fog ? (TPF_DESTFOG | TPF_SOURCEFOG) : TPF_KEEPANGLE;
	bool any = false;
	for (AActor* actor : ActorsWithTID(this, other_tid))
	{
		any |= EV_Teleport(dest_tid, 0, nullptr, 0, actor, flags);
	}
	return any;
}

bool DoGroupForOne(AActor* victim, AActor* source, AActor* dest, bool floorz, bool fog)
{
	const DAngle turn = DAngle::fromBam(dest->Angles.Yaw.BAMs() - source->Angles.Yaw.BAMs());
	const double ox = victim->pos.X - source->pos.X;
	const double oy = victim->pos.Y - source->pos.Y;
	const double c = turn.Cos();
	const double s = turn.Sin();
	const double x = ox * c - oy * s + dest->pos.X;
	const double y = ox * s + oy * c + dest->pos.Y;
	const double z = floorz ? Z_ON_FLOOR : dest->pos.Z + victim->pos.Z - source->pos.Z;
	const int flags = TPF_KEEPANGLE | (fog ? TPF_DESTFOG | TPF_SOURCEFOG : 0);
	const bool moved = P_Teleport(victim, TVector3<double>(x, y, z), 0, flags);
	victim->Angles.Yaw = (victim->Angles.Yaw + turn).Normalized360();
	return moved;
}

bool FLevelLocals::EV_TeleportGroup(int group_tid, AActor* victim, int source_tid, int dest_tid, bool moveSource, bool fog)
{
	AActor* source = source_tid != 0 ? FirstWithTID(this, source_tid) : nullptr;
	if (source == nullptr)
	{
		if (group_tid == 0 || dest_tid == 0)
		{
			return false;
		}
		const int flags = fog ? (TPF_DESTFOG | TPF_SOURCEFOG) : TPF_KEEPANGLE;
		bool any = false;
		for (AActor* actor : ActorsWithTID(this, group_tid))
		{
			any |= EV_Teleport(dest_tid, 0, nullptr, 0, actor, flags);
		}
		return any;
	}
	AActor* dest = FirstDestinationWithTID(this, dest_tid);
	if (dest == nullptr)
	{
		return false;
	}
	const bool floorz = !IsDescendantOf(dest, NAME_TeleportDest2);
	bool moved = false;
	if (group_tid == 0)
	{
		if (victim != nullptr)
		{
			moved = DoGroupForOne(victim, source, dest, floorz, fog);
		}
	}
	else
	{
		for (AActor* actor : ActorsWithTID(this, group_tid))
		{
			moved |= DoGroupForOne(actor, source, dest, floorz, fog);
		}
	}
	if (moveSource && moved)
	{
		P_Teleport(source, TVector3<double>(dest->pos.X, dest->pos.Y, floorz ? Z_ON_FLOOR : dest->pos.Z), 0,
			TPF_KEEPANGLE);
		source->Angles.Yaw = dest->Angles.Yaw;
		return true;
	}
	return moved;
}

bool FLevelLocals::EV_TeleportSector(int tag, int source_tid, int dest_tid, bool fog, int group_tid)
{
	AActor* source = source_tid != 0 ? FirstWithTID(this, source_tid) : nullptr;
	AActor* dest = FirstDestinationWithTID(this, dest_tid);
	if (source == nullptr || dest == nullptr)
	{
		return false;
	}
	const bool floorz = !IsDescendantOf(dest, NAME_TeleportDest2);
	bool moved = false;
	FSectorTagIterator sectors(tagManager, tag);
	for (int index = sectors.Next(); index >= 0; index = sectors.Next())
	{
		// Each move relinks the mover's touching nodes; the list is read
		// whole before anything moves.
		std::vector<AActor*> inside;
		for (auto* node = static_cast<msecnode_t*>(this->sectors[index].touching_thinglist); node != nullptr;
			 node = node->thingnext)
		{
			if (node->thing != nullptr && (group_tid == 0 || node->thing->tid == group_tid))
			{
				inside.push_back(node->thing);
			}
		}
		for (AActor* actor : inside)
		{
			moved |= DoGroupForOne(actor, source, dest, floorz, fog);
		}
	}
	return moved;
}

VELMOR_NATIVE(AActor, SpawnTeleportFog)
{
	VELMOR_NATIVE_SELF(AActor);
	const TVector3<double> pos(param[1].f, param[2].f, param[3].f);
	P_SpawnTeleportFog(self, pos, param[4].i != 0, param[5].i != 0);
	return 0;
}

VELMOR_NATIVE(AActor, Teleport)
{
	VELMOR_NATIVE_SELF(AActor);
	const TVector3<double> pos(param[1].f, param[2].f, param[3].f);
	return NativeReturnInt(ret, returnCount, P_Teleport(self, pos, param[4].f, param[5].i & ~TPF_FDCOMPAT));
}
