#include "simulation/actors/ai/monster_move.h"

#include <cmath>

#include "common/audio/sound/player_sounds.h"
#include "common/audio/sound/sndinfo.h"
#include "console/cvars.h"
#include "level/level_locals.h"
#include "utility/dmath.h"
#include "world/actor.h"
#include "simulation/actors/ai/monster_random.h"
#include "simulation/actors/missile_spawning.h"
#include "simulation/actors/shadow_blockers.h"
#include "world/player.h"
#include "world/world_state.h"
#include "simulation/movement/blockmap_iterators.h"
#include "simulation/movement/collision.h"
#include "simulation/movement/line_sides.h"
#include "simulation/movement/position_check.h"
#include "simulation/movement/sight.h"
#include "simulation/movement/touching_lists.h"
#include "simulation/movement/try_move.h"
#include "simulation/specials/actions/line_activation.h"
#include "simulation/specials/movers/ceilings.h"
#include "simulation/specials/movers/floors.h"
#include "simulation/specials/movers/platforms.h"
#include "utility/printf.h"

CVAR(Bool, nomonsterinterpolation, false, Archived | GlobalSection)

const double xspeed[8] = { 1, DIAGONAL_STEP, 0, -DIAGONAL_STEP, -1, -DIAGONAL_STEP, 0, DIAGONAL_STEP };
const double yspeed[8] = { 0, DIAGONAL_STEP, 1, DIAGONAL_STEP, 0, -DIAGONAL_STEP, -1, -DIAGONAL_STEP };
const dirtype_t opposite[9] = { DIR_WEST, DIR_SOUTHWEST, DIR_SOUTH, DIR_SOUTHEAST, DIR_EAST, DIR_NORTHEAST,
	DIR_NORTH, DIR_NORTHWEST, DIR_NONE };
const dirtype_t diags[4] = { DIR_NORTHWEST, DIR_NORTHEAST, DIR_SOUTHWEST, DIR_SOUTHEAST };

namespace
{

bool FloorIsPlatform(sector_t* sector)
{
	DThinker* mover = LiveSlot(sector->floordata);
	return mover != nullptr && mover->IsKindOf(RUNTIME_CLASS(DPlat));
}

// The direction of the sector's ceiling mover when it is a crusher; 0 for
// none.
int CrusherDirection(sector_t* sector)
{
	DThinker* mover = LiveSlot(sector->ceilingdata);
	if (mover == nullptr || !mover->IsKindOf(RUNTIME_CLASS(DCeiling)))
	{
		return 0;
	}
	const auto* ceiling = static_cast<DCeiling*>(mover);
	return ceiling->m_Crush >= 1 ? ceiling->m_Direction : 0;
}

// The sectors the actor touches, in list order; an actor whose touching
// list is not built yet touches its own sector only.
void TouchedSectors(AActor* actor, TArray<sector_t*>& sectors)
{
	if (actor->SectorNodes == nullptr)
	{
		if (actor->Sector != nullptr) sectors.Push(actor->Sector);
		return;
	}
	for (msecnode_t* node = actor->SectorNodes; node != nullptr; node = node->thingnext)
	{
		sectors.Push(node->sector);
	}
}

// One step of a walk; the lines a refused step ran into are kept in tm for
// the doors and switches the walker may use.
bool TryStep(AActor* actor, const TVector2<double>& pos, int dropoff, FCheckPosition& tm)
{
	const bool moved = P_TryMove(actor, DVector2(pos.X, pos.Y), dropoff, nullptr, tm);
	tm.spechit.Clear();
	for (const FSpecialHit& hit : specialhits)
	{
		tm.spechit.Push(hit.line);
	}
	return moved;
}

uint32_t CompatFlags() { return Level != nullptr ? Level->i_compatflags : 0; }
uint32_t CompatFlags2() { return Level != nullptr ? Level->i_compatflags2 : 0; }
uint32_t LevelFlags3() { return Level != nullptr ? Level->flags3 : 0; }

bool IsBouncerFloat(const AActor* actor)
{
	return (actor->bounceflags & BOUNCE_MBFBOUNCER) && actor->health > 0 && actor->SeeState != nullptr &&
		(actor->flags & MF_FLOAT);
}

bool WalksFreeOfFloor(const AActor* actor)
{
	return (actor->flags & MF_NOGRAVITY) || (actor->flags6 & MF6_CANJUMP) || IsBouncerFloat(actor);
}

bool OnLift(AActor* actor)
{
	sector_t* sector = actor->Sector;
	if (sector == nullptr)
	{
		return false;
	}
	return FloorIsPlatform(sector) || (sector->MoreFlags & SECMF_LIFT);
}

AActor* LiveTarget(AActor* actor)
{
	AActor* target = actor->target;
	if (target != nullptr && (target->Flags & FlagDestroyed))
	{
		return nullptr;
	}
	return target;
}

// The lowest floor under the actor's position; flat floors only until
// sloped floors walk.
double FloorAt(const sector_t* sector, double x, double y)
{
	const secplane_t& plane = sector->floorplane;
	return (plane.D + plane.normal.X * x + plane.normal.Y * y) * plane.negiC;
}

bool TryDirection(AActor* actor, int direction, bool tried[NUMDIRS])
{
	tried[direction] = true;
	actor->movedir = uint8_t(direction);
	return P_SmartMove(actor);
}

// One step of the walk without the lift and hazard bookkeeping.
bool WalkStep(AActor* actor)
{
	if (actor->flags2 & MF2_BLASTED)
	{
		return true;
	}
	if (actor->movedir >= DIR_NONE)
	{
		actor->movedir = DIR_NONE;
		return false;
	}
	if (!WalksFreeOfFloor(actor) && actor->pos.Z > actor->floorz && !(actor->flags2 & MF2_ONMOBJ))
	{
		return false;
	}

	int dropoff = 0;
	AActor* target = actor->target;
	if ((actor->flags6 & MF6_JUMPDOWN) && target != nullptr && !(LevelFlags3() & LEVEL3_NOJUMPDOWN) &&
		!((target->flags & MF_FRIENDLY) && (actor->flags & MF_FRIENDLY)))
	{
		const TVector2<double> toTarget(target->pos.X - actor->pos.X, target->pos.Y - actor->pos.Y);
		if (toTarget.Length() < 144 && pr_dropoff() < 235)
		{
			dropoff = 2;
		}
	}

	double speed = actor->Speed;
	double movefactor = 0.03125;
	double friction = 0.90625;
	if ((CompatFlags() & COMPATF_MBFMONSTERMOVE) && !(actor->flags8 & MF8_NOFRICTION))
	{
		movefactor = P_GetMoveFactor(actor, &friction);
		if (friction < 0.90625)
		{
			speed = actor->Speed * (0.03125 - (0.03125 - movefactor) / 2) * 32;
			if (speed == 0)
			{
				speed = actor->Speed;
			}
		}
	}

	TVector2<double> delta(speed * xspeed[actor->movedir], speed * yspeed[actor->movedir]);
	const TVector3<double> origin = actor->pos;
	TVector2<double> start(origin.X, origin.Y);
	const double maxStep = actor->radius - 1;
	int steps = 1;
	if (maxStep > 0)
	{
		const double largest = std::max(std::fabs(delta.X), std::fabs(delta.Y));
		if (largest > maxStep)
		{
			steps = int(largest / maxStep) + 1;
		}
	}

	FCheckPosition tm;
	tm.FromPMove = true;
	bool moved = true;
	for (int i = 1; i <= steps; i++)
	{
		const TVector2<double> tried(start.X + delta.X * i / steps, start.Y + delta.Y * i / steps);
		const DAngle yawBefore = actor->Angles.Yaw;
		moved = TryStep(actor, tried, dropoff, tm);
		if (!moved)
		{
			break;
		}
		if (steps > 1 && (actor->pos.X != tried.X || actor->pos.Y != tried.Y))
		{
			// A portal took the actor elsewhere: the rest of the walk goes on
			// from where it came out, turned as the portal turned it.
			const int32_t turn = int32_t((actor->Angles.Yaw - yawBefore).BAMs());
			if (turn != 0)
			{
				const DAngle angle = DAngle::fromBam(turn);
				const double c = angle.Cos(), s = angle.Sin();
				delta = TVector2<double>(delta.X * c - delta.Y * s, delta.X * s + delta.Y * c);
			}
			start = TVector2<double>(actor->pos.X - delta.X * i / steps, actor->pos.Y - delta.Y * i / steps);
		}
	}

	if (nomonsterinterpolation)
	{
		actor->Prev = actor->pos;
		actor->PrevRotation = actor->Angles;
		actor->PrevSectorGroup = actor->Sector != nullptr ? actor->Sector->PortalGroup : 0;
	}

	if (moved && friction > 0.90625)
	{
		// Ice: the step only pushes; momentum carries the actor from where
		// it stood.
		actor->SetOrigin(origin.X, origin.Y, origin.Z, false);
		actor->Vel.X += delta.X * movefactor * 8;
		actor->Vel.Y += delta.Y * movefactor * 8;
	}

	if (moved)
	{
		if (!WalksFreeOfFloor(actor) && !(actor->flags2 & MF2_ONMOBJ))
		{
			if (actor->pos.Z < actor->floorz)
			{
				actor->pos.Z = actor->floorz;
			}
			else if (actor->pos.Z - actor->floorz <= actor->MaxStepHeight)
			{
				const double oldZ = actor->pos.Z;
				actor->pos.Z = actor->floorz;
				if (!P_TestMobjZ(actor))
				{
					actor->pos.Z = oldZ;
				}
			}
		}
		actor->flags &= ~MF_INFLOAT;
		return true;
	}

	if (((actor->flags6 & MF6_CANJUMP) || IsBouncerFloat(actor) || (actor->flags & MF_FLOAT)) && tm.floatok)
	{
		const double oldZ = actor->pos.Z;
		actor->pos.Z += actor->pos.Z < tm.floorz ? actor->FloatSpeed : -actor->FloatSpeed;
		if (P_TestMobjZ(actor))
		{
			actor->flags |= MF_INFLOAT;
			return true;
		}
		actor->pos.Z = oldZ;
	}

	if (tm.spechit.Size() == 0)
	{
		return false;
	}
	actor->movedir = DIR_NONE;
	if (actor->flags6 & MF6_NOTRIGGER)
	{
		tm.spechit.Clear();
		return false;
	}
	int good = 0;
	while (tm.spechit.Size() > 0)
	{
		line_t* line = tm.spechit.Last();
		tm.spechit.Pop();
		bool activated = false;
		if (actor->flags4 & MF4_CANUSEWALLS)
		{
			activated = P_ActivateLine(line, actor, 0, SPAC_Use);
		}
		else if (actor->flags2 & MF2_CANPUSHWALLS)
		{
			activated = P_ActivateLine(line, actor, 0, SPAC_Push);
		}
		if (activated)
		{
			good |= line == actor->BlockingLine ? 1 : 2;
		}
	}
	if (good == 0)
	{
		return false;
	}
	// A monster that opened the door in its way mostly waits for it; one
	// that only set off other lines mostly turns away.
	return (pr_opendoor() < 203) == bool(good & 1);
}

}

AActor* FindShadowBlocker(AActor* self, AActor* other, double z)
{
	double penalty = 1;
	return TraceForShadowBlocker(self, other, penalty, TVector3<double>(self->pos.X, self->pos.Y, z));
}

FSoundID PlayerSoundOf(AActor* actor, FName name)
{
	const FSoundID sound = FSoundID(GlobalSoundEngine->FindSound(name.GetChars()));
	if (!sound.isvalid() || !(S_PlayerSoundFlags(sound) & SND_PlayerTemplate))
	{
		return sound;
	}
	return GlobalSoundEngine->FindSkinnedSound(actor, sound);
}

bool P_CheckTags(sector_t* sector1, sector_t* sector2)
{
	if (sector1 == nullptr || sector2 == nullptr || Level == nullptr)
	{
		return sector1 == sector2;
	}
	const FTagManager& tags = Level->tagManager;
	if (!tags.SectorHasTags(sector1->sectornum) || !tags.SectorHasTags(sector2->sectornum))
	{
		return sector1 == sector2;
	}
	return tags.GetFirstSectorTag(sector1->sectornum) == tags.GetFirstSectorTag(sector2->sectornum);
}

int P_SectorDamageThreat(AActor* actor)
{
	TArray<sector_t*> sectors;
	TouchedSectors(actor, sectors);
	int directions = 0;
	for (sector_t* sector : sectors)
	{
		directions |= CrusherDirection(sector);
		if (!(actor->flags9 & MF9_NOSECTORDAMAGE) && sector->damageamount >= 1 &&
			((sector->MoreFlags & SECMF_HARMINAIR) || std::fabs(actor->pos.Z - FloorAt(sector, actor->pos.X, actor->pos.Y)) <= 1 / 65536. ||
				actor->waterlevel != 0))
		{
			if (actor->player != nullptr || (sector->MoreFlags & SECMF_HURTMONSTERS))
			{
				return -1;
			}
			return 0;
		}
	}
	return directions;
}

bool P_SmartMove(AActor* actor)
{
	AActor* target = LiveTarget(actor);
	const bool avoidHazards = (CompatFlags2() & COMPATF2_AVOID_HAZARDS) || (actor->flags8 & MF8_AVOIDHAZARDS);
	bool onLift = false;
	if (((actor->flags8 & MF8_STAYONLIFT) || (CompatFlags2() & COMPATF2_STAYONLIFT)) && target != nullptr &&
		target->health >= 1 && OnLift(actor))
	{
		onLift = P_CheckTags(target->Sector, actor->Sector);
	}
	const bool underDamage = avoidHazards && P_SectorDamageThreat(actor) != 0;

	if (!WalkStep(actor))
	{
		return false;
	}

	if (onLift && pr_stayonlift() < 230 && !OnLift(actor))
	{
		actor->movedir = DIR_NONE;
	}
	else if (avoidHazards && !underDamage)
	{
		const int threat = P_SectorDamageThreat(actor);
		if (threat < 0 || (threat > 0 && pr_avoidcrush() < 200))
		{
			actor->movedir = DIR_NONE;
		}
	}
	if (actor->flags2 & MF2_FLOORCLIP)
	{
		actor->AdjustFloorClip();
	}
	return true;
}

bool P_TryWalk(AActor* actor)
{
	if (!P_SmartMove(actor))
	{
		return false;
	}
	actor->movecount = int16_t(pr_trywalk() & 15);
	return true;
}

void P_DoNewChaseDir(AActor* actor, double deltax, double deltay)
{
	bool tried[NUMDIRS] = {};
	const dirtype_t olddir = dirtype_t(actor->movedir < NUMDIRS ? int(actor->movedir) : int(DIR_NONE));
	const dirtype_t turnaround = opposite[olddir];
	const bool avoiding = (actor->flags5 & MF5_AVOIDINGDROPOFF) != 0;

	dirtype_t d[2];
	d[0] = deltax > 10 ? DIR_EAST : deltax < -10 ? DIR_WEST : DIR_NONE;
	d[1] = deltay < -10 ? DIR_SOUTH : deltay > 10 ? DIR_NORTH : DIR_NONE;

	auto finish = [actor]() { actor->movecount = int16_t(pr_trywalk() & 15); };

	if (d[0] != DIR_NONE && d[1] != DIR_NONE)
	{
		const dirtype_t diagonal = diags[(deltay < 0 ? 2 : 0) + (deltax > 0 ? 1 : 0)];
		if (diagonal != turnaround && TryDirection(actor, diagonal, tried))
		{
			return finish();
		}
	}

	if (!avoiding)
	{
		if (pr_newchasedir() > 200 || std::fabs(deltay) > std::fabs(deltax))
		{
			std::swap(d[0], d[1]);
		}
		for (dirtype_t& choice : d)
		{
			if (choice == turnaround)
			{
				choice = DIR_NONE;
			}
		}
	}

	for (dirtype_t choice : d)
	{
		if (choice != DIR_NONE && !tried[choice] && TryDirection(actor, choice, tried))
		{
			return finish();
		}
	}

	if (olddir != DIR_NONE && !avoiding && !tried[olddir] && TryDirection(actor, olddir, tried))
	{
		return finish();
	}

	if (pr_newchasedir() & 1)
	{
		for (int tdir = DIR_EAST; tdir <= DIR_SOUTHEAST; tdir++)
		{
			if (tdir != turnaround && !tried[tdir] && TryDirection(actor, tdir, tried))
			{
				return finish();
			}
		}
	}
	else
	{
		for (int tdir = DIR_SOUTHEAST; tdir >= DIR_EAST; tdir--)
		{
			if (tdir != turnaround && !tried[tdir] && TryDirection(actor, tdir, tried))
			{
				return finish();
			}
		}
	}

	if (turnaround != DIR_NONE && !tried[turnaround] && TryDirection(actor, turnaround, tried))
	{
		return finish();
	}

	actor->movedir = DIR_NONE;
}

void P_NewChaseDir(AActor* actor)
{
	actor->strafecount = 0;
	AActor* target = actor->target;
	AActor* goal = actor->goal;
	TVector2<double> delta;
	if (((actor->flags5 & MF5_CHASEGOAL) || (goal != nullptr && target == goal)) && goal != nullptr)
	{
		delta = TVector2<double>(goal->pos.X - actor->pos.X, goal->pos.Y - actor->pos.Y);
	}
	else if (target == nullptr)
	{
		Printf("P_NewChaseDir: called with no target\n");
		P_RandomChaseDir(actor);
		return;
	}
	else
	{
		delta = TVector2<double>(target->pos.X - actor->pos.X, target->pos.Y - actor->pos.Y);
		if (!(actor->flags6 & MF6_NOFEAR))
		{
			const bool frightening = (target->player != nullptr && (target->player->cheats & 0x400)) ||
				(actor->flags4 & MF4_FRIGHTENED) || (target->flags8 & MF8_FRIGHTENING);
			if (frightening)
			{
				delta = -delta;
			}
		}
	}

	if (actor->floorz - actor->dropoffz > actor->MaxDropOffHeight && actor->pos.Z <= actor->floorz &&
		!(actor->flags & (MF_DROPOFF | MF_FLOAT)) && !(actor->flags2 & MF2_ONMOBJ) &&
		!(CompatFlags() & COMPATF_DROPOFF) && Level != nullptr)
	{
		// Standing on a ledge: walk away from every edge the body hangs
		// over before anything else.
		const FBoundingBox box(actor->pos.X, actor->pos.Y, actor->radius);
		FBlockLinesIterator lines(Level, box);
		TVector2<double> escape(0, 0);
		for (line_t* line; (line = lines.Next()) != nullptr;)
		{
			if (line->backsector == nullptr || box.right <= line->bbox[BOXLEFT] || box.left >= line->bbox[BOXRIGHT] ||
				box.top <= line->bbox[BOXBOTTOM] || box.bottom >= line->bbox[BOXTOP] || BoxOnLineSide(box, line) != -1)
			{
				continue;
			}
			const double front = FloorAt(line->frontsector, actor->pos.X, actor->pos.Y);
			const double back = FloorAt(line->backsector, actor->pos.X, actor->pos.Y);
			DAngle angle = DAngle::fromRad(dm_atan2(line->delta.Y, line->delta.X));
			if (back == actor->pos.Z && front < actor->pos.Z - actor->MaxDropOffHeight)
			{
			}
			else if (front == actor->pos.Z && back < actor->pos.Z - actor->MaxDropOffHeight)
			{
				angle += DAngle::fromDeg(180.);
			}
			else
			{
				continue;
			}
			const DAngle binary = DAngle::fromBam(angle.BAMs());
			escape.X -= 32 * binary.Sin();
			escape.Y += 32 * binary.Cos();
		}
		if (escape.X != 0 || escape.Y != 0)
		{
			actor->flags5 |= MF5_AVOIDINGDROPOFF;
			P_DoNewChaseDir(actor, escape.X, escape.Y);
			actor->flags5 &= ~MF5_AVOIDINGDROPOFF;
			actor->movecount = 1;
			return;
		}
	}

	if (target != nullptr && target->health > 0 && !((target->flags & MF_FRIENDLY) && (actor->flags & MF_FRIENDLY)) &&
		target != goal && ((actor->flags3 & MF3_AVOIDMELEE) || (LevelFlags3() & LEVEL3_AVOIDMELEE)))
	{
		const double distance = TVector2<double>(target->pos.X - actor->pos.X, target->pos.Y - actor->pos.Y).Length();
		if (target->player == nullptr && target->MissileState == nullptr &&
			distance < (target->meleerange + target->radius) * 2)
		{
			actor->strafecount = int16_t(pr_enemystrafe() & 15);
			delta = -delta;
		}
	}

	P_DoNewChaseDir(actor, delta.X, delta.Y);
	if (actor->strafecount != 0)
	{
		actor->movecount = actor->strafecount;
	}
}

void P_RandomChaseDir(AActor* actor)
{
	const int olddirValue = actor->movedir < NUMDIRS ? int(actor->movedir) : int(DIR_NONE);
	int olddir = olddirValue;
	const dirtype_t turnaround = opposite[olddir];

	auto walked = [actor]() { actor->movecount = int16_t(pr_trywalk() & 15); };

	if ((actor->flags & MF_FRIENDLY) && !(actor->flags8 & MF8_DONTFOLLOWPLAYERS))
	{
		int playerIndex = 0;
		if (actor->FriendPlayer != 0)
		{
			playerIndex = actor->FriendPlayer - 1;
		}
		else if (multiplayer)
		{
			int i = pr_newchasedir() & 7;
			for (int count = 0; count < MAXPLAYERS && !playeringame[i]; count++)
			{
				i = (i + 1) & 7;
			}
			playerIndex = i;
		}
		AActor* leader = playeringame[playerIndex] ? players[playerIndex].mo : nullptr;
		if (leader != nullptr &&
			((pr_newchasedir() & 1) || !P_CheckSight(actor, leader, 0)))
		{
			const double deltax = leader->pos.X - actor->pos.X;
			const double deltay = leader->pos.Y - actor->pos.Y;
			dirtype_t d[2];
			d[0] = deltax > 128 ? DIR_EAST : deltax < -128 ? DIR_WEST : DIR_NONE;
			d[1] = deltay < -128 ? DIR_SOUTH : deltay > 128 ? DIR_NORTH : DIR_NONE;
			if (d[0] != DIR_NONE && d[1] != DIR_NONE)
			{
				actor->movedir = diags[(deltay < 0 ? 2 : 0) + (deltax > 0 ? 1 : 0)];
				if (actor->movedir != turnaround && P_TryWalk(actor))
				{
					return;
				}
			}
			if (pr_newchasedir() > 200 || std::fabs(deltay) > std::fabs(deltax))
			{
				std::swap(d[0], d[1]);
			}
			if (d[0] != DIR_NONE && d[0] != turnaround)
			{
				actor->movedir = d[0];
				if (P_SmartMove(actor))
				{
					return walked();
				}
			}
			if (d[1] != DIR_NONE && d[1] != turnaround)
			{
				actor->movedir = d[1];
				if (P_TryWalk(actor))
				{
					return;
				}
			}
		}
	}

	if (pr_newchasedir() < 150)
	{
		if (P_SmartMove(actor))
		{
			return walked();
		}
	}

	const int turn = (pr_newchasedir() & 1) ? 7 : 1;
	if (olddir == DIR_NONE)
	{
		olddir = pr_newchasedir() & 7;
	}
	for (int tdir = (olddir + turn) & 7; tdir != olddir; tdir = (tdir + turn) & 7)
	{
		if (tdir != turnaround)
		{
			actor->movedir = uint8_t(tdir);
			if (P_SmartMove(actor))
			{
				return walked();
			}
		}
	}

	if (turnaround != DIR_NONE)
	{
		actor->movedir = turnaround;
		if (P_SmartMove(actor))
		{
			walked();
			actor->movecount = int16_t(pr_newchasedir() & 15);
			return;
		}
	}

	actor->movedir = DIR_NONE;
}

void A_Wander(AActor* actor, int flags)
{
	actor->flags4 &= ~MF4_INCOMBAT;
	if ((actor->flags4 & MF4_STANDSTILL) || (actor->flags5 & MF5_INCONVERSATION))
	{
		return;
	}
	if (actor->reactiontime != 0)
	{
		actor->reactiontime--;
		return;
	}
	if (!(flags & CHASE_NODIRECTIONTURN) && actor->movedir < 8)
	{
		actor->Angles.Yaw = DAngle::fromDeg(std::floor(actor->Angles.Yaw.Degrees() / 45) * 45);
		const double difference = (DAngle::fromDeg(actor->movedir * 45.) - actor->Angles.Yaw).Normalized180().Degrees();
		if (difference < 0)
		{
			actor->Angles.Yaw -= DAngle::fromDeg(45.);
		}
		else if (difference > 0)
		{
			actor->Angles.Yaw += DAngle::fromDeg(45.);
		}
	}
	if (--actor->movecount < 0 && !(flags & CHASE_NORANDOMTURN))
	{
		P_RandomChaseDir(actor);
		actor->movecount += 5;
		return;
	}
	if (!P_SmartMove(actor) && !(flags & CHASE_STOPIFBLOCKED))
	{
		P_RandomChaseDir(actor);
		actor->movecount += 5;
	}
}
