// Using lines and talking. Until the line trace in front of the player
// exists no line or talker is ever found: a use goes to the sector's use
// actions and otherwise fails audibly, as a use into empty space does.

#include "simulation/movement/use_lines.h"

#include "common/audio/sound/sound_engine.h"
#include "level/mapload/map_records.h"
#include "world/actor.h"
#include "simulation/actors/ai/monster_move.h"
#include "world/player.h"

bool P_TalkFacing(AActor*)
{
	return false;
}

void P_UseLines(player_t* player)
{
	AActor* pawn = player != nullptr ? player->mo : nullptr;
	if (pawn == nullptr)
	{
		return;
	}
	constexpr int SECSPAC_Use = 0x10;
	sector_t* sector = pawn->Sector;
	if (sector != nullptr && sector->SecActTarget != nullptr && sector->TriggerSectorActions(pawn, SECSPAC_Use))
	{
		return;
	}
	S_ActorSoundByName(pawn, CHAN_VOICE, 0, "*usefail", 1.f, ATTN_IDLE);
}
