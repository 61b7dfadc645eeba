// The probe's watch over the level's thinker lists, for the long games with
// bots:
//   thinkerwatch  from now on, whenever a player's body changes (a respawn,
//                 a bot joining), walks every thinker list of the level both
//                 ways and prints "thinkerwatch <name> body <n> at <tic>:
//                 <count> thinkers, rings whole", or a line with "broken" and
//                 the list, after which the program ends with a fatal error
//                 instead of ticking the cut ring for ever; and while the
//                 console player is dead it presses use every other tic, so
//                 that it respawns as a player does

#include "console/dispatch.h"
#include "fixture_demo.h"
#include "console/game_state.h"
#include "level/level_locals.h"
#include "objects/garbage_collector.h"
#include "objects/thinker.h"
#include "utility/engine_errors.h"
#include "utility/printf.h"
#include "world/player.h"
#include "world/world_state.h"

namespace
{

// How many thinkers a whole ring holds, or -1 when it is cut: a step whose
// way back is not the thinker it came from, or a walk that meets no sentinel
// within more steps than there are objects.
int RingCount(const FThinkerList& list, bool forwards, int limit)
{
	int count = 0;
	for (DThinker* node = list.RingHead; count <= limit; count++)
	{
		DThinker* step = forwards ? node->ListNext : node->ListPrev;
		if (step == nullptr || (forwards ? step->ListPrev : step->ListNext) != node)
		{
			return -1;
		}
		if (step == list.RingHead)
		{
			return count;
		}
		node = step;
	}
	return -1;
}

// Empty when every ring is whole, else the first cut one.
FString CheckRings(FThinkerCollection& thinkers, int& total)
{
	int objects = 0;
	for (DObject* object = GC::Root; object != nullptr; object = object->NextObject)
	{
		objects++;
	}
	total = 0;
	for (int fresh = 0; fresh < 2; fresh++)
	{
		const int lists = fresh ? MaxStatnum + 1 : MaxStatnum + 2;
		for (int i = 0; i < lists; i++)
		{
			const FThinkerList& list = fresh ? thinkers.FreshLists[i] : thinkers.NormalLists[i];
			if (list.RingHead == nullptr)
			{
				continue;
			}
			const int ahead = RingCount(list, true, objects);
			const int back = RingCount(list, false, objects);
			if (ahead < 0 || ahead != back)
			{
				return FStringf("%s list of statnum %d (%d ahead, %d back)", fresh ? "fresh" : "normal", i, ahead, back);
			}
			total += ahead;
		}
	}
	return FString();
}

class FThinkerWatch : public FDelayedCommand
{
public:
	bool Tick() override
	{
		if (Level == nullptr || gamestate != GS_LEVEL)
		{
			return false;
		}
		for (int i = 0; i < MAXPLAYERS; i++)
		{
			AActor* body = playeringame[i] ? players[i].mo : nullptr;
			if (body == bodies[i])
			{
				continue;
			}
			bodies[i] = body;
			if (body == nullptr)
			{
				continue;
			}
			changes[i]++;
			int total = 0;
			const FString broken = CheckRings(Level->Thinkers, total);
			const char* name = players[i].userinfo.GetName();
			if (broken.IsNotEmpty())
			{
				Printf("thinkerwatch %s body %d at %d: broken %s\n", name, changes[i], Level->time, broken.GetChars());
				I_FatalError("thinkerwatch: a thinker ring is cut");
			}
			Printf("thinkerwatch %s body %d at %d: %d thinkers, rings whole\n", name, changes[i], Level->time, total);
		}
		if (playeringame[consoleplayer] && players[consoleplayer].playerstate == PST_DEAD && (Level->time & 1))
		{
			players[consoleplayer].cmd.ucmd.buttons |= FixtureUseButton;
		}
		return false;
	}

private:
	AActor* bodies[MAXPLAYERS] = {};
	int changes[MAXPLAYERS] = {};
};

} // namespace

CCMD(thinkerwatch)
{
	DelayedCommands.Push(new FThinkerWatch);
}

