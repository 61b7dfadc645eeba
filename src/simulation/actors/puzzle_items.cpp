// Puzzle items: a used item is offered to what lies ahead within the
// user's reach; an actor or a line waiting for that item runs its script
// once, and a closed wall ends the search.

#include "simulation/actors/puzzle_items.h"

#include "level/level_locals.h"
#include "level/mapload/map_records.h"
#include "scripting/vm/natives.h"
#include "level/script_starts.h"
#include "simulation/movement/path_traverse.h"
#include "simulation/movement/use_lines.h"
#include "world/actor.h"
#include "world/player.h"

namespace
{

constexpr int UsePuzzleItemSpecial = 129;
// Without a player the item reaches as far as a player's use.
constexpr double DefaultPuzzleRange = 64;

void StartPuzzleScript(AActor* user, line_t* line, const int* args)
{
	const int scriptArgs[3] = { args[2], args[3], args[4] };
	P_StartScript(user->Level, user, line, args[1], nullptr, scriptArgs, 3, ACS_ALWAYS);
}

}

bool P_UsePuzzleItem(AActor* user, int itemtype)
{
	const double range =
		user->player != nullptr && user->player->mo != nullptr ? UseRangeOf(user->player->mo) : DefaultPuzzleRange;
	const TVector3<double> start = user->GetPortalTransition(user->Height / 2);
	const DVector2 delta(range * user->Angles.Yaw.Cos(), range * user->Angles.Yaw.Sin());
	FPathTraverse it(user->Level, start.X, start.Y, delta.X, delta.Y, PT_ADDLINES | PT_ADDTHINGS | PT_DELTA);
	while (intercept_t* in = it.Next())
	{
		if (!in->isline)
		{
			AActor* thing = in->thing;
			if (thing->special == UsePuzzleItemSpecial && thing->args[0] == itemtype)
			{
				StartPuzzleScript(user, nullptr, thing->args);
				thing->special = 0;
				return true;
			}
			continue;
		}
		line_t* line = in->line;
		if (line->special == UsePuzzleItemSpecial)
		{
			if (UseLineSide(DVector2(user->pos.X, user->pos.Y), line) == 1)
			{
				return false;
			}
			if (line->args[0] != itemtype)
			{
				return false;
			}
			StartPuzzleScript(user, line, line->args);
			line->special = 0;
			return true;
		}
		if (UseOpeningRange(line, UseInterceptPoint(it, in)) <= 0)
		{
			return false;
		}
	}
	return false;
}

VELMOR_NATIVE_DIRECT(AActor, UsePuzzleItem, P_UsePuzzleItem)
{
	VELMOR_NATIVE_SELF(AActor);
	return NativeReturnInt(ret, returnCount, P_UsePuzzleItem(self, paramCount > 1 ? param[1].i : 0));
}
