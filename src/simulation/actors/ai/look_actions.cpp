#include "simulation/actors/ai/look_actions.h"

#include "world/world_state.h"
#include "level/level_locals.h"
#include "world/actor.h"
#include "simulation/actors/ai/monster_move.h"
#include "simulation/actors/ai/monster_random.h"
#include "simulation/actors/ai/monster_support.h"
#include "simulation/actors/ai/target_acquisition.h"
#include "world/player.h"
#include "simulation/movement/sight.h"

namespace
{

// Line special that gives a monster its first patrol point.
constexpr int SPECIAL_THING_SETGOAL = 229;
// compatflags: monsters hear what the sector heard, not what they heard.
constexpr uint32_t COMPATF_SOUNDTARGET = 0x800;

bool Gone(const AActor* actor)
{
	return (actor->Flags & FlagDestroyed) != 0;
}

int MapTime(const AActor* actor)
{
	return actor->Level != nullptr ? actor->Level->maptime : 0;
}

// A monster placed with a set-goal special walks to its first patrol point
// once it wakes; the special is spent on the first look.
void TakePatrolGoal(AActor* actor)
{
	if (actor->special != SPECIAL_THING_SETGOAL || actor->args[0] != 0)
	{
		return;
	}
	actor->goal = FirstWithTidOfClass(actor->Level, actor->args[1], FindActorClass("PatrolPoint"));
	actor->special = 0;
	actor->reactiontime = actor->args[2] * TICRATE + MapTime(actor);
	if (actor->args[3] != 0)
	{
		actor->flags5 |= MF5_CHASEGOAL;
	}
	else
	{
		actor->flags5 &= ~MF5_CHASEGOAL;
	}
}

AActor* SoundSource(AActor* actor)
{
	const uint32_t compat = actor->Level != nullptr ? actor->Level->i_compatflags : 0;
	if ((compat & COMPATF_SOUNDTARGET) || (actor->flags & MF_NOSECTOR))
	{
		return actor->Sector != nullptr ? actor->Sector->SoundTarget : nullptr;
	}
	return actor->LastHeard;
}

bool LooksAllAround(const AActor* actor)
{
	return (actor->flags4 & MF4_LOOKALLAROUND) != 0;
}

void PlaySeeSound(AActor* actor, float attenuation)
{
	if (actor->SeeSound.isvalid())
	{
		S_Sound(actor, CHAN_VOICE, 0, actor->SeeSound, 1.f, attenuation);
	}
}

// The state n after the spawn state, when the spawn state's class owns it.
FState* AfterSpawnState(AActor* actor, int n)
{
	FState* spawn = actor->SpawnState;
	if (spawn == nullptr)
	{
		return nullptr;
	}
	PClassActor* owner = FState::StaticFindStateOwner(spawn);
	if (owner == nullptr)
	{
		return nullptr;
	}
	const FStateBlock block = GetOwnedStates(owner);
	// A spawn state near the end of its block has no state n after it; the
	// pointer would leave the class's states.
	if (!OwnsState(block, spawn + n))
	{
		return nullptr;
	}
	return spawn + n;
}

}

void A_Look(AActor* actor)
{
	if (actor->flags5 & MF5_INCONVERSATION)
	{
		return;
	}
	TakePatrolGoal(actor);
	actor->threshold = 0;

	AActor* heard;
	if (actor->TIDtoHate != 0)
	{
		heard = actor->target;
	}
	else
	{
		heard = SoundSource(actor);
		if (heard != nullptr && heard->health <= 0)
		{
			heard = nullptr;
		}
		if (heard != nullptr && heard->player != nullptr &&
			((heard->player->cheats & CF_NOTARGET) || !(heard->flags & MF_FRIENDLY)))
		{
			return;
		}
	}

	if (actor->flags & MF_STEALTH)
	{
		actor->visdir = -1;
	}

	bool seen = false;
	if (heard != nullptr && (heard->flags & MF_SHOOTABLE))
	{
		if (IsFriend(actor, heard))
		{
			if (P_LookForPlayers(actor, LooksAllAround(actor), nullptr))
			{
				seen = true;
			}
			else
			{
				if (actor->SeeState != nullptr)
				{
					actor->SetState(actor->SeeState);
				}
				else
				{
					A_Wander(actor);
				}
				if (Gone(actor))
				{
					return;
				}
			}
		}
		else
		{
			actor->target = heard;
			seen = !(actor->flags & MF_AMBUSH) || P_CheckSight(actor, heard, SF_SEEPASTBLOCKEVERYTHING);
		}
	}
	if (!seen && !P_LookForPlayers(actor, LooksAllAround(actor), nullptr))
	{
		return;
	}

	if (actor->target.Get() == actor->goal.Get())
	{
		if (actor->reactiontime > MapTime(actor))
		{
			actor->target = nullptr;
		}
	}
	else
	{
		const bool everywhere = (actor->flags2 & MF2_BOSS) || (actor->flags8 & MF8_FULLVOLSEE);
		PlaySeeSound(actor, everywhere ? ATTN_NONE : ATTN_NORM);
	}
	if (actor->target != nullptr && actor->SeeState != nullptr)
	{
		actor->SetState(actor->SeeState);
	}
}

void A_LookEx(AActor* actor, int flags, double minseedist, double maxseedist, double maxheardist, double fov,
	FState* label)
{
	if (actor->flags5 & MF5_INCONVERSATION)
	{
		return;
	}
	FLookExParams params;
	params.Fov = fov == 0 ? 180 : fov;
	params.MinSeeDist = minseedist;
	params.MaxSeeDist = maxseedist;
	params.MaxHearDist = maxheardist;
	params.Flags = flags;
	params.JumpState = label;

	TakePatrolGoal(actor);
	actor->threshold = 0;

	AActor* heard = nullptr;
	if (actor->TIDtoHate != 0)
	{
		heard = actor->target;
	}
	else if (!(flags & LOOK_NOSOUNDCHECK))
	{
		heard = SoundSource(actor);
		if (heard != nullptr && heard->health <= 0)
		{
			heard = nullptr;
		}
		if (heard != nullptr && maxheardist != 0 && Distance2D(actor, heard) > maxheardist)
		{
			actor->LastHeard = nullptr;
			heard = nullptr;
		}
		if (heard != nullptr && heard->player != nullptr && (heard->player->cheats & CF_NOTARGET))
		{
			return;
		}
	}

	if (actor->flags & MF_STEALTH)
	{
		actor->visdir = -1;
	}

	bool seen = false;
	if (heard != nullptr && (heard->flags & MF_SHOOTABLE))
	{
		if (IsFriend(actor, heard))
		{
			if (!(actor->flags4 & MF4_STANDSTILL))
			{
				if (!(flags & LOOK_NOSIGHTCHECK) && P_LookForPlayers(actor, LooksAllAround(actor), &params))
				{
					seen = true;
				}
				else if (!(actor->flags7 & MF7_INCHASE))
				{
					if (params.JumpState != nullptr)
					{
						actor->SetState(params.JumpState);
					}
					else if (actor->SeeState != nullptr)
					{
						actor->SetState(actor->SeeState);
					}
					else
					{
						A_Wander(actor);
					}
					if (Gone(actor))
					{
						return;
					}
				}
			}
		}
		else
		{
			if (heard != actor)
			{
				actor->target = heard;
			}
			if (!(actor->flags & MF_AMBUSH))
			{
				seen = true;
			}
			else if (P_CheckSight(actor, heard, SF_SEEPASTBLOCKEVERYTHING))
			{
				const double distance = Distance2D(actor, heard);
				seen = (minseedist == 0 || distance > minseedist) && (maxseedist == 0 || distance < maxseedist);
			}
		}
	}
	if (!seen)
	{
		if ((flags & LOOK_NOSIGHTCHECK) || !P_LookForPlayers(actor, LooksAllAround(actor), &params))
		{
			return;
		}
	}

	if (actor->target.Get() == actor->goal.Get())
	{
		if (actor->reactiontime > MapTime(actor))
		{
			actor->target = nullptr;
		}
	}
	else if (!(flags & LOOK_NOSEESOUND))
	{
		PlaySeeSound(actor, (flags & LOOK_FULLVOLSEESOUND) ? ATTN_NONE : ATTN_NORM);
	}
	if (actor->target != nullptr && !(actor->flags7 & MF7_INCHASE) && !(flags & LOOK_NOJUMP))
	{
		// Neither state: the null state, which removes the actor.
		actor->SetState(params.JumpState != nullptr ? params.JumpState : actor->SeeState);
	}
}

void A_Look2(AActor* actor)
{
	if (actor->flags5 & MF5_INCONVERSATION)
	{
		return;
	}
	actor->threshold = 0;
	AActor* heard = actor->LastHeard;
	if (heard != nullptr && heard->health <= 0)
	{
		heard = nullptr;
	}
	if (heard != nullptr && (heard->flags & MF_SHOOTABLE))
	{
		const bool noAllies = actor->Level != nullptr && (actor->Level->flags & LEVEL_NOALLIES);
		if (noAllies || ((actor->flags ^ heard->flags) & MF_FRIENDLY))
		{
			if (!(actor->flags & MF_AMBUSH) || P_CheckSight(actor, heard, SF_SEEPASTBLOCKEVERYTHING))
			{
				actor->target = heard;
				actor->threshold = 10;
				actor->SetState(actor->SeeState);
				return;
			}
		}
		else if (P_LookForPlayers(actor, LooksAllAround(actor), nullptr))
		{
			actor->SetState(actor->SeeState);
			actor->flags4 |= MF4_INCOMBAT;
			return;
		}
	}

	if (pr_look2() < 30)
	{
		const int step = (pr_look2() & 1) + 1;
		if (FState* fidget = AfterSpawnState(actor, step))
		{
			actor->SetState(fidget);
		}
		if (Gone(actor))
		{
			return;
		}
	}
	if (!(actor->flags4 & MF4_STANDSTILL) && pr_look2() < 40)
	{
		if (FState* walk = AfterSpawnState(actor, 3))
		{
			actor->SetState(walk);
		}
	}
}

void A_ClearLastHeard(AActor* actor)
{
	actor->LastHeard = nullptr;
}
