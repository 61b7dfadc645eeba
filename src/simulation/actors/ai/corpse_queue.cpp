#include "simulation/actors/ai/corpse_queue.h"

#include "console/cvars.h"
#include "world/net_command_stream.h"
#include "world/world_state.h"
#include "hud/status_bar.h"
#include "level/gamedefs/game_info.h"
#include "level/level_locals.h"
#include "objects/serializer.h"
#include "world/actor.h"
#include "utility/printf.h"
#include "utility/string_table.h"

CUSTOM_CVAR(Int, sv_corpsequeuesize, 64, Archived | ServerInfo | NoInitialCallback)
{
	TrimCorpseQueue(self);
}

namespace
{

AActor* LiveEntry(AActor* corpse)
{
	return corpse != nullptr && !(corpse->Flags & FlagDestroyed) ? corpse : nullptr;
}

// Kept between calls so that several identical items taken in one tic
// print their message once.
FString LastPickupMessage;
int LastPickupTic = -1;

}

void TrimCorpseQueue(int size)
{
	if (Level == nullptr || size <= 0)
	{
		return;
	}
	TArray<AActor*>& queue = Level->corpsequeue;
	while (queue.Size() > unsigned(size))
	{
		if (AActor* oldest = LiveEntry(queue[0]))
		{
			oldest->Destroy();
		}
		queue.Delete(0);
	}
}

void A_QueueCorpse(AActor* self)
{
	if (Level == nullptr || sv_corpsequeuesize <= 0)
	{
		return;
	}
	TArray<AActor*>& queue = Level->corpsequeue;
	while (queue.Size() > 0 && queue.Size() >= unsigned(int(sv_corpsequeuesize)))
	{
		if (AActor* oldest = LiveEntry(queue[0]))
		{
			oldest->Destroy();
		}
		queue.Delete(0);
	}
	queue.Push(self);
}

void A_DeQueueCorpse(AActor* self)
{
	if (Level == nullptr)
	{
		return;
	}
	TArray<AActor*>& queue = Level->corpsequeue;
	for (unsigned i = 0; i < queue.Size(); i++)
	{
		if (queue[i] != nullptr && LiveEntry(queue[i]) == nullptr)
		{
			queue[i] = nullptr;
		}
		if (queue[i] == self)
		{
			queue.Delete(i);
			return;
		}
	}
}

void SerializeCorpseQueue(FSerializer& arc, FLevelLocals* level)
{
	if (level != nullptr)
	{
		arc("corpsequeue", level->corpsequeue);
	}
}

void PrintPickupMessage(bool localview, const FString& text)
{
	if (text.IsEmpty() || !localview)
	{
		return;
	}
	if (!gameinfo.nomergepickupmsg && LastPickupTic == gametic && LastPickupMessage.Compare(text) == 0)
	{
		return;
	}
	LastPickupTic = gametic;
	LastPickupMessage = text;
	const char* shown = text.GetChars();
	if (shown[0] == '$')
	{
		shown = LocalStrings.GetString(shown + 1);
	}
	if (shown != nullptr && shown[0] != 0)
	{
		Printf(PRINT_LOW, "%s\n", shown);
	}
	if (StatusBar != nullptr)
	{
		StatusBar->CallFlashCrosshair();
	}
}
