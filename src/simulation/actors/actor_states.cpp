#include "world/actor.h"

#include "utility/printf.h"
#include "level/level_locals.h"
#include "level/mapinfo/skills.h"
#include "objects/class_registry.h"
#include "world/actor_info.h"
#include "scripting/vm/errors.h"
#include "scripting/vm/natives.h"
#include "scripting/vm/vm.h"
#include "world/player.h"
#include "world/skins.h"
#include "world/state_labels.h"
#include "utility/random.h"
#include "simulation/actors/state_tics.h"

FRandom pr_statetics("StateTics");

bool AActor::SetState(FState* newstate, bool nofunction)
{
	FState* entryState = curstate;
	int zeroTicStates = 0;
	do
	{
		if (newstate == nullptr)
		{
			curstate = nullptr;
			Destroy();
			return false;
		}
		const int prevsprite = curstate != nullptr ? curstate->sprite : -1;
		if (!(newstate->UseFlags & 0x1))
		{
			Printf("\034GState %s in %s not flagged for use as an actor sprite\n",
				FState::StaticGetStateName(newstate).GetChars(), GetClass()->TypeName());
			curstate = nullptr;
			Destroy();
			return false;
		}
		curstate = newstate;
		int newtics = newstate->Tics;
		if (newstate->TicRange != 0)
		{
			newtics += pr_statetics(newstate->TicRange + 1);
		}
		if (isFast() && newstate->GetFast())
		{
			newtics -= newtics >> 1;
		}
		else if (newstate->GetSlow() && isSlow())
		{
			newtics *= 2;
		}
		tics = newtics;
		if (newstate->GetFullbright())
		{
			renderflags |= RF_FULLBRIGHT;
		}
		else
		{
			renderflags &= ~RF_FULLBRIGHT;
		}

		if (newstate->sprite != 1)
		{
			if (!newstate->GetSameFrame())
			{
				frame = newstate->Frame;
			}
			if (newstate->sprite != 2)
			{
				const int spawnSprite = SpawnState != nullptr ? SpawnState->sprite : -1;
				if ((flags4 & MF4_NOSKIN) || newstate->sprite != spawnSprite)
				{
					sprite = newstate->sprite;
				}
				else if (player != nullptr && PlayerSkins.Size() > 0)
				{
					// The skin number comes from peers and savegames; one the
					// loaded skins do not have shows the first skin.
					unsigned skin = unsigned(player->userinfo.GetSkin());
					if (skin >= PlayerSkins.Size())
					{
						skin = 0;
					}
					sprite = PlayerSkins[skin].sprite;
				}
				else if (newstate->sprite != prevsprite)
				{
					sprite = newstate->sprite;
				}
			}
		}

		FState* nextstate = nullptr;
		if (!nofunction)
		{
			FStateParamInfo stp = { newstate, STATE_Actor, 0 };
			if (newstate->CallAction(this, this, &stp, &nextstate))
			{
				if (Flags & FlagDestroyed)
				{
					return false;
				}
				if (nextstate != nullptr)
				{
					tics = 0;
				}
			}
		}
		if (nextstate == nullptr)
		{
			nextstate = newstate->NextState;
		}
		if (tics == 0 && ++zeroTicStates > MaxZeroTicStates)
		{
			// A definition whose zero-tic states lead back into themselves
			// would hold the game here for ever.
			Printf("\034GState %s in %s is part of a cycle of zero-tic states\n",
				FState::StaticGetStateName(curstate).GetChars(), GetClass()->TypeName());
			tics = 1;
			break;
		}
		newstate = nextstate;
	} while (tics == 0);

	FActorInfo* info = ActorInfo(GetClass());
	if ((info != nullptr && info->LightAssociations.Size() > 0) || (curstate != nullptr && curstate->Light > 0) ||
		(entryState != nullptr && entryState->Light > 0))
	{
		flags8 |= MF8_RECREATELIGHTS;
		if (Level != nullptr)
		{
			Level->flags3 |= LEVEL3_LIGHTCREATED;
		}
	}
	return true;
}

bool AActor::CheckNoDelay()
{
	if ((flags7 & MF7_HANDLENODELAY) && !(flags2 & MF2_DORMANT))
	{
		flags7 &= ~MF7_HANDLENODELAY;
		if (curstate != nullptr && curstate->GetNoDelay())
		{
			FState* newstate = nullptr;
			FStateParamInfo stp = { curstate, STATE_Actor, 0 };
			if (curstate->CallAction(this, this, &stp, &newstate))
			{
				if (Flags & FlagDestroyed)
				{
					return false;
				}
				if (newstate != nullptr)
				{
					return SetState(newstate);
				}
			}
		}
	}
	return true;
}

bool AActor::SetIdle(bool nofunction)
{
	FState* idle = FindState(GetClass(), NAME_Idle);
	return SetState(idle != nullptr ? idle : SpawnState, nofunction);
}

void AActor::ConversationAnimation(int animnum)
{
	FState* state = nullptr;
	switch (animnum)
	{
	case 0:
		state = FindState(GetClass(), NAME_Greetings);
		break;
	case 1:
		state = FindState(GetClass(), NAME_Yes);
		break;
	case 2:
		state = FindState(GetClass(), NAME_No);
		break;
	default:
		return;
	}
	if (state != nullptr)
	{
		SetState(state);
	}
}

static int InStateSequenceDirect(FState* state, FState* base)
{
	return InStateSequence(state, base);
}

VELMOR_NATIVE_DIRECT(AActor, InStateSequence, InStateSequenceDirect)
{
	FState* state = paramCount > 0 ? static_cast<FState*>(param[0].a) : nullptr;
	FState* base = paramCount > 1 ? static_cast<FState*>(param[1].a) : nullptr;
	if (returnCount > 0)
	{
		ret[0].SetInt(InStateSequence(state, base));
		return 1;
	}
	return 0;
}

static int StateInStateSequenceDirect(FState* self, FState* base)
{
	if (self == nullptr)
	{
		NullParam("\"self\"");
	}
	return InStateSequence(self, base);
}

VELMOR_NATIVE_DIRECT(FState, InStateSequence, StateInStateSequenceDirect)
{
	VELMOR_NATIVE_SELF(FState);
	FState* base = paramCount > 1 ? static_cast<FState*>(param[1].a) : nullptr;
	if (returnCount > 0)
	{
		ret[0].SetInt(InStateSequence(self, base));
		return 1;
	}
	return 0;
}
