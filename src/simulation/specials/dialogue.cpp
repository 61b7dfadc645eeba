#include "simulation/specials/dialogue.h"

#include "common/audio/sound/sound_engine.h"
#include "level/gamedefs/game_info.h"
#include "level/level_locals.h"
#include "world/actor.h"
#include "world/actor_flag_bits.h"
#include "world/player.h"
#include "utility/dmath.h"
#include "world/world_state.h"

void P_ConversationCommand(int, int, const uint8_t*, size_t)
{
	// Dialogues open once the dialogue loader exists.
}

void LoadStrifeConversations(FLevelLocals*, MapData*, const char*)
{
	// No dialogue is read until the dialogue loader exists.
}

void P_ResumeConversation()
{
	// No dialogue is ever open until the dialogue runtime exists.
}

void P_StartConversation(AActor* npc, AActor* pc, bool facetalker, bool saveangle)
{
	if (npc == nullptr || pc == nullptr || pc->player == nullptr)
	{
		return;
	}
	for (int i = 0; i < MAXPLAYERS; i++)
	{
		if (playeringame[i] && &players[i] != pc->player && players[i].ConversationNPC.Get() == npc)
		{
			return;
		}
	}
	player_t* player = pc->player;
	pc->Vel = TVector3<double>(0, 0, 0);
	player->Vel = TVector2<double>(0, 0);
	PlayIdle(pc);
	player->ConversationPC = pc;
	player->ConversationNPC = npc;
	npc->flags5 |= MF5_INCONVERSATION;
	if (player == &players[consoleplayer] && !gameinfo.chatSound.IsEmpty())
	{
		S_Sound(CHAN_VOICE, CHANF_UI, GlobalSoundEngine != nullptr ? FSoundID(GlobalSoundEngine->FindSound(gameinfo.chatSound.GetChars())) : FSoundID(), 1.f, ATTN_NONE);
	}
	npc->reactiontime = 2;
	player->ConversationFaceTalker = facetalker;
	if (saveangle)
	{
		player->ConversationNPCAngle = npc->Angles.Yaw.Degrees();
	}
	AActor* oldtarget = npc->target.Get();
	npc->target = pc;
	if (facetalker)
	{
		const DVector2 delta(npc->pos.X - pc->pos.X, npc->pos.Y - pc->pos.Y);
		if (!(npc->flags8 & MF8_DONTFACETALKER))
		{
			npc->Angles.Yaw = DAngle::fromRad(dm_atan2(-delta.Y, -delta.X));
		}
		pc->Angles.Yaw = DAngle::fromRad(dm_atan2(delta.Y, delta.X));
	}
	if ((npc->flags & MF_FRIENDLY) || (npc->flags4 & MF4_NOHATEPLAYERS))
	{
		npc->target = oldtarget;
	}
	// The page menu, its voice and the item-check page jumps come with the
	// dialogue menu; until then a talk only turns the two to each other.
}
