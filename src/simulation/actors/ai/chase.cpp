#include "simulation/actors/ai/chase.h"

#include <algorithm>
#include <cmath>

#include "console/cvars.h"
#include "world/world_state.h"
#include "level/level_locals.h"
#include "level/mapinfo/skills.h"
#include "world/actor_info.h"
#include "world/actor.h"
#include "simulation/actors/ai/facing.h"
#include "simulation/actors/ai/monster_random.h"
#include "simulation/actors/ai/monster_support.h"
#include "simulation/actors/ai/target_acquisition.h"
#include "simulation/specials/actions/specials.h"
#include "world/player.h"
#include "level/gamedefs/game_info.h"
#include "simulation/actors/aiming.h"
#include "simulation/movement/line_trace.h"
#include "simulation/movement/sight.h"
#include "simulation/movement/try_move.h"
#include "simulation/actors/ai/monster_move.h"

namespace
{

// Sector flag: nobody standing here attacks.
constexpr uint32_t SECF_NOATTACK = 0x800;
// The fast chasers' sideways dash.
constexpr double FASTCHASE_STRAFE_SPEED = 13;

bool NoAttackHere(const AActor* actor)
{
	return actor->Sector != nullptr && (actor->Sector->Flags & SECF_NOATTACK);
}

void TurnTowardMoveDir(AActor* actor)
{
	if (actor->movedir >= 8)
	{
		return;
	}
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

// INCHASE must not survive a chase that a script error cut short, or the
// monster would never chase again.
struct ChaseScope
{
	explicit ChaseScope(AActor* chaser) : actor(chaser) { actor->flags7 |= MF7_INCHASE; }
	~ChaseScope() { actor->flags7 &= ~MF7_INCHASE; }
	AActor* actor;
};

}

namespace
{

// Patrol points and their specials are script classes; without them a
// reached goal runs nothing and ends the patrol.
void ReachGoal(AActor* actor, AActor* goal)
{
	FLevelLocals* level = actor->Level;
	if (PClass* specialClass = FindActorClass("PatrolSpecial"); specialClass != nullptr && goal->tid != 0)
	{
		for (AActor* spot = NextWithTid(level, goal->tid, nullptr); spot != nullptr;
			spot = NextWithTid(level, goal->tid, spot))
		{
			if (spot->IsKindOf(specialClass))
			{
				P_ExecuteSpecial(level, spot->special, nullptr, actor, false, spot->args[0], spot->args[1],
					spot->args[2], spot->args[3], spot->args[4]);
			}
		}
	}
	const DAngle goalYaw = goal->Angles.Yaw;
	AActor* next = FirstWithTidOfClass(level, goal->args[0], FindActorClass("PatrolPoint"));
	int delay = 0;
	if (next != nullptr && actor->target.Get() == goal)
	{
		delay = next->args[1];
		actor->reactiontime = delay * TICRATE + (level != nullptr ? level->maptime : 0);
	}
	else
	{
		actor->reactiontime = GetDefaultByType(actor->GetClass())->reactiontime;
		actor->Angles.Yaw = goalYaw;
	}
	if (actor->target.Get() == goal)
	{
		actor->target = nullptr;
	}
	actor->flags |= MF_JUSTATTACKED;
	if (next != nullptr && delay != 0)
	{
		actor->flags4 |= MF4_INCOMBAT;
		actor->SetIdle();
	}
	actor->goal = next;
}

}

bool P_HitFriend(AActor* actor)
{
	AActor* target = actor->target;
	if (!(actor->flags & MF_FRIENDLY) || target == nullptr)
	{
		return false;
	}
	FTranslatedLineTarget found;
	P_AimLineAttack(actor, AngleTo(actor, target), Distance2D(actor, target), &found, DAngle::fromDeg(0.), ALF_CHECK3D);
	AActor* hit = found.linetarget;
	return hit != nullptr && hit != target && IsFriend(actor, hit);
}

bool P_CheckMeleeRange(AActor* actor, double range)
{
	AActor* target = actor->target;
	if (target == nullptr)
	{
		return false;
	}
	if (range < 0)
	{
		range = actor->meleerange;
	}
	if (Distance2D(actor, target) >= range + target->radius)
	{
		return false;
	}
	if (target == actor->goal)
	{
		return true;
	}
	if (NoAttackHere(actor))
	{
		return false;
	}
	if (!(actor->flags5 & MF5_NOVERTICALMELEERANGE) &&
		(target->pos.Z > actor->pos.Z + actor->Height || target->pos.Z + target->Height < actor->pos.Z))
	{
		return false;
	}
	if (IsFriend(actor, target))
	{
		return false;
	}
	return P_CheckSight(actor, target, 0);
}

bool CheckMissileRange(AActor* actor)
{
	AActor* target = actor->target;
	if (target == nullptr || NoAttackHere(actor) || !P_CheckSight(actor, target, SF_SEEPASTBLOCKEVERYTHING))
	{
		return false;
	}
	if (actor->flags & MF_JUSTHIT)
	{
		// The target just hurt it: fire back.
		actor->flags &= ~MF_JUSTHIT;
		if (!(actor->flags & MF_FRIENDLY))
		{
			return true;
		}
		if (target->health <= 0)
		{
			return false;
		}
		if (!IsFriend(actor, target))
		{
			return true;
		}
		if (target->player != nullptr || !(target->flags & MF_JUSTHIT))
		{
			return pr_defect() > 128;
		}
		return false;
	}
	if (actor->reactiontime != 0 || IsFriend(actor, target))
	{
		return false;
	}
	if ((actor->flags & MF_FRIENDLY) && P_HitFriend(actor))
	{
		return false;
	}
	double distance = Distance2D(actor, target) - 64;
	if (actor->MeleeState == nullptr)
	{
		distance -= 128;
	}
	if (actor->maxtargetrange > 0 && distance > actor->maxtargetrange)
	{
		return false;
	}
	if (actor->MeleeState != nullptr && distance < actor->meleethreshold)
	{
		return false;
	}
	const int chance = std::min(int(distance * actor->missilechancemult),
		int(actor->MinMissileChance * G_SkillProperty(SKILLP_Aggressiveness)));
	return pr_checkmissilerange() >= chance;
}

void A_DoChase(AActor* actor, bool fastchase, FState* meleestate, FState* missilestate, bool playactive,
	bool nightmarefast, bool dontmove, int flags)
{
	if ((actor->flags5 & MF5_INCONVERSATION) || (actor->flags7 & MF7_INCHASE))
	{
		return;
	}
	ChaseScope scope(actor);

	if (actor->flags & MF_STEALTH)
	{
		actor->visdir = -1;
	}
	if (actor->reactiontime != 0)
	{
		actor->reactiontime--;
	}
	AActor* target = actor->target;
	if (target != nullptr && target != actor->goal &&
		((target->renderflags & RF_INVISIBLE) || (target->flags8 & MF8_MINVISIBLE)))
	{
		actor->target = nullptr;
	}
	if (actor->threshold != 0)
	{
		if (actor->target == nullptr || actor->target->health <= 0)
		{
			actor->threshold = 0;
		}
		else
		{
			actor->threshold--;
		}
	}
	if (nightmarefast && G_SkillProperty(SKILLP_FastMonsters) && actor->tics >= 4)
	{
		actor->tics = std::max(actor->tics - actor->tics / 2, 3);
	}
	if (actor->strafecount != 0)
	{
		A_Face(actor, actor->target, 0, 270);
	}
	else if (!(flags & CHASE_NODIRECTIONTURN))
	{
		TurnTowardMoveDir(actor);
	}

	target = actor->target;
	if (target != nullptr && target != actor->goal && (target->health <= 0 || IsFriend(actor, target)))
	{
		actor->target = nullptr;
	}

	if ((actor->flags & MF_FRIENDLY) && actor->target == nullptr)
	{
		int number = 0;
		if (actor->FriendPlayer != 0)
		{
			number = actor->FriendPlayer - 1;
		}
		else if (multiplayer)
		{
			number = pr_newchasedir() & 7;
			for (int count = 0; count < MAXPLAYERS && !playeringame[number]; count++)
			{
				number = (number + 1) & 7;
			}
		}
		AActor* attacker = players[number].attacker;
		if (attacker != nullptr && attacker->health > 0 && (attacker->flags & MF_SHOOTABLE) && pr_newchasedir() < 80)
		{
			if (!(attacker->flags & MF_FRIENDLY) ||
				(deathmatch && actor->FriendPlayer != 0 && attacker->FriendPlayer != 0 &&
					actor->FriendPlayer != attacker->FriendPlayer))
			{
				actor->target = attacker;
			}
		}
	}

	target = actor->target;
	if (target == nullptr || !(target->flags & MF_SHOOTABLE))
	{
		if (target != nullptr && (target->flags2 & MF2_NONSHOOTABLE))
		{
			actor->lastenemy = target;
			actor->threshold = 0;
		}
		if (P_LookForPlayers(actor, !(flags & CHASE_DONTLOOKALLAROUND), nullptr) && actor->target.Get() != actor->goal.Get())
		{
			return;
		}
		if (actor->target == nullptr)
		{
			if ((flags & CHASE_DONTIDLE) || (actor->flags & MF_FRIENDLY))
			{
				if (!dontmove)
				{
					A_Wander(actor);
				}
			}
			else
			{
				actor->SetIdle();
			}
			return;
		}
	}

	if (actor->flags & MF_JUSTATTACKED)
	{
		actor->flags &= ~MF_JUSTATTACKED;
		if (!actor->isFast() && !dontmove && !(flags & (CHASE_NOPOSTATTACKTURN | CHASE_STOPIFBLOCKED)))
		{
			P_NewChaseDir(actor);
		}
		if (flags & CHASE_STOPIFBLOCKED)
		{
			actor->movecount = int16_t(pr_trywalk() & 15);
		}
		return;
	}

	bool walkOnly = false;
	AActor* goal = actor->goal;
	if (goal != nullptr && (actor->target.Get() == goal || (actor->flags5 & MF5_CHASEGOAL)))
	{
		AActor* savedTarget = actor->target;
		actor->target = goal;
		const bool reached = P_CheckMeleeRange(actor);
		actor->target = savedTarget;
		if (reached)
		{
			ReachGoal(actor, goal);
			return;
		}
		walkOnly = actor->goal.Get() == actor->target.Get();
	}

	if (!walkOnly)
	{
		if (fastchase && !dontmove)
		{
			if (actor->FastChaseStrafeCount > 0)
			{
				actor->FastChaseStrafeCount--;
			}
			else
			{
				actor->FastChaseStrafeCount = 0;
				actor->Vel.X = actor->Vel.Y = 0;
				if (Distance2D(actor, actor->target) < 640 && pr_chase() < 100)
				{
					DAngle angle = AngleTo(actor, actor->target);
					angle += DAngle::fromDeg(pr_chase() < 128 ? 90. : -90.);
					actor->Vel.X = FASTCHASE_STRAFE_SPEED * angle.Cos();
					actor->Vel.Y = FASTCHASE_STRAFE_SPEED * angle.Sin();
					actor->FastChaseStrafeCount = 3;
				}
			}
		}

		AActor* current = actor->target;
		const bool frightened = (current->player != nullptr && (current->player->cheats & CF_FRIGHTENING)) ||
			(current->flags8 & MF8_FRIGHTENING) || (actor->flags4 & MF4_FRIGHTENED);
		if (!frightened || pr_scaredycat() <= 42)
		{
			if (meleestate != nullptr && P_CheckMeleeRange(actor))
			{
				actor->SetState(meleestate);
				return;
			}
			if (missilestate != nullptr && (actor->isFast() || actor->movecount == 0) && CheckMissileRange(actor))
			{
				actor->SetState(missilestate);
				actor->flags |= MF_JUSTATTACKED;
				actor->flags4 |= MF4_INCOMBAT;
				return;
			}
		}

		if ((multiplayer || actor->TIDtoHate != 0) && actor->threshold == 0 &&
			!P_CheckSight(actor, actor->target, 0))
		{
			AActor* before = actor->target;
			const bool hadNoSightCheck = (actor->flags3 & MF3_NOSIGHTCHECK) != 0;
			actor->flags3 &= ~MF3_NOSIGHTCHECK;
			const bool found = P_LookForPlayers(actor, !(flags & CHASE_DONTLOOKALLAROUND), nullptr);
			if (hadNoSightCheck)
			{
				actor->flags3 |= MF3_NOSIGHTCHECK;
			}
			if (found && actor->target.Get() != before)
			{
				return;
			}
		}
	}

	if (actor->strafecount != 0)
	{
		actor->strafecount--;
	}

	if (!dontmove && (!fastchase || actor->FastChaseStrafeCount == 0))
	{
		const TVector3<double> oldPos = actor->pos;
		const int oldGroup = actor->Sector != nullptr ? actor->Sector->PortalGroup : 0;
		const FTextureID oldFloor = actor->floorpic;
		if (--actor->movecount < 0 && !(flags & CHASE_NORANDOMTURN))
		{
			P_NewChaseDir(actor);
		}
		else if (!P_SmartMove(actor) && !(flags & CHASE_STOPIFBLOCKED))
		{
			P_NewChaseDir(actor);
		}
		if ((actor->flags2 & MF2_CANTLEAVEFLOORPIC) && actor->floorpic != oldFloor)
		{
			FCheckPosition tm;
			if (P_TryMove(actor, DVector2(oldPos.X, oldPos.Y), 0, nullptr, tm) &&
				nomonsterinterpolation)
			{
				actor->Prev = oldPos;
				actor->PrevSectorGroup = oldGroup;
			}
			if (!(flags & CHASE_STOPIFBLOCKED))
			{
				P_NewChaseDir(actor);
			}
		}
	}
	else if (dontmove && actor->movecount > 0)
	{
		actor->movecount--;
	}

	if (playactive && pr_chase() <= 2)
	{
		actor->PlayActiveSound();
	}
}

void A_Chase(AActor* actor)
{
	A_DoChase(actor, false, actor->MeleeState, actor->MissileState, true, gameinfo.nightmarefast, false, 0);
}
